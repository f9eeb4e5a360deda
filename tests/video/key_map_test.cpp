/*
 * Checks how keyboard input becomes 16-bit PC key codes, with the scan code in the high byte and
 * the character in the low byte. Presses that type no text go through TranslateKeyDown with the
 * modifiers held, while typed text goes through TranslateCharacter, which sees only the character.
 * KeyFromName turns script names such as "Alt-X" into the same kind of code plus the shift flags.
 * An empty result means the input has no code on that path. The tests share no state, so their
 * order does not matter.
 */
#include "host/key_map.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The tables fill this by position, scan first: {0x1C, 13} is scan 0x1C with character 13. Both
// fields have the same type, so swapping them would still compile and would exchange the expected
// values.
struct Expect {
  std::uint8_t scan;
  std::uint8_t character;
};

// Keys with an ASCII control character keep it, such as Enter 13 and Ctrl-C 3, the third letter.
// Function and cursor keys give 0, as do Alt with a letter or digit, yet Alt-Space keeps 32.
TEST(KeyMap, KeysWithoutTextGiveCharacterZeroAndTheirScanCode) {
  Modifiers none, shift, ctrl, alt, num;
  shift.shift = true;
  ctrl.ctrl = true;
  alt.alt = true;
  num.num_lock = true;
  const struct {
    const char* what;
    // Usages run in sequence, so an offset picks a neighbour: kF1 + 4 is F5 and kKp1 + 3 is keypad
    // 4.
    int usage;
    Modifiers mods;
    // A modifier can change the scan byte too: F1 is 0x3B alone, 0x54 with Shift and 0x5E with
    // Ctrl. Left becomes 0x73 with Ctrl but stays 0x4B with Shift. F11 jumps to 0x85 instead of
    // following F10 at 0x44.
    Expect expect;
  } cases[] = {
      {"Enter", hid::kEnter, none, {0x1C, 13}},       {"keypad Enter", hid::kKpEnter, none, {0x1C, 13}},
      {"Esc", hid::kEscape, none, {0x01, 27}},        {"Backspace", hid::kBackspace, none, {0x0E, 8}},
      {"Tab", hid::kTab, none, {0x0F, 9}},            {"Shift-Tab", hid::kTab, shift, {0x0F, 0}},
      {"F1", hid::kF1, none, {0x3B, 0}},              {"F5", hid::kF1 + 4, none, {0x3F, 0}},
      {"F10", hid::kF1 + 9, none, {0x44, 0}},         {"F11", hid::kF1 + 10, none, {0x85, 0}},
      {"F12", hid::kF12, none, {0x86, 0}},            {"Shift-F1", hid::kF1, shift, {0x54, 0}},
      {"Ctrl-F1", hid::kF1, ctrl, {0x5E, 0}},         {"Alt-F9", hid::kF1 + 8, alt, {0x70, 0}},
      {"Alt-F10", hid::kF1 + 9, alt, {0x71, 0}},      {"Home", hid::kHome, none, {0x47, 0}},
      {"Up", hid::kUp, none, {0x48, 0}},              {"PgUp", hid::kPageUp, none, {0x49, 0}},
      {"Left", hid::kLeft, none, {0x4B, 0}},          {"Right", hid::kRight, none, {0x4D, 0}},
      {"End", hid::kEnd, none, {0x4F, 0}},            {"Down", hid::kDown, none, {0x50, 0}},
      {"PgDn", hid::kPageDown, none, {0x51, 0}},      {"Insert", hid::kInsert, none, {0x52, 0}},
      {"Delete", hid::kDelete, none, {0x53, 0}},      {"Shift-Left", hid::kLeft, shift, {0x4B, 0}},
      {"Ctrl-Left", hid::kLeft, ctrl, {0x73, 0}},     {"keypad 4, no Num Lock", hid::kKp1 + 3, none, {0x4B, 0}},
      {"Alt-X", hid::kA + ('x' - 'a'), alt, {0x2D, 0}}, {"Alt-A", hid::kA, alt, {0x1E, 0}},
      {"Alt-1", hid::k1, alt, {0x78, 0}},             {"Alt-0", hid::k0, alt, {0x81, 0}},
      {"Ctrl-C", hid::kA + 2, ctrl, {0x2E, 3}},       {"Ctrl-Enter", hid::kEnter, ctrl, {0x1C, 10}},
      {"Alt-Space", hid::kSpace, alt, {0x39, 32}},
  };
  for (const auto& c : cases) {
    const auto code = TranslateKeyDown(c.usage, c.mods);
    // Stops the test here, because the lines below dereference the result.
    ASSERT_TRUE(code) << c.what;
    EXPECT_EQ(code->scan, c.expect.scan) << c.what;
    EXPECT_EQ(code->character, c.expect.character) << c.what;
  }
  // Alt-X is the program's exit key as one 16-bit code.
  EXPECT_EQ(TranslateKeyDown(hid::kA + ('x' - 'a'), alt)->Word(), 0x2D00);
  // Printable keys without Ctrl or Alt are left to the text they type.
  for (const int usage : {hid::kA, hid::k1, hid::kSpace, hid::kComma, hid::kKp1 + 3}) {
    // Keypad 4 types a digit only under Num Lock, so it alone gets that modifier; without it the
    // table above expects Left, 0x4B.
    EXPECT_FALSE(TranslateKeyDown(usage, usage == hid::kKp1 + 3 ? num : none)) << usage;
  }
}

// Shifted and plain characters of one key share its scan code: '1' and '!' both give 0x02.
TEST(KeyMap, TypedCharactersCarryTheScanCodeOfTheirKey) {
  const struct {
    char32_t c;
    Expect expect;
  } cases[] = {
      {U'a', {0x1E, 'a'}}, {U'A', {0x1E, 'A'}}, {U'z', {0x2C, 'z'}}, {U'Z', {0x2C, 'Z'}}, {U'1', {0x02, '1'}},
      {U'!', {0x02, '!'}}, {U'0', {0x0B, '0'}}, {U')', {0x0B, ')'}}, {U' ', {0x39, ' '}}, {U'-', {0x0C, '-'}},
      {U'_', {0x0C, '_'}}, {U',', {0x33, ','}}, {U'<', {0x33, '<'}}, {U'/', {0x35, '/'}}, {U'?', {0x35, '?'}},
      {U'~', {0x29, '~'}}, {U'|', {0x2B, '|'}}, {U'"', {0x28, '"'}},
  };
  for (const auto& c : cases) {
    const auto code = TranslateCharacter(c.c);
    ASSERT_TRUE(code) << static_cast<unsigned>(c.c);
    EXPECT_EQ(code->scan, c.expect.scan) << static_cast<char>(c.c);
    EXPECT_EQ(code->character, c.expect.character) << static_cast<char>(c.c);
  }
}

TEST(KeyMap, Latin1TextBecomesCodePage865) {
  // The code page 865 bytes of these letters, from the code page's own chart.
  const struct {
    char32_t c;
    std::uint8_t cp865;
    // Zero marks a character that has a code page byte but no key of its own here.
    std::uint8_t scan;
  } cases[] = {
      {U'æ', 0x91, 0x28}, {U'Æ', 0x92, 0x28}, {U'ø', 0x9B, 0x27}, {U'Ø', 0x9D, 0x27}, {U'å', 0x86, 0x1A},
      {U'Å', 0x8F, 0x1A}, {U'é', 0x82, 0},    {U'É', 0x90, 0},    {U'ü', 0x81, 0},    {U'ä', 0x84, 0},
      {U'Ö', 0x99, 0},    {U'ñ', 0xA4, 0},    {U'ß', 0xE1, 0},    {U'£', 0x9C, 0},    {U'¤', 0xAF, 0},
      {U'½', 0xAB, 0},    {U'¿', 0xA8, 0},    {U'°', 0xF8, 0},    {U'µ', 0xE6, 0},
  };
  for (const auto& c : cases) {
    const auto code = TranslateCharacter(c.c);
    ASSERT_TRUE(code) << static_cast<unsigned>(c.c);
    EXPECT_EQ(code->character, c.cp865) << static_cast<unsigned>(c.c);
    EXPECT_EQ(code->scan, c.scan) << static_cast<unsigned>(c.c);
  }
  // Latin-1 characters the code page lacks, and text beyond Latin-1.
  for (const char32_t c : {U'§', U'©', U'Ý', U'€', U'\t'}) EXPECT_FALSE(TranslateCharacter(c)) << static_cast<unsigned>(c);
}

// Each modifier has its own bit, so both Shift keys held together stay distinguishable.
TEST(KeyMap, ShiftFlagsFollowTheKeys) {
  EXPECT_EQ(ShiftFlagsOf(false, false, false, false), 0);
  EXPECT_EQ(ShiftFlagsOf(true, false, false, false), pc::kShiftLeft);
  EXPECT_EQ(ShiftFlagsOf(false, true, false, false), pc::kShiftRight);
  EXPECT_EQ(ShiftFlagsOf(true, true, true, true), pc::kShiftLeft | pc::kShiftRight | pc::kShiftCtrl | pc::kShiftAlt);
}

TEST(KeyMap, ScriptNamesGiveTheKeyAndTheShiftState) {
  const struct {
    const char* name;
    // Scan times 256 plus character: "a" is 0x1E and 0x61, giving 0x1E61. Case counts for a lone
    // letter, so "A" gives 0x1E41, but not for key names or after Alt.
    std::uint16_t word;
    // "Shift-a" and "A" give the same word, but only the first reports Shift as held.
    std::uint8_t flags;
  } cases[] = {
      {"a", 0x1E61, 0},           {"A", 0x1E41, 0},          {"Shift-a", 0x1E41, pc::kShiftLeft},
      {"F5", 0x3F00, 0},          {"f12", 0x8600, 0},        {"Enter", 0x1C0D, 0},
      {"Esc", 0x011B, 0},         {"Space", 0x3920, 0},      {"Backspace", 0x0E08, 0},
      {"Tab", 0x0F09, 0},         {"Left", 0x4B00, 0},       {"Shift-Left", 0x4B00, pc::kShiftLeft},
      {"Alt-X", 0x2D00, pc::kShiftAlt}, {"alt-x", 0x2D00, pc::kShiftAlt}, {"Alt-F9", 0x7000, pc::kShiftAlt},
      {"Alt-F10", 0x7100, pc::kShiftAlt}, {"Ctrl-Left", 0x7300, pc::kShiftCtrl}, {"PgDn", 0x5100, 0},
      {"Del", 0x5300, 0},         {"+", 0x0D2B, 0},
  };
  for (const auto& c : cases) {
    const auto key = KeyFromName(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(key->code.Word(), c.word) << c.name;
    EXPECT_EQ(key->shift_flags, c.flags) << c.name;
  }
  // A name must match completely: "Enterr" is not taken as Enter, a modifier needs a key after it,
  // and function keys run from F1 to F12.
  for (const char* bad : {"", "F0", "F13", "Alt-", "Hyper-a", "Enterr", "Alt-é"}) EXPECT_FALSE(KeyFromName(bad)) << bad;
}

}  // namespace
}  // namespace host
