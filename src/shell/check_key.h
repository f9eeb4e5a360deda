// Reading the keyboard from the main loop: one key per pass, translated from
// the keyboard's code page 865 into the fonts' Latin-1 set.
#pragma once

#include <cstdint>

#include "shell/code_page.h"

namespace shell {

// The 16-bit key code: the translated character, or scan code x 256.
std::uint16_t KeyCodeOf(std::uint8_t scan, std::uint8_t character);

// If a key waits in the BIOS buffer, takes it and hands it to HandleKey;
// never waits. True when a key was taken.
bool CheckKey();
// Routes one key: Alt-X, Alt-F9 and Alt-F10 at any time; otherwise, unless
// a gadget is held or the program is busy, the key ends shuffle play,
// restarts the auto-shuffle countdown and goes to the focused field, the
// front requester or the desktop's shortcuts (gui/keyboard.h).
void HandleKey(std::uint8_t scan, std::uint8_t character);

}  // namespace shell
