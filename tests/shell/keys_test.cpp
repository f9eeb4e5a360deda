#include <gtest/gtest.h>

#include "gui/mouse.h"
#include "shell/check_key.h"
#include "shell/ehandler.h"
#include "shell/language.h"
#include "shell/vq_cfg.h"
#include "shell_fixture.h"

namespace shell {
namespace {

TEST(Keys, CodesFromScanAndCharacter) {
  struct Case {
    std::uint8_t scan, character;
    std::uint16_t code;
  } cases[] = {
      {0x3B, 0, 0x3B00},    // F1
      {0x4B, 0, 0x4B00},    // Left
      {0x2D, 0, 0x2D00},    // Alt-X
      {0x1E, 'a', 'a'},     // a
      {0x1C, 13, 13},       // Enter
      {0x12, 0x82, 0xE9},   // é from the DOS keyboard
      {0x27, 0x9B, 0xF8},   // ø
      {0x1A, 0x86, 0xE5},   // å
      {0x00, 0xB3, 0xA6},   // a box-drawing line becomes a broken bar
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCodeOf(c.scan, c.character), c.code) << int(c.scan) << " " << int(c.character);
}

TEST(Keys, OneKeyPerCallAndAltXAtAnyTime) {
  shell_test::PcFixture fixture;
  pc::Machine& machine = fixture.Build();
  ResetProgramState();
  EXPECT_FALSE(CheckKey());
  machine.bios().PushKey({0x1E, 'a'});
  machine.bios().PushKey({0x2D, 0});
  gui::C_AutoShuffleTime = 100;
  gui::Busy = true;
  EXPECT_TRUE(CheckKey());
  EXPECT_EQ(gui::C_AutoShuffleTime, 100u);  // ignored while busy
  EXPECT_FALSE(EndSMF);
  EXPECT_TRUE(CheckKey());
  EXPECT_TRUE(EndSMF);  // Alt-X works even while busy
  gui::Busy = false;
  machine.bios().PushKey({0x1E, 'a'});
  EXPECT_TRUE(CheckKey());
  EXPECT_EQ(gui::C_AutoShuffleTime, 0u);
  EXPECT_FALSE(machine.bios().KeyWaiting());
}

TEST(Keys, LanguageTextsConvertToTheConsoleCodePage) {
  shell_test::PcFixture fixture;
  shell_test::TxlContent content;
  content.texts = {{0, "R\xE6kkef\xF8lge p\xE5 \xC6\xD8\xC5 \xE9"}, {1, "\xA7 \xF7"}};
  fixture.WriteTxl("english.txl", content);
  fixture.Build();
  ResetProgramState();
  OurDir = "C:";
  ASSERT_EQ(ReadLanguage("english.txl"), Ok);
  EXPECT_EQ(Convert_ANSI_ASCII(0), "R\x91kkef\x9Blge p\x86 \x92\x9D\x8F \x82");
  // A character the keyboard table has no console code for is shown as "?";
  // the first match in the table wins (F7 is reached only from F6h).
  EXPECT_EQ(Convert_ANSI_ASCII(1), "? \xF6");
  EXPECT_EQ(Convert_ANSI_ASCII(7), "");
  DisposeLanguage();
}

// A name typed into a field goes to disk in the code page it was typed in:
// every character the keyboard delivers comes back as itself.
TEST(Keys, FieldTextsBecomeTheDosNamesTyped) {
  struct Case {
    const char* typed;  // as the keyboard delivers it (code page 865)
    const char* dos;
  } cases[] = {
      {"SONG.MID", "SONG.MID"},
      {"\x91" "BLE.MID", "\x91" "BLE.MID"},       // ae
      {"\x9B\x86\x82", "\x9B\x86\x82"},  // o-slash, a-ring, e-acute
  };
  for (const Case& c : cases) {
    std::string field;
    for (const char ch : std::string(c.typed)) field += static_cast<char>(AsciiToAnsi(static_cast<std::uint8_t>(ch)));
    EXPECT_EQ(DosNameOf(field), c.dos) << c.typed;
  }
  // Latin-1 without a code page counterpart (the section sign) cannot be a
  // wildcard in a name.
  EXPECT_EQ(DosNameOf("A\xA7" "B"), "A_B");
  EXPECT_EQ(AnsiToAscii(0xA7, '?'), '?');
}

}  // namespace
}  // namespace shell
