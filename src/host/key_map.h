// Host keys to the (scan code, character code) pairs a PC keyboard and its
// BIOS deliver. Pure tables: no SDL here, so the translation is testable
// alone. Keys are named by physical position as USB HID usage numbers, which
// are SDL's scancode values.
//
//   key                    character         scan
//   letters, digits,       as typed (text    position on the US layout
//   punctuation, Space     input)            (a 1Eh, 1 02h, Space 39h)
//   Enter / Esc / Bksp /   13 / 27 / 8 / 9   1Ch / 01h / 0Eh / 0Fh
//   Tab; Shift-Tab         0                 0Fh
//   F1-F10, F11, F12       0                 3Bh-44h, 85h, 86h
//     with Shift/Ctrl/Alt  0                 54h- / 5Eh- / 68h- (Alt-F9 70h)
//   Home Up PgUp Left      0                 47h 48h 49h 4Bh
//   Right End Down PgDn    0                 4Dh 4Fh 50h 51h
//   Insert Delete          0                 52h 53h
//   Alt+letter             0                 the letter's scan (Alt-X 2Dh)
//   Alt+digit              0                 78h-81h
//   Ctrl+letter            1..26             the letter's scan
//   Latin-1 text           code page 865     Nordic position for æ ø å,
//                          byte (é 82h)      else 0 (as Alt+numpad gives)
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/bios.h"

namespace host {

// USB HID usages of the keys the table knows.
namespace hid {
constexpr int kA = 4, kZ = 29, k1 = 30, k0 = 39;
constexpr int kEnter = 40, kEscape = 41, kBackspace = 42, kTab = 43, kSpace = 44;
constexpr int kMinus = 45, kEquals = 46, kLeftBracket = 47, kRightBracket = 48, kBackslash = 49;
constexpr int kSemicolon = 51, kApostrophe = 52, kGrave = 53, kComma = 54, kPeriod = 55, kSlash = 56;
constexpr int kF1 = 58, kF12 = 69;
constexpr int kInsert = 73, kHome = 74, kPageUp = 75, kDelete = 76, kEnd = 77, kPageDown = 78;
constexpr int kRight = 79, kLeft = 80, kDown = 81, kUp = 82;
constexpr int kKpEnter = 88, kKp1 = 89, kKp9 = 97, kKp0 = 98, kKpPeriod = 99;
}  // namespace hid

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // the left Alt; AltGr composes text instead
  bool num_lock = false;
};

// A key pressed: the pair to deliver, or nothing when the key is left to the
// text it types (printable keys without Ctrl/Alt) or has no PC meaning.
std::optional<pc::KeyCode> TranslateKeyDown(int hid_usage, Modifiers mods);

// A character typed (text input): printable ASCII and the Latin-1 letters of
// code page 865. Nothing for anything else.
std::optional<pc::KeyCode> TranslateCharacter(char32_t c);

// The code page 865 byte of a Latin-1 character (>= A0h), if it has one.
std::optional<std::uint8_t> Latin1ToCp865(char32_t c);

// BIOS shift flags (bits 0-3) from the real modifier keys.
std::uint8_t ShiftFlagsOf(bool left_shift, bool right_shift, bool ctrl, bool alt);

// Script key names: "a", "A", "F5", "Enter", "Esc", "Space", "Backspace",
// "Tab", "Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn",
// "Insert"/"Ins", "Delete"/"Del", with any of the prefixes "Shift-",
// "Ctrl-", "Alt-" ("Alt-X", "Shift-Left"). Gives the pair and the shift
// flags held while the key is down.
struct NamedKey {
  pc::KeyCode code;
  std::uint8_t shift_flags = 0;
};
std::optional<NamedKey> KeyFromName(std::string_view name);

}  // namespace host
