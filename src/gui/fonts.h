// ConText: the five proportional bitmap fonts and the text routines.
//
// A text is a byte string that ends at its first zero byte (or at the end of
// its buffer, whichever comes first); codes 32..255 are drawn, Latin-1 above
// 159. Text is drawn transparently: only ink pixels are written.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "drivers/abi/qtdr_gui.h"

namespace gui {

struct FontType {
  const std::uint8_t* FontAdr = nullptr;  // the glyph strip: Heigh rows of FontBmpWide bytes
  std::uint16_t FontBmpWide = 0;
  std::uint8_t AutoSpace = 0;
  std::uint8_t BaseLine = 0;
  std::uint8_t Heigh = 0;
  std::array<std::uint8_t, 256> WideArray{};   // valid for 32..255
  std::array<std::uint16_t, 256> PosArray{};   // valid for 32..255
};

// Generated from assets/fonts at build time.
extern const FontType Serif_font_10;
extern const FontType Serif_font_14;
extern const FontType Serif_font_14_Bold;
extern const FontType Mini;
extern const FontType Mini_Bold;

// Font numbers 1..5; entry 0 is empty.
extern const std::array<const FontType*, 6> Font_Lib;

// The text records (TextType, TextPType) and the alignments (ALIGN_LEFT,
// ALIGN_CENTER, ALIGN_RIGHT, ALIGN_PLEFT, ALIGN_PCENTER, ALIGN_PRIGHT) are the
// plain C records shared with the drivers.
using ::TextPType;
using ::TextType;

// Looks up a text number; the language text table by default (tests put
// their own table here).
extern std::string_view (*TextLookup)(std::uint16_t number);

extern std::uint16_t Number_Of_Pixels;
extern std::uint8_t Number_Of_Chars;
// The language table back as TextLookup and the counts of the last string
// at zero (tests, a second program run).
void ResetFontsState();

std::uint16_t FontHeigh(std::uint8_t font);
std::uint16_t StringLen(std::string_view text, std::uint8_t font);
std::uint16_t StrLen(std::string_view text);
void SetChar(int x, int y, std::uint8_t c, std::uint8_t col, const FontType& font);
void WriteString(int x, int y, std::uint16_t maxWidth, std::uint8_t col, std::string_view text, std::uint8_t font);
void WriteTextStruc(int x, int y, const TextType* chain);
void WritePTextStruc(int x, int y, const TextPType* chain);
// Lower-cases a text in place up to its zero byte.
void LowerCaseString(char* text, std::size_t size);

}  // namespace gui
