/*
 * Turns host key presses, typed characters and script key names into the scan and character pairs
 * the virtual PC receives. A key press goes through TranslateKeyDown, which answers for function,
 * cursor and editing keys and for Ctrl or Alt combinations; plain printable keys get nothing
 * there, because their text arrives separately through TranslateCharacter. KeyFromName chooses
 * between the same two routes, so a script produces the same pairs as a real keyboard. The tables
 * are constant and no state is kept between calls.
 */
#include "host/key_map.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace host {
namespace {

// The US layout: each key's scan code with its unshifted and shifted
// character.
struct LayoutKey {
  std::uint8_t scan;
  char normal;
  char shifted;
};
// Holds each printable ASCII character from 20h to 7Eh. TranslateKeyDown dereferences what
// LayoutOf returns without a check, so a character that UnshiftedOfUsage can give must stay in
// this table.
constexpr LayoutKey kLayout[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'},  {0x04, '3', '#'},  {0x05, '4', '$'}, {0x06, '5', '%'},  {0x07, '6', '^'},
    {0x08, '7', '&'},  {0x09, '8', '*'},  {0x0A, '9', '('},  {0x0B, '0', ')'}, {0x0C, '-', '_'},  {0x0D, '=', '+'},
    {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},  {0x12, 'e', 'E'},  {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'},
    {0x16, 'u', 'U'},  {0x17, 'i', 'I'},  {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'},  {0x1B, ']', '}'},
    {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},  {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'},  {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'},  {0x26, 'l', 'L'},  {0x27, ';', ':'}, {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'}, {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},
    {0x31, 'n', 'N'},  {0x32, 'm', 'M'},  {0x33, ',', '<'},  {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Matches either character of a key, so '1' and '!' both lead to scan 02h. Null means that no key
// of the layout carries the character.
const LayoutKey* LayoutOf(char c) {
  for (const auto& key : kLayout) {
    if (key.normal == c || key.shifted == c) return &key;
  }
  return nullptr;
}

// HID usage of a printable key, from its unshifted character.
char UnshiftedOfUsage(int usage) {
  if (usage >= hid::kA && usage <= hid::kZ) return static_cast<char>('a' + (usage - hid::kA));
  // HID puts 0 after 9, not before 1, so this range stops short of k0 and the switch handles zero.
  // Usage 34 gives '1' + 4 = '5'.
  if (usage >= hid::k1 && usage < hid::k0) return static_cast<char>('1' + (usage - hid::k1));
  switch (usage) {
    case hid::k0: return '0';
    case hid::kSpace: return ' ';
    case hid::kMinus: return '-';
    case hid::kEquals: return '=';
    case hid::kLeftBracket: return '[';
    case hid::kRightBracket: return ']';
    case hid::kBackslash: return '\\';
    case hid::kSemicolon: return ';';
    case hid::kApostrophe: return '\'';
    case hid::kGrave: return '`';
    case hid::kComma: return ',';
    case hid::kPeriod: return '.';
    case hid::kSlash: return '/';
    default: return 0;
  }
}

// Inverts UnshiftedOfUsage by trying the usages from A to slash. Usages in between without a
// printable character, such as Enter, yield 0, so `c` must not be 0 or it would match one of them.
int UsageOfUnshifted(char c) {
  for (int usage = hid::kA; usage <= hid::kSlash; ++usage) {
    if (UnshiftedOfUsage(usage) == c) return usage;
  }
  return -1;
}

// Latin-1 character -> code page 865 byte, so that the fonts' translation
// of that byte gives the character back.
constexpr std::pair<std::uint8_t, std::uint8_t> kLatin1Cp865[] = {
    {0xC7, 0x80}, {0xFC, 0x81}, {0xE9, 0x82}, {0xE2, 0x83}, {0xE4, 0x84}, {0xE0, 0x85}, {0xE5, 0x86}, {0xE7, 0x87},
    {0xEA, 0x88}, {0xEB, 0x89}, {0xE8, 0x8A}, {0xEF, 0x8B}, {0xEE, 0x8C}, {0xEC, 0x8D}, {0xC4, 0x8E}, {0xC5, 0x8F},
    {0xC9, 0x90}, {0xE6, 0x91}, {0xC6, 0x92}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF2, 0x95}, {0xFB, 0x96}, {0xF9, 0x97},
    {0xFF, 0x98}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xF8, 0x9B}, {0xA3, 0x9C}, {0xD8, 0x9D}, {0xE1, 0xA0}, {0xED, 0xA1},
    {0xF3, 0xA2}, {0xFA, 0xA3}, {0xF1, 0xA4}, {0xD1, 0xA5}, {0xAA, 0xA6}, {0xBA, 0xA7}, {0xBF, 0xA8}, {0xAC, 0xAA},
    {0xBD, 0xAB}, {0xBC, 0xAC}, {0xA1, 0xAD}, {0xAB, 0xAE}, {0xA4, 0xAF}, {0xDF, 0xE1}, {0xB6, 0xE3}, {0xB5, 0xE6},
    {0xB1, 0xF1}, {0xF7, 0xF6}, {0xB0, 0xF8}, {0xB7, 0xFA}, {0xB2, 0xFD},
};

// Function keys: plain, Shift, Ctrl, Alt.
constexpr std::array<std::array<std::uint8_t, 12>, 4> kFunctionScan{{
    {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86},
    {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88},
    {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A},
    {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C},
}};

// Cursor block: plain, Ctrl, Alt scan codes (character 0 in every case).
struct NavKey {
  int usage;
  // Written as offsets from keypad 1, since the usages run in digit order: kKp1 + 6 is keypad 7,
  // which is Home.
  int keypad;  // the keypad key that gives it with Num Lock off
  std::uint8_t plain, ctrl, alt;
};
constexpr NavKey kNav[] = {
    {hid::kHome, hid::kKp1 + 6, 0x47, 0x77, 0x97},     {hid::kUp, hid::kKp1 + 7, 0x48, 0x8D, 0x98},
    {hid::kPageUp, hid::kKp9, 0x49, 0x84, 0x99},       {hid::kLeft, hid::kKp1 + 3, 0x4B, 0x73, 0x9B},
    {hid::kRight, hid::kKp1 + 5, 0x4D, 0x74, 0x9D},    {hid::kEnd, hid::kKp1, 0x4F, 0x75, 0x9F},
    {hid::kDown, hid::kKp1 + 1, 0x50, 0x91, 0xA0},     {hid::kPageDown, hid::kKp1 + 2, 0x51, 0x76, 0xA1},
    {hid::kInsert, hid::kKp0, 0x52, 0x92, 0xA2},       {hid::kDelete, hid::kKpPeriod, 0x53, 0x93, 0xA3},
};

pc::KeyCode Key(std::uint8_t scan, std::uint8_t character) { return pc::KeyCode{scan, character}; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

// Tries the groups in order: function keys, the cursor block, editing keys, then printable keys
// with Ctrl or Alt. Where both modifiers are held, Alt wins in the groups that tell them apart.
std::optional<pc::KeyCode> TranslateKeyDown(int usage, Modifiers mods) {
  if (usage >= hid::kF1 && usage <= hid::kF12) {
    // The row follows the strongest modifier, Alt over Ctrl over Shift. Shift-F5 reads row 1,
    // column 4, which is 58h.
    const int row = mods.alt ? 3 : mods.ctrl ? 2 : mods.shift ? 1 : 0;
    return Key(kFunctionScan[static_cast<std::size_t>(row)][static_cast<std::size_t>(usage - hid::kF1)], 0);
  }
  for (const auto& nav : kNav) {
    // With Num Lock on, a keypad digit matches no entry here and ends up as nothing, leaving it to
    // text input. Shift does not change the pair; it shows only in the shift flags.
    const bool keypad = usage == nav.keypad && !mods.num_lock;
    if (usage != nav.usage && !keypad) continue;
    return Key(mods.alt ? nav.alt : mods.ctrl ? nav.ctrl : nav.plain, 0);
  }
  switch (usage) {
    case hid::kEnter:
    case hid::kKpEnter:
      // Alt-Enter delivers no key to the program; Ctrl-Enter differs from Enter in its character,
      // 0Ah instead of 0Dh.
      if (mods.alt) return std::nullopt;
      return Key(0x1C, mods.ctrl ? 0x0A : 0x0D);
    case hid::kEscape:
      return Key(0x01, 0x1B);
    case hid::kBackspace:
      return Key(0x0E, mods.alt ? 0x00 : mods.ctrl ? 0x7F : 0x08);
    case hid::kTab:
      if (mods.alt || mods.ctrl) return std::nullopt;
      return Key(0x0F, mods.shift ? 0x00 : 0x09);
    default:
      break;
  }
  const char c = UnshiftedOfUsage(usage);
  // Returning a pair for a plain or merely shifted key would deliver it twice, once here and once
  // from its text.
  if (!c || !(mods.alt || mods.ctrl)) return std::nullopt;  // typed text
  const LayoutKey* key = LayoutOf(c);
  if (c == ' ') return Key(0x39, 0x20);
  // Ctrl folds a letter to its place in the alphabet: Ctrl-C gives 'c' - 'a' + 1 = 3 with scan
  // 2Eh. Alt keeps the scan code and sends character 0, so the program has to tell the letters
  // apart by scan.
  if (c >= 'a' && c <= 'z') return mods.alt ? Key(key->scan, 0) : Key(key->scan, static_cast<std::uint8_t>(c - 'a' + 1));
  if (mods.alt) {
    // Alt with the top row uses a scan range of its own, not the keys' positions. Alt-5 gives 78h
    // + 4 = 7Ch, and 0, minus and equals continue it at 81h to 83h.
    if (c >= '1' && c <= '9') return Key(static_cast<std::uint8_t>(0x78 + (c - '1')), 0);
    if (c == '0') return Key(0x81, 0);
    if (c == '-') return Key(0x82, 0);
    if (c == '=') return Key(0x83, 0);
    return std::nullopt;
  }
  // Ctrl alone from here on. These four keys have ASCII control characters; Ctrl with a digit or
  // other punctuation gives nothing.
  switch (c) {
    case '[': return Key(0x1A, 0x1B);
    case ']': return Key(0x1B, 0x1D);
    case '\\': return Key(0x2B, 0x1C);
    case '-': return Key(0x0C, 0x1F);
    default: return std::nullopt;
  }
}

// ASCII is not in the table and so gives nothing here; TranslateCharacter deals with it before
// calling.
std::optional<std::uint8_t> Latin1ToCp865(char32_t c) {
  for (const auto& [latin1, cp865] : kLatin1Cp865) {
    if (c == latin1) return cp865;
  }
  return std::nullopt;
}

// ASCII takes its scan code from the US layout, so 'A' gives 1Eh with 41h. Other characters need a
// code page 865 byte and are dropped when they have none.
std::optional<pc::KeyCode> TranslateCharacter(char32_t c) {
  if (c >= 0x20 && c < 0x7F) {
    const LayoutKey* key = LayoutOf(static_cast<char>(c));
    return Key(key ? key->scan : 0, static_cast<std::uint8_t>(c));
  }
  const auto byte = Latin1ToCp865(c);
  if (!byte) return std::nullopt;
  // The Nordic layout has æ, ø, å where the US one has ', ; and [.
  std::uint8_t scan = 0;
  // Only these letters get a key position; é, for one, is delivered as scan 0 with byte 82h.
  if (c == U'æ' || c == U'Æ') scan = 0x28;
  if (c == U'ø' || c == U'Ø') scan = 0x27;
  if (c == U'å' || c == U'Å') scan = 0x1A;
  return Key(scan, *byte);
}

std::uint8_t ShiftFlagsOf(bool left_shift, bool right_shift, bool ctrl, bool alt) {
  return static_cast<std::uint8_t>((right_shift ? pc::kShiftRight : 0) | (left_shift ? pc::kShiftLeft : 0) |
                                   (ctrl ? pc::kShiftCtrl : 0) | (alt ? pc::kShiftAlt : 0));
}

// Strips the modifier prefixes, then resolves what is left as a single character, a listed name or
// F1 to F12. Nothing is returned for an unknown name or for a combination that TranslateKeyDown
// does not deliver, such as Alt-Enter.
std::optional<NamedKey> KeyFromName(std::string_view name) {
  Modifiers mods;
  for (;;) {
    // A prefix is taken only when something follows it, in whatever order the prefixes come.
    // "Ctrl--" therefore leaves "-" and means Ctrl with minus, while a bare "Ctrl-" stays whole
    // and matches no name.
    if (name.size() > 6 && EqualsNoCase(name.substr(0, 6), "shift-")) {
      mods.shift = true;
      name.remove_prefix(6);
    } else if (name.size() > 5 && EqualsNoCase(name.substr(0, 5), "ctrl-")) {
      mods.ctrl = true;
      name.remove_prefix(5);
    } else if (name.size() > 4 && EqualsNoCase(name.substr(0, 4), "alt-")) {
      mods.alt = true;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  if (name.empty()) return std::nullopt;
  const std::uint8_t flags = ShiftFlagsOf(mods.shift, false, mods.ctrl, mods.alt);

  if (name.size() == 1) {
    char c = name[0];
    if (!(c >= 0x21 && c < 0x7F)) return std::nullopt;
    if (mods.alt || mods.ctrl) {
      // With Ctrl or Alt the character only identifies a key, so it is reduced to the unshifted
      // one: "Alt-X" equals "Alt-x", and "Alt-!" becomes Alt-1, scan 78h. The flags still come
      // from the prefixes alone.
      const LayoutKey* layout = LayoutOf(c);
      if (!layout) return std::nullopt;
      const auto code = TranslateKeyDown(UsageOfUnshifted(layout->normal), mods);
      if (!code) return std::nullopt;
      return NamedKey{*code, flags};
    }
    if (mods.shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The range check above guarantees the ASCII branch of TranslateCharacter, so the result can
    // be dereferenced.
    return NamedKey{*TranslateCharacter(static_cast<char32_t>(c)), flags};
  }

  static constexpr std::pair<const char*, int> kNames[] = {
      {"Enter", hid::kEnter},   {"Return", hid::kEnter}, {"Esc", hid::kEscape},     {"Escape", hid::kEscape},
      {"Backspace", hid::kBackspace}, {"Tab", hid::kTab}, {"Space", hid::kSpace},   {"Left", hid::kLeft},
      {"Right", hid::kRight},   {"Up", hid::kUp},        {"Down", hid::kDown},      {"Home", hid::kHome},
      {"End", hid::kEnd},       {"PgUp", hid::kPageUp},  {"PageUp", hid::kPageUp},  {"PgDn", hid::kPageDown},
      {"PageDown", hid::kPageDown}, {"Insert", hid::kInsert}, {"Ins", hid::kInsert}, {"Delete", hid::kDelete},
      {"Del", hid::kDelete},
  };
  int usage = -1;
  for (const auto& [key_name, key_usage] : kNames) {
    if (EqualsNoCase(name, key_name)) usage = key_usage;
  }
  if (usage < 0 && (name[0] == 'F' || name[0] == 'f')) {
    const std::string digits(name.substr(1));
    // With at most two characters, testing the first and the last covers them all, so stoi cannot
    // throw. "F12" gives kF1 + 11, while "F13" passes this test but leaves `usage` at -1.
    if (!digits.empty() && digits.size() <= 2 && std::isdigit(static_cast<unsigned char>(digits[0])) &&
        std::isdigit(static_cast<unsigned char>(digits.back()))) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 12) usage = hid::kF1 + n - 1;
    }
  }
  if (usage < 0) return std::nullopt;
  // TranslateKeyDown treats plain Space as typed text and returns nothing, so it has to take the
  // character route.
  if (usage == hid::kSpace && !mods.alt && !mods.ctrl) return NamedKey{*TranslateCharacter(U' '), flags};
  const auto code = TranslateKeyDown(usage, mods);
  if (!code) return std::nullopt;
  return NamedKey{*code, flags};
}

}  // namespace host
