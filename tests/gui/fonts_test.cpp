/*
 * Holds the five fonts to fixed tables and then checks text drawing by the pixel. The width
 * strings are parsed and compared with Font_Lib, and Ink reads single glyph bits straight from the
 * font bitmaps. HasInk, Rows and ExpectText build on Ink, so the drawing tests predict
 * WriteString's output without calling it. The text chain test goes the other way and uses
 * WriteString as its reference. Tests that draw take a snapshot first, because pixels without ink
 * must keep their old value.
 */
#include "gui/fonts.h"

#include <cstring>
#include <sstream>
#include <string>

#include "gui_fixture.h"

namespace gui {
namespace {

// The glyph widths every font must have (codes 32..126 and 160..255).
struct WidthTable {
  const char* font;
  // 95 widths, so the entry for code c is at index c - 32; 'A' (65) is at index 33.
  const char* low;
  // 96 widths, with code 160 at index 0 and code 255 at index 95.
  const char* high;
} const kWidths[5] = {
    {"Serif_font_10",
     "2 1 3 6 5 7 5 1 2 2 3 5 2 2 1 4 5 3 5 5 5 5 5 5 5 5 1 2 4 5 4 5 10 7 5 6 6 5 5 6 6 1 4 6 5 7 6 6 6 6 6 5 5 6 7 11 7 7 7 2 4 2 5 6 2 5 5 5 5 5 2 5 5 1 1 5 1 7 5 5 5 5 2 4 2 5 5 7 4 5 4 3 1 3 6",
     "1 1 5 5 5 5 1 5 1 8 3 5 5 2 7 6 3 5 3 3 2 5 5 1 2 2 3 5 7 7 7 5 7 7 7 7 7 7 9 6 5 5 5 5 1 2 2 2 7 6 6 6 6 6 6 5 6 6 6 6 6 7 6 5 5 5 5 5 5 5 9 5 5 5 5 5 1 3 3 3 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5"},
    {"Serif_font_14",
     "3 1 3 7 5 10 7 1 3 3 5 5 2 4 1 4 5 3 5 5 5 5 5 5 5 5 1 2 5 5 5 5 12 9 7 8 8 7 7 8 8 1 5 7 6 9 8 8 8 8 9 7 9 8 9 13 8 9 6 3 4 3 5 7 2 7 6 6 6 6 3 6 5 1 2 6 1 9 5 6 6 6 3 5 3 5 7 9 6 7 4 5 1 5 7",
     "1 1 5 5 5 7 1 5 1 8 3 5 5 4 8 7 3 5 4 4 2 6 5 1 3 2 3 5 9 9 9 5 9 9 9 9 9 9 12 8 7 7 7 7 1 2 2 2 8 8 8 8 8 8 8 5 8 8 8 8 8 9 7 6 7 7 7 7 7 7 11 6 6 6 6 6 1 2 2 2 6 5 6 6 6 6 6 5 6 5 5 5 5 7 6 7"},
    {"Serif_font_14_Bold",
     "3 2 4 8 6 11 8 2 4 4 6 6 3 5 2 5 6 4 6 6 6 6 6 6 6 6 2 3 6 6 6 6 13 10 8 9 9 8 8 9 9 2 6 8 7 10 9 9 9 9 10 8 10 9 10 14 9 10 7 4 5 4 6 8 3 8 7 7 7 7 4 7 6 2 3 7 2 10 6 7 7 7 4 6 4 6 8 10 7 8 5 6 2 6 8",
     "1 2 6 6 6 8 2 6 2 9 4 6 6 5 9 8 4 6 5 5 3 7 6 2 4 3 4 6 10 10 10 6 10 10 10 10 10 10 13 9 8 8 8 8 2 3 3 3 9 9 9 9 9 9 9 6 9 9 9 9 9 10 8 7 8 8 8 8 8 8 12 7 7 7 7 7 2 3 3 3 7 6 7 7 7 7 7 6 7 6 6 6 6 8 7 8"},
    {"Mini",
     "5 1 3 6 1 1 1 1 2 2 1 5 2 5 1 6 5 3 5 5 5 5 5 5 5 5 5 3 1 5 1 5 1 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 2 6 1 3 5 2 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 3 1 3 4",
     "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 5 5 5 5 5 5 7 5 5 5 5 5 3 3 3 3 5 5 5 5 5 5 5 1 5 5 5 5 5 5 4 5 5 5 5 5 5 5 7 5 5 5 5 5 3 3 3 3 5 5 5 5 5 5 5 1 5 5 5 5 5 5 4 5"},
    {"Mini_Bold",
     "5 2 4 7 1 1 1 2 3 3 1 6 3 6 2 7 6 4 6 6 6 6 6 6 6 6 1 4 1 6 1 6 1 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 3 7 2 4 6 3 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 4 2 4 5",
     "3 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2 1 1 1 1 1 1 1 6 6 6 6 6 6 7 6 6 6 6 6 4 4 4 4 6 6 6 6 6 6 6 1 6 6 6 6 6 6 5 6 6 6 6 6 6 6 7 6 6 6 6 6 4 4 4 4 6 6 6 6 6 6 6 1 6 6 6 6 6 6 5 6"},
};

// Reading stops at the end of the text or at the first thing that is not a number, so a damaged
// table comes out short and fails the size checks of the caller.
std::vector<int> Parse(const char* text) {
  std::istringstream in(text);
  std::vector<int> v;
  for (int w; in >> w;) v.push_back(w);
  return v;
}

// All glyphs lie side by side in one wide bitmap: PosArray gives the byte column of the glyph and
// FontBmpWide the bytes from one row to the next. The leftmost pixel is the high bit, so x = 9 is
// bit 6 of the second byte.
bool Ink(const FontType& f, int c, int x, int y) {
  const std::uint8_t* cell = f.FontAdr + f.PosArray[static_cast<std::size_t>(c)] + y * f.FontBmpWide;
  return (cell[x / 8] >> (7 - x % 8)) & 1;
}

TEST(Fonts, LayoutAndWidthsAreExactlyAsRequired) {
  struct Layout {
    // cell_bytes is the width of one glyph's cell in bytes, and bmp_wide follows from it: 224
    // codes (32..255) x 2 bytes is 448. placeholder is the width that codes 127..159 must have.
    int bmp_wide, heigh, baseline, cell_bytes, placeholder;
  } const layouts[5] = {{448, 13, 11, 2, 2}, {448, 16, 13, 2, 2}, {448, 16, 13, 2, 3}, {224, 8, 6, 1, 2}, {224, 8, 6, 1, 3}};
  // Font numbers start at 1, which is why the tables here are indexed with n - 1.
  ASSERT_EQ(Font_Lib[0], nullptr);
  for (int n = 1; n <= 5; ++n) {
    const FontType& f = *Font_Lib[static_cast<std::size_t>(n)];
    const Layout& l = layouts[n - 1];
    EXPECT_EQ(f.FontBmpWide, l.bmp_wide);
    EXPECT_EQ(f.Heigh, l.heigh);
    EXPECT_EQ(f.BaseLine, l.baseline);
    EXPECT_EQ(f.AutoSpace, 1);
    EXPECT_EQ(FontHeigh(static_cast<std::uint8_t>(n)), l.heigh);
    const std::vector<int> low = Parse(kWidths[n - 1].low), high = Parse(kWidths[n - 1].high);
    // These two size checks must stop the test, since the loop below indexes both lists without a
    // range check.
    ASSERT_EQ(low.size(), 95u);
    ASSERT_EQ(high.size(), 96u);
    for (int c = 32; c <= 255; ++c) {
      // Three ranges: code 126 takes low[94], codes 127..159 take the placeholder, and code 160
      // takes high[0].
      const int want = c <= 126 ? low[static_cast<std::size_t>(c - 32)]
                                : (c < 160 ? l.placeholder : high[static_cast<std::size_t>(c - 160)]);
      EXPECT_EQ(f.WideArray[static_cast<std::size_t>(c)], want) << kWidths[n - 1].font << " code " << c;
      // Codes from 32 on are packed without gaps, so 'A' starts at byte 33 x 2 = 66 in a two-byte
      // font and at byte 33 in a one-byte font.
      EXPECT_EQ(f.PosArray[static_cast<std::size_t>(c)], (c - 32) * l.cell_bytes) << kWidths[n - 1].font << " code " << c;
      // No ink outside the glyph's width.
      for (int y = 0; y < f.Heigh; ++y)
        for (int x = want; x < 8 * l.cell_bytes; ++x)
          ASSERT_FALSE(Ink(f, c, x, y)) << kWidths[n - 1].font << " code " << c << " ink beyond its width";
    }
  }
}

// Looks only inside the glyph's own width; stray ink to the right of it is caught by the layout
// test.
bool HasInk(const FontType& f, int c) {
  for (int y = 0; y < f.Heigh; ++y)
    for (int x = 0; x < f.WideArray[static_cast<std::size_t>(c)]; ++x)
      if (Ink(f, c, x, y)) return true;
  return false;
}

// The rows are joined without a separator, so two results can be compared as pictures only when
// both glyphs have the same width.
std::string Rows(const FontType& f, int c) {
  std::string s;
  for (int y = 0; y < f.Heigh; ++y)
    for (int x = 0; x < f.WideArray[static_cast<std::size_t>(c)]; ++x) s += Ink(f, c, x, y) ? '#' : '.';
  return s;
}

TEST(Fonts, GlyphsAreDrawnWhereTheyMustBeAndBlankWhereTheSmallFontsHaveNone) {
  const std::string smallBlank = "$%&*<>@";
  for (int n = 1; n <= 5; ++n) {
    const FontType& f = *Font_Lib[static_cast<std::size_t>(n)];
    // Fonts 4 and 5 are the small ones, with one byte per glyph row.
    const bool small = n >= 4;
    EXPECT_FALSE(HasInk(f, 32)) << n;
    EXPECT_FALSE(HasInk(f, 160)) << n;
    for (int c = 33; c <= 126; ++c) {
      // In the small fonts these seven characters keep a width but have no ink, so they advance
      // the text and leave a gap.
      const bool blank = small && smallBlank.find(static_cast<char>(c)) != std::string::npos;
      EXPECT_EQ(HasInk(f, c), !blank) << "font " << n << " code " << c;
    }
    // Symbols 161..191 must be blank in the small fonts; for the larger fonts nothing is asked of
    // them here.
    for (int c = 161; c <= 191; ++c)
      if (small) {
        EXPECT_FALSE(HasInk(f, c)) << "font " << n << " code " << c;
      }
    // Every Latin-1 letter is drawn, and differs from its base letter.
    const struct {
      int accented, base;
    } letters[] = {{0xC0, 'A'}, {0xC1, 'A'}, {0xC4, 'A'}, {0xC5, 'A'}, {0xC9, 'E'}, {0xD1, 'N'}, {0xD6, 'O'},
                   {0xD8, 'O'}, {0xDC, 'U'}, {0xE0, 'a'}, {0xE4, 'a'}, {0xE5, 'a'}, {0xE7, 'c'}, {0xE9, 'e'},
                   {0xEB, 'e'}, {0xF1, 'n'}, {0xF6, 'o'}, {0xF8, 'o'}, {0xFC, 'u'}, {0xFD, 'y'}, {0xFF, 'y'}};
    for (const auto& l : letters) {
      EXPECT_TRUE(HasInk(f, l.accented)) << "font " << n << " code " << l.accented;
      // Letters of different widths already differ, and their Rows strings would not line up, so
      // the pictures are compared only at equal width.
      if (f.WideArray[static_cast<std::size_t>(l.accented)] == f.WideArray[static_cast<std::size_t>(l.base)]) {
        EXPECT_NE(Rows(f, l.accented), Rows(f, l.base)) << "font " << n << " code " << l.accented;
      }
    }
    // These three have no single base letter to be compared with, so ink is all that is required.
    for (int c : {0xC6, 0xE6, 0xDF}) {
      EXPECT_TRUE(HasInk(f, c)) << "font " << n << " code " << c;
    }
  }
}

TEST(Fonts, MeasuringTexts) {
  // Each character adds its width plus one pixel of spacing, the last one included: 8 + 6 = 14.
  EXPECT_EQ(StringLen("AB", 1), (1 + 7) + (1 + 5));
  EXPECT_EQ(StringLen("", 3), 0);
  EXPECT_EQ(StringLen(std::string_view("A\0B", 3), 1), 8);  // stops at the zero byte
  // Unlike StringLen, which measures pixels, StrLen counts characters and includes the closing
  // zero, so the empty text gives 1.
  EXPECT_EQ(StrLen("AB"), 3);
  EXPECT_EQ(StrLen(""), 1);
  EXPECT_EQ(StrLen(std::string_view("xyz\0tail", 8)), 4);
}

using Text = GuiTest;

// Expected picture of a text: every glyph's ink at its advance.
void ExpectText(const GuiTest::Snapshot& before, int x, int y, std::string_view text, const FontType& f, int col,
                int drawnChars) {
  int cur = x;
  // -1 marks a pixel without ink, which must still show what was there before the text was drawn.
  std::vector<std::vector<int>> want(382, std::vector<int>(640, -1));
  int k = 0;
  for (char ch : text) {
    // Characters past the width limit are left out of the picture, so any ink they leave on the
    // screen counts as an error.
    if (k++ == drawnChars) break;
    const auto c = static_cast<std::uint8_t>(ch);
    for (int j = 0; j < f.Heigh; ++j)
      for (int i = 0; i < f.WideArray[c]; ++i)
        if (Ink(f, c, i, j)) want[static_cast<std::size_t>(y + j)][static_cast<std::size_t>(cur + i)] = col;
    cur += f.AutoSpace + f.WideArray[c];
  }
  // Reporting ends after five wrong pixels, as one shifted glyph could otherwise give hundreds of
  // failures.
  int bad = 0;
  for (int py = 0; py < 382 && bad < 5; ++py)
    for (int px = 0; px < 640 && bad < 5; ++px) {
      const int w = want[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)];
      const int expect = w >= 0 ? w : GuiTest::PixelOf(before, px, py);
      if (GetPix(px, py) != expect) {
        ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << int(GetPix(px, py)) << ", expected " << expect;
        ++bad;
      }
    }
}

TEST_F(Text, WriteStringDrawsGlyphInkOnlyAndStopsAtTheWidthLimit) {
  struct Case {
    const char* text;
    std::uint8_t font;
    int x;
    std::uint16_t maxWidth;
    // -1 means the number is not fixed in the table and is compared only with the reference count
    // computed in the loop.
    int chars, pixels;
  } cases[] = {
      {"AB", 1, 20, 10, 1, 8},
      {"AB", 1, 20, 1000, 2, 14},
      {"", 2, 20, 1000, 0, 0},
      {" ", 1, 20, 1000, 1, 3},
      {"\xC6" "ble \xF8rn p\xE5 \xDC" "ber caf\xE9", 2, 13, 1000, 21, -1},
      {"\xC6" "ble \xF8rn p\xE5 \xDC" "ber caf\xE9", 3, 3, 1000, 21, -1},
      {"Sm\xF8rrebr\xF8" "d 123", 4, 101, 1000, 14, -1},
      {"Sm\xF8rrebr\xF8" "d 123", 5, 107, 40, -1, -1},
      {"Tempo: 120", 1, 400, 1000, 10, -1},
  };
  for (const Case& c : cases) {
    Scramble(c.font * 17u + static_cast<std::uint32_t>(c.x));
    const Snapshot before = Snap();
    WriteString(c.x, 200, c.maxWidth, 14, c.text, c.font);
    const FontType& f = *Font_Lib[c.font];
    // The reference advance: characters whose ink ends strictly inside the limit.
    int chars = 0, pixels = 0;
    for (const char* p = c.text; *p; ++p) {
      const int w = f.WideArray[static_cast<std::uint8_t>(*p)];
      // The limit is strict and leaves out the trailing space. With limit 10, 'A' fits (0 + 7 <
      // 10) and moves the pen to 8, but 'B' would end at 8 + 5 = 13, so the result is 1 character
      // and 8 pixels.
      if (pixels + w >= c.maxWidth) break;
      pixels += w + f.AutoSpace;
      ++chars;
    }
    if (c.chars >= 0) {
      EXPECT_EQ(chars, c.chars) << c.text;
    }
    if (c.pixels >= 0) {
      EXPECT_EQ(pixels, c.pixels) << c.text;
    }
    EXPECT_EQ(Number_Of_Chars, chars) << c.text;
    EXPECT_EQ(Number_Of_Pixels, pixels) << c.text;
    ExpectText(before, c.x, 200, c.text, f, 14, chars);
  }
}

// Stands in for the program's text table; a number above 2 gives an empty text.
std::string_view LookupForTest(std::uint16_t number) {
  static const char* const texts[] = {"pan", "chorus", "Transpose"};
  return number < 3 ? texts[number] : std::string_view();
}

TEST_F(Text, ChainsAlignOnTheCallersPointThenShift) {
  // TextLookup is shared by the whole program, so the old function is put back at the end for the
  // tests that follow.
  const auto saved = TextLookup;
  TextLookup = &LookupForTest;
  struct Case {
    std::uint8_t wtype;
    bool pointer;
    // Gives the expected left edge. "Transpose" is 49 pixels wide in font 1, so with x = 100 and
    // dx = 10 centred text starts at 100 - 24 + 10 = 86 and right-aligned text at 61.
    int (*start)(int x, int dx, int width);
  } cases[] = {
      {ALIGN_LEFT, false, [](int x, int dx, int) { return x + dx; }},
      {ALIGN_CENTER, false, [](int x, int dx, int w) { return x - w / 2 + dx; }},
      {ALIGN_RIGHT, false, [](int x, int dx, int w) { return x - w + dx; }},
      {ALIGN_PCENTER, false, [](int x, int dx, int) { return x + dx; }},  // wrong kind: left
      {ALIGN_PLEFT, true, [](int x, int dx, int) { return x + dx; }},
      {ALIGN_PCENTER, true, [](int x, int dx, int w) { return x - w / 2 + dx; }},
      {ALIGN_PRIGHT, true, [](int x, int dx, int w) { return x - w + dx; }},
      {ALIGN_CENTER, true, [](int x, int dx, int) { return x + dx; }},  // wrong kind: left
  };
  for (const Case& c : cases) {
    Scramble();
    const Snapshot before = Snap();
    // The second record's offset counts from the caller's point, not from the first record: it
    // lands at (100, 70) whatever the first one's alignment is.
    TextType second{nullptr, 0, 20, 5, ALIGN_LEFT, 4, 0};
    TextType first{&second, 10, 3, 15, c.wtype, 1, 2};
    TextPType psecond{nullptr, 0, 20, 5, ALIGN_PLEFT, 4, "pan"};
    TextPType pfirst{&psecond, 10, 3, 15, c.wtype, 1, "Transpose"};
    if (c.pointer) {
      WritePTextStruc(100, 50, &pfirst);
    } else {
      WriteTextStruc(100, 50, &first);
    }
    const int w = StringLen("Transpose", 1);
    // Draw the expectation on a second adapter with plain WriteString.
    const Snapshot drawn = Snap();
    // Puts the old background back in all four planes, so that both renders start from the same
    // pixels and whole snapshots can be compared.
    for (int p = 0; p < 4; ++p) std::memcpy(vga_->Plane(p), before[static_cast<std::size_t>(p)].data(), 65536);
    WriteString(c.start(100, 10, w), 53, 1000, 15, "Transpose", 1);
    WriteString(100, 70, 1000, 5, "pan", 4);
    EXPECT_EQ(Snap(), drawn) << int(c.wtype) << (c.pointer ? " pointer" : " number");
  }
  TextLookup = saved;
}

// The three capitals are given in their DOS code page codes. The Latin-1 codes 0xC6 and 0xD8 must
// pass through unchanged.
TEST(Fonts, LowerCasingTouchesLettersAndTheThreeDanishCapitals) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"SONG_A.MID", "song_a.mid"},
               {"ABC-XYZ 09", "abc-xyz 09"},
               {"\x92\x9D\x8F" "x", "\x91\x9B\x86" "x"},
               {"already", "already"},
               {"\xC6\xD8", "\xC6\xD8"}};
  for (const Case& c : cases) {
    char buf[32] = {};
    std::strcpy(buf, c.in);
    LowerCaseString(buf, sizeof buf);
    EXPECT_STREQ(buf, c.out);
  }
  // With no zero byte in the array, the size argument alone has to stop the loop; the result is
  // compared by length for the same reason.
  char unterminated[3] = {'A', 'B', 'C'};
  LowerCaseString(unterminated, sizeof unterminated);
  EXPECT_EQ(std::string(unterminated, 3), "abc");
}

}  // namespace
}  // namespace gui
