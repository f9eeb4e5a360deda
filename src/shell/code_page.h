// The keyboard's and the console's code page 865 against the fonts' Latin-1
// set: keys are translated one way, texts for the text console the other.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Code page 865 characters 128..255 to the fonts' Latin-1 codes; characters
// without a counterpart become "_", "+", "-" or a broken bar (A6h).
extern const std::array<std::uint8_t, 128> ASCII_ANSI_Table;
inline std::uint8_t AsciiToAnsi(std::uint8_t c) { return c < 128 ? c : ASCII_ANSI_Table[c - 128u]; }
// The other way: the first code page character the table maps onto c, or
// `missing` when there is none.
std::uint8_t AnsiToAscii(std::uint8_t c, std::uint8_t missing);
// A text field's Latin-1 text as the DOS name it stands for, so that the
// name on disk is the one the user typed; characters the code page lacks
// become "_".
std::string DosNameOf(std::string_view text);

}  // namespace shell
