// fontc: compiles the editable glyph sources under assets/fonts into the
// glyph strips and width/position tables of the program's fonts.
//
//   fontc OUT.cpp FONT.txt...
//
// Source format (outside glyphs, lines starting with '#' are comments):
//   font <record name>        strip <strip name>
//   height <rows>  baseline <row>  autospace <pixels>  cell <8|16>
//   glyph <code> <width> [shown character]
//   <height rows of exactly <width> characters: '#' ink, '.' blank>
// Every code 32..255 must have exactly one glyph.
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
  bool present = false;
  int width = 0;
  std::vector<std::string> rows;
};

struct Font {
  std::string record, strip;
  int height = 0, baseline = 0, autospace = 0, cell = 0;
  std::array<Glyph, 256> glyphs{};
};

bool Fail(const std::string& file, int line, const std::string& what) {
  std::cerr << file << ":" << line << ": " << what << "\n";
  return false;
}

bool Parse(const std::string& file, Font& font) {
  std::ifstream in(file);
  if (!in) return Fail(file, 0, "cannot open");
  std::string text;
  int line_no = 0;
  Glyph* open = nullptr;
  int open_code = 0;
  while (std::getline(in, text)) {
    ++line_no;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Inside a glyph every line is a pixel row ('#' starts a row, not a comment).
    if (open) {
      if (static_cast<int>(text.size()) != open->width)
        return Fail(file, line_no, "glyph " + std::to_string(open_code) + ": row of " + std::to_string(text.size()) +
                                       " pixels, width is " + std::to_string(open->width));
      for (char c : text)
        if (c != '#' && c != '.') return Fail(file, line_no, "only '#' and '.' may draw a glyph");
      open->rows.push_back(text);
      if (static_cast<int>(open->rows.size()) == font.height) open = nullptr;
      continue;
    }
    if (text.empty() || text[0] == '#') continue;
    std::istringstream words(text);
    std::string key;
    words >> key;
    if (key == "font") {
      words >> font.record;
    } else if (key == "strip") {
      words >> font.strip;
    } else if (key == "height") {
      words >> font.height;
    } else if (key == "baseline") {
      words >> font.baseline;
    } else if (key == "autospace") {
      words >> font.autospace;
    } else if (key == "cell") {
      words >> font.cell;
    } else if (key == "glyph") {
      int code = -1, width = -1;
      words >> code >> width;
      if (code < 32 || code > 255) return Fail(file, line_no, "code outside 32..255");
      if (font.height <= 0 || (font.cell != 8 && font.cell != 16))
        return Fail(file, line_no, "height and cell must come before the glyphs");
      if (width < 1 || width > font.cell) return Fail(file, line_no, "width outside 1..cell");
      Glyph& g = font.glyphs[static_cast<std::size_t>(code)];
      if (g.present) return Fail(file, line_no, "code " + std::to_string(code) + " given twice");
      g.present = true;
      g.width = width;
      open = &g;
      open_code = code;
    } else {
      return Fail(file, line_no, "unknown key '" + key + "'");
    }
  }
  if (open) return Fail(file, line_no, "file ends inside glyph " + std::to_string(open_code));
  if (font.record.empty() || font.strip.empty()) return Fail(file, 0, "font and strip names missing");
  for (int c = 32; c < 256; ++c)
    if (!font.glyphs[static_cast<std::size_t>(c)].present) return Fail(file, 0, "no glyph for code " + std::to_string(c));
  return true;
}

void Emit(std::ostream& out, const Font& font) {
  const int cell_bytes = font.cell / 8;
  const int bmp_wide = 224 * cell_bytes;
  std::vector<unsigned char> strip(static_cast<std::size_t>(bmp_wide * font.height), 0);
  for (int c = 32; c < 256; ++c) {
    const Glyph& g = font.glyphs[static_cast<std::size_t>(c)];
    const int pos = (c - 32) * cell_bytes;
    for (int j = 0; j < font.height; ++j) {
      for (int i = 0; i < g.width; ++i) {
        if (g.rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] != '#') continue;
        strip[static_cast<std::size_t>(j * bmp_wide + pos + i / 8)] |= static_cast<unsigned char>(0x80 >> (i % 8));
      }
    }
  }
  out << "alignas(4) const std::uint8_t " << font.strip << "[" << strip.size() << "] = {";
  for (std::size_t i = 0; i < strip.size(); ++i) out << (i % 24 == 0 ? "\n  " : "") << int(strip[i]) << ",";
  out << "\n};\n\n";
  out << "const FontType " << font.record << " = {\n  " << font.strip << ", " << bmp_wide << ", " << font.autospace
      << ", " << font.baseline << ", " << font.height << ",\n  {";
  for (int c = 0; c < 256; ++c) out << (c % 32 == 0 ? "\n   " : "") << (c < 32 ? 0 : font.glyphs[static_cast<std::size_t>(c)].width) << ",";
  out << "},\n  {";
  for (int c = 0; c < 256; ++c) out << (c % 32 == 0 ? "\n   " : "") << (c < 32 ? 0 : (c - 32) * cell_bytes) << ",";
  out << "},\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: fontc OUT.cpp FONT.txt...\n";
    return 2;
  }
  std::vector<Font> fonts(static_cast<std::size_t>(argc - 2));
  for (int i = 2; i < argc; ++i)
    if (!Parse(argv[i], fonts[static_cast<std::size_t>(i - 2)])) return 1;
  std::ostringstream out;
  out << "// Generated by tools/fontc from assets/fonts. Do not edit.\n#include \"gui/fonts.h\"\n\nnamespace gui {\n\n";
  for (const Font& f : fonts) Emit(out, f);
  out << "}  // namespace gui\n";
  std::ofstream file(argv[1]);
  file << out.str();
  return file ? 0 : 1;
}
