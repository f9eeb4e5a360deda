/*
 * Measures proportional text and draws it into the four bit planes. The two chain writers fetch
 * the text of each record, shift its start by the measured width for centred or right alignment,
 * and pass it to WriteString, which has SetChar set the ink pixels of one character after another.
 * WriteString leaves the extent of what it drew in Number_Of_Pixels and Number_Of_Chars, so a
 * caller must read them before the next string is written.
 */
#include "gui/fonts.h"

#include "gui/congraph.h"
#include "pc/vga.h"
#include "shell/language.h"

namespace gui {

const std::array<const FontType*, 6> Font_Lib{nullptr, &Serif_font_10, &Serif_font_14, &Serif_font_14_Bold, &Mini,
                                              &Mini_Bold};

namespace {

// Text k of the language's text table: the entry points one byte in front of
// the text, which ends at its zero byte.
std::string_view LanguageText(std::uint16_t number) {
  const std::uint8_t* entry = shell::LanText(number);
  return entry ? std::string_view(reinterpret_cast<const char*>(entry + 1)) : std::string_view();
}

}  // namespace

std::string_view (*TextLookup)(std::uint16_t number) = &LanguageText;
std::uint16_t Number_Of_Pixels = 0;
std::uint8_t Number_Of_Chars = 0;

void ResetFontsState() {
  TextLookup = &LanguageText;
  Number_Of_Pixels = 0;
  Number_Of_Chars = 0;
}

namespace {

// Gives null for font 0 and for numbers past the table; callers test for it before they use the
// font.
const FontType* FontOf(std::uint8_t font) { return font < Font_Lib.size() ? Font_Lib[font] : nullptr; }

// The characters of a text: up to its zero byte or the end of its buffer.
std::string_view Chars(std::string_view text) {
  // Cutting at the zero lets a caller pass a whole fixed-size buffer, as PrintStringGadget does.
  const auto zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// A plain char may be signed; without this step codes above 127 could become negative indexes into
// the width and position tables.
std::uint8_t Code(char c) { return static_cast<std::uint8_t>(c); }

int Width(const FontType& f, std::uint8_t c) { return c < 32 ? 0 : f.WideArray[c]; }

}  // namespace

std::uint16_t FontHeigh(std::uint8_t font) {
  const FontType* f = FontOf(font);
  return f ? f->Heigh : 0;
}

// AutoSpace is counted after every character, the last one included: widths 5 and 6 with an
// AutoSpace of 1 give 13. An unknown font gives 0.
std::uint16_t StringLen(std::string_view text, std::uint8_t font) {
  const FontType* f = FontOf(font);
  if (!f) return 0;
  unsigned sum = 0;
  for (char ch : Chars(text)) sum += f->AutoSpace + Width(*f, Code(ch));
  return static_cast<std::uint16_t>(sum);
}

// Counts the terminating zero as well, so "abc" gives 4 and an empty text 1.
std::uint16_t StrLen(std::string_view text) { return static_cast<std::uint16_t>(Chars(text).size() + 1); }

// Neither hides the pointer nor marks the adapter as changed; WriteString does both once for the
// whole string.
void SetChar(int x, int y, std::uint8_t c, std::uint8_t col, const FontType& font) {
  std::uint8_t* planes[4];
  for (int p = 0; p < 4; ++p) planes[p] = VideoPlane(p);
  if (!planes[0] || c < 32 || !font.FontAdr) return;
  const int w = font.WideArray[c];
  const std::uint8_t* cell = font.FontAdr + font.PosArray[c];
  for (int j = 0; j < font.Heigh; ++j) {
    const std::uint8_t* row = cell + static_cast<long>(j) * font.FontBmpWide;
    const long line = static_cast<long>(y + j) * kBytesPerRow;
    for (int i = 0; i < w; ++i) {
      // Bit 7 is the leftmost pixel of a byte: column 10 is bit 5 of the row's second byte.
      if (!((row[i / 8] >> (7 - i % 8)) & 1)) continue;
      const int px = x + i;
      // Division rounds towards zero, so a pixel at -3 would otherwise fall into byte 0 with a
      // negative shift count.
      if (px < 0) continue;
      const long off = line + px / 8;
      // This guards the plane, not the row: a pixel at x 640 lands in the first byte of the next
      // row.
      if (off < 0 || off >= static_cast<long>(kPlaneBytes)) continue;
      const auto bit = static_cast<std::uint8_t>(0x80 >> (px % 8));
      for (int p = 0; p < 4; ++p) {
        // Planes whose colour bit is 0 must be cleared, or the old pixel would mix into the new
        // one. Colour 5 sets planes 0 and 2 and clears 1 and 3.
        if ((col >> p) & 1) {
          planes[p][off] = static_cast<std::uint8_t>(planes[p][off] | bit);
        } else {
          planes[p][off] = static_cast<std::uint8_t>(planes[p][off] & ~bit);
        }
      }
    }
  }
}

void WriteString(int x, int y, std::uint16_t maxWidth, std::uint8_t col, std::string_view text, std::uint8_t font) {
  const FontType* f = FontOf(font);
  if (!f) {
    Number_Of_Pixels = 0;
    Number_Of_Chars = 0;
    return;
  }
  // The guarded area is measured from the full text, so it is wide enough even when maxWidth cuts
  // the string short.
  PointerGuard guard(x - HideXLeft, x + StringLen(text, font) + HideXRight, y - HideYUpper, y + f->Heigh);
  int cur = x;
  unsigned drawn = 0;
  for (char ch : Chars(text)) {
    const std::uint8_t c = Code(ch);
    const int w = Width(*f, c);
    // A character must end before maxWidth, not on it: with 14 pixels used and a maxWidth of 20, a
    // width of 5 is drawn and a width of 6 ends the string. The gap after the character is not
    // part of the test.
    if (static_cast<std::uint16_t>((cur - x) + w) >= maxWidth) break;
    SetChar(cur, y, c, col, *f);
    cur += f->AutoSpace + w;
    ++drawn;
  }
  // Includes the AutoSpace after the last character drawn.
  Number_Of_Pixels = static_cast<std::uint16_t>(cur - x);
  Number_Of_Chars = static_cast<std::uint8_t>(drawn);
  if (pc::Vga* vga = AttachedVga()) vga->MarkChanged();
}

namespace {

int Aligned(int x, bool center, bool right, std::string_view text, std::uint8_t font) {
  // The half is rounded down: a text 13 pixels wide starts 6 pixels left of x.
  if (center) return x - StringLen(text, font) / 2;
  if (right) return x - StringLen(text, font);
  return x;
}

}  // namespace

void WriteTextStruc(int x, int y, const TextType* chain) {
  for (const TextType* r = chain; r; r = r->Next) {
    const std::string_view text = TextLookup ? TextLookup(r->Text) : std::string_view();
    // Alignment is worked out from x alone; the record's own X and Y are added afterwards as an
    // offset.
    const int ax = Aligned(x, r->WType == ALIGN_CENTER, r->WType == ALIGN_RIGHT, text, r->Font);
    WriteString(ax + r->X, y + r->Y, 1000, r->Pen, text, r->Font);
  }
}

void WritePTextStruc(int x, int y, const TextPType* chain) {
  for (const TextPType* r = chain; r; r = r->Next) {
    const std::string_view text = r->Text ? std::string_view(r->Text) : std::string_view();
    const int ax = Aligned(x, r->WType == ALIGN_PCENTER, r->WType == ALIGN_PRIGHT, text, r->Font);
    WriteString(ax + r->X, y + r->Y, 1000, r->Pen, text, r->Font);
  }
}

void LowerCaseString(char* text, std::size_t size) {
  for (std::size_t i = 0; i < size && text[i] != '\0'; ++i) {
    const std::uint8_t c = Code(text[i]);
    std::uint8_t out = c;
    // Each test looks at the original code c, so one replacement can never feed the next. 'A' (65)
    // becomes 97.
    if (c >= 65 && c <= 90) out = static_cast<std::uint8_t>(c + 32);
    if (c == 146) out = 145;
    if (c == 157) out = 155;
    if (c == 143) out = 134;
    text[i] = static_cast<char>(out);
  }
}

}  // namespace gui
