// Reading the keyboard from the main loop: one key per pass, translated from
// the keyboard's code page 865 into the fonts' Latin-1 set.
#pragma once

#include <array>
#include <cstdint>

namespace shell {

// Code page 865 characters 128..255 to the fonts' Latin-1 codes; characters
// without a counterpart become "_", "+", "-" or a broken bar (A6h).
extern const std::array<std::uint8_t, 128> ASCII_ANSI_Table;
inline std::uint8_t AsciiToAnsi(std::uint8_t c) { return c < 128 ? c : ASCII_ANSI_Table[c - 128u]; }

// The 16-bit key code: the translated character, or scan code x 256.
std::uint16_t KeyCodeOf(std::uint8_t scan, std::uint8_t character);

// If a key waits in the BIOS buffer, takes it and hands it to HandleKey;
// never waits. True when a key was taken.
bool CheckKey();
// Routes one key: Alt-X at any time; otherwise, unless a gadget is held or
// the program is busy, the key ends shuffle play and restarts the
// auto-shuffle countdown. The routing to text fields, requesters and the
// desktop's shortcuts, and Alt-F9/Alt-F10, join with the toolkit.
void HandleKey(std::uint8_t scan, std::uint8_t character);

}  // namespace shell
