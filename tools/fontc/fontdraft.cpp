// fontdraft: writes first drafts of the three large fonts' glyph sources by
// rasterising DejaVu Sans with FreeType (hinted, one bit per pixel) and
// squeezing or centring every glyph into its required width. The drafts are
// then tuned by hand in assets/fonts; this tool is not part of the build.
//
//   fontdraft DejaVuSans.ttf DejaVuSans-Bold.ttf OUTDIR
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "font_widths.h"

namespace {

// left and top follow FreeType's convention, pixels right of the pen and above the baseline. After
// Render, width counts ink columns only, while rows is untrimmed.
struct Bitmap {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::string> px;  // rows of '#'/'.'
};

// Rasterises one character with only its width scaled. A failed load returns the empty Bitmap,
// which main draws as a blank glyph.
Bitmap Render(FT_Face face, unsigned code, double xscale) {
  // 16.16 fixed point: xscale 0.5 becomes 32768, and 0x10000 keeps the height at 1.0. The face
  // remembers its transform, so every call sets it anew.
  FT_Matrix m{static_cast<FT_Fixed>(xscale * 65536.0), 0, 0, 0x10000};
  FT_Set_Transform(face, &m, nullptr);
  Bitmap b;
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return b;
  const FT_Bitmap& bm = face->glyph->bitmap;
  b.left = face->glyph->bitmap_left;
  b.top = face->glyph->bitmap_top;
  b.width = static_cast<int>(bm.width);
  b.rows = static_cast<int>(bm.rows);
  for (int r = 0; r < b.rows; ++r) {
    std::string row;
    for (int c = 0; c < b.width; ++c) {
      // Monochrome rows hold eight pixels per byte, leftmost in the high bit, and pitch bytes
      // apart. Column 10 is byte 1, shifted right by 5.
      const unsigned char byte = bm.buffer[r * bm.pitch + c / 8];
      row += (byte >> (7 - c % 8)) & 1 ? '#' : '.';
    }
    b.px.push_back(row);
  }
  // Trim empty columns at both sides so width is the ink width.
  int lo = b.width, hi = -1;
  for (const auto& row : b.px)
    for (int c = 0; c < b.width; ++c)
      if (row[static_cast<std::size_t>(c)] == '#') {
        lo = std::min(lo, c);
        hi = std::max(hi, c);
      }
  // No ink at all: width 0 keeps callers from reading px, whose rows are left uncut.
  if (hi < lo) {
    b.width = 0;
    return b;
  }
  for (auto& row : b.px) row = row.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo + 1));
  b.left += lo;
  b.width = hi - lo + 1;
  return b;
}

// Returns widths indexed by character code. Both lists must be in code order without gaps, since
// values are assigned by position; codes below 32 stay 0.
std::vector<int> Widths(const fontc::FontShape& f) {
  std::vector<int> w(256, 0);
  std::istringstream a(f.widths_32_126), b(f.widths_160_255);
  for (int c = 32; c <= 126; ++c) a >> w[static_cast<std::size_t>(c)];
  for (int c = 127; c <= 159; ++c) w[static_cast<std::size_t>(c)] = f.placeholder_width;
  for (int c = 160; c <= 255; ++c) b >> w[static_cast<std::size_t>(c)];
  return w;
}

std::string Shown(int c) {
  if (c < 127) return std::string(1, static_cast<char>(c));
  if (c < 160) return "placeholder";
  // Latin-1 to UTF-8 for the comment.
  std::string s;
  // Two bytes suffice up to 255: code 233 gives 0xC3 0xA9.
  s += static_cast<char>(0xC0 | (c >> 6));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fontdraft REGULAR.ttf BOLD.ttf OUTDIR\n";
    return 2;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return 1;
  // Parallel to fontc::kFonts; index 2 is the one drawn from the bold file.
  const int pixel_sizes[3] = {11, 14, 14};
  for (int fi = 0; fi < 3; ++fi) {
    const fontc::FontShape& content = fontc::kFonts[fi];
    FT_Face face;
    if (FT_New_Face(lib, argv[fi == 2 ? 2 : 1], 0, &face)) {
      std::cerr << "cannot open font\n";
      return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_sizes[fi]));
    const std::vector<int> widths = Widths(content);
    // Opening truncates, so a rerun into the same directory discards edits made there.
    std::ofstream out(std::string(argv[3]) + "/" + content.file);
    out << "# " << content.record << ": drafted from DejaVu Sans" << (fi == 2 ? " Bold" : "") << " at "
        << pixel_sizes[fi] << " px, fitted to the glyph widths, tuned by hand.\n";
    out << "font " << content.record << "\nstrip " << content.strip << "\nheight " << content.height << "\nbaseline "
        << content.baseline << "\nautospace " << content.autospace << "\ncell " << content.cell << "\n";
    for (int c = 32; c < 256; ++c) {
      const int w = widths[static_cast<std::size_t>(c)];
      // Exactly height rows of w characters, as fontc demands. Codes 32 and 160 leave it blank.
      std::vector<std::string> cell(static_cast<std::size_t>(content.height), std::string(static_cast<std::size_t>(w), '.'));
      if (c >= 127 && c < 160) {
        // Placeholder: a dotted bar from the x-height to the baseline.
        for (int r = content.baseline - 6; r < content.baseline; ++r)
          for (int i = 0; i < w; ++i)
            if ((r + i) % 2 == 0) cell[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] = '#';
      } else if (c != 32 && c != 160) {
        double scale = 1.0;
        Bitmap b = Render(face, static_cast<unsigned>(c), scale);
        // Hinting and rounding can leave the result too wide, so it is measured and scaled again:
        // 9 pixels into 7 multiplies by 7/9. From the fourth try an extra 3% is taken off to avoid
        // stalling.
        for (int tries = 0; tries < 8 && b.width > w; ++tries) {
          scale *= static_cast<double>(w) / b.width * (tries < 3 ? 1.0 : 0.97);
          b = Render(face, static_cast<unsigned>(c), scale);
        }
        // An odd spare column goes to the right: 3 pixels in 6 start at column 1. If still too
        // wide, this may be negative and the edges are cropped below.
        const int off = (w - b.width) / 2;
        for (int r = 0; r < b.rows; ++r) {
          // With baseline 11 and top 8, the bitmap starts at row 3 and its ninth row, the first
          // below the baseline, lands on 11.
          const int row = content.baseline - b.top + r;
          if (row < 0 || row >= content.height) continue;
          for (int i = 0; i < b.width; ++i) {
            const int col = off + i;
            if (col < 0 || col >= w) continue;
            if (b.px[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] == '#')
              cell[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = '#';
          }
        }
      }
      // fontc reads only the code and width here, so the shown character may even be '#'.
      out << "\nglyph " << c << " " << w << " " << Shown(c) << "\n";
      for (const auto& row : cell) out << row << "\n";
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return 0;
}
