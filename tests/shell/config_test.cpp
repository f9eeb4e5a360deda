/*
 * Checks how the settings file is read, applied and written back, and how the command line is
 * interpreted, on an emulated PC whose C: drive is a temporary host directory. The usual input is
 * the section list from Complete(), altered where a test needs it, turned into text by CfgText()
 * and handed to Run(), which starts a new machine and calls ReadCFG(). Results land in
 * program-wide variables such as ConfigError and CfgData, so Run() resets them and TearDown()
 * releases what hangs on the old machine. Tests of writing then call WriteConfig() and look for
 * the file on the host or through DOS.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "drivers/host/vq_drv.h"
#include "pc/dos_error.h"
#include "pc/process.h"
#include "playback/tm_server.h"
#include "shell/ehandler.h"
#include "shell/language.h"
#include "shell/read_cfg.h"
#include "shell/vq_cfg.h"
#include "shell_fixture.h"

namespace shell {
namespace {

using Section = std::pair<std::string, std::string>;

// Puts each header and each value on a line of its own, ended by CR LF: {"[PALETTE]", "palette3"}
// becomes "[PALETTE]\r\npalette3\r\n". An empty value still yields its line, so the headers after
// it keep their place.
std::string CfgText(const std::vector<Section>& sections) {
  std::string text;
  for (const auto& [header, value] : sections) text += header + "\r\n" + value + "\r\n";
  return text;
}

// A file that reads without error. Tests change entries by position (0 driver, 1 palette, 2
// language, 5 library), so a new section must not shift these. The values differ from the defaults
// where possible, which shows that they were really read.
std::vector<Section> Complete() {
  return {{"[MIDI DRIVER]", "none"},  {"[PALETTE]", "palette3"},   {"[LANGUAGE]", "dansk.txl"},
          {"[AUTOSHUFFLE]", "off,12"}, {"[SONG SHOW]", "dos"},       {"[SONG LIBRARY]", "C:\\SONGS"}};
}

// Binary mode keeps the CR LF pairs as they are on disk, so the result can be compared with
// CfgText() byte for byte.
std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ReadCFG on a program directory C:\SEQDECK holding english.txl and
// dansk.txl, with C:\SONGS as an existing library.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_.WriteTxl("SEQDECK/english.txl", shell_test::FullLanguage("English"));
    fixture_.WriteTxl("SEQDECK/dansk.txl", shell_test::FullLanguage("Dansk", "da "));
    std::filesystem::create_directories(fixture_.dir.path() / "SONGS");
  }
  // Needs the machine still alive, because the lists are released on its heap. Without a machine
  // there is nothing to undo, which also lets BadFilesKeepWhatWasRead call this before its first
  // Run().
  void TearDown() override {
    if (!fixture_.machine) return;
    DisposeLanguage();
    DisposeSelectList(LanguageList);
    DisposeSelectList(DriveList);
    drivers::VqDrvDetach();
    playback::TmServerDetach();
  }
  // With nullopt no settings file is written, which is the missing-file case. The state is reset
  // before the modules are attached and ReadCFG() runs last, since it needs the file, the machine
  // and both modules.
  void Run(const std::optional<std::string>& cfg) {
    if (cfg) fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", *cfg);
    pc::Machine& machine = fixture_.Build("SEQDECK");
    ResetProgramState();
    playback::TmServerAttach(machine);
    drivers::VqDrvAttach(machine, "C:\\SEQDECK");
    ReadCFG();
  }
  std::string CurrentDir() {
    std::string dir;
    // Drive 0 means the current drive in DOS numbering; 1 would be A:.
    fixture_.machine->dos().GetCurrentDir(0, dir);
    return dir;
  }

  shell_test::PcFixture fixture_;
};

TEST_F(ConfigTest, MissingFileGivesEveryDefault) {
  Run(std::nullopt);
  EXPECT_EQ(ConfigError, Config_Not_Found);
  EXPECT_EQ(CfgData.Driver, "none");
  EXPECT_EQ(CfgData.Palette, 1);
  EXPECT_EQ(CfgData.Language, "english.txl");
  EXPECT_TRUE(CfgData.AutoShuffle);
  // The time is kept in units of 4800 to the minute, so the default of 5 minutes is 24000.
  EXPECT_EQ(AutoShuffleTime, 5 * 4800);
  EXPECT_EQ(CfgData.FileShowType, s_STDM);
  EXPECT_EQ(CfgData.MusicDir, "C:\\");
  EXPECT_EQ(PathString, "C:\\");
  EXPECT_EQ(OurDir, "C:\\SEQDECK");
  EXPECT_EQ(TextOf(3), "t3");  // English is loaded
}

TEST_F(ConfigTest, SectionsInAnyOrderAreRead) {
  std::vector<Section> sections = Complete();
  // Reversing gives library, show, shuffle, language, palette, driver; swapping positions 1 and 4
  // then exchanges show and palette. The order is now neither the usual one nor its mirror image.
  std::reverse(sections.begin(), sections.end());
  std::swap(sections[1], sections[4]);
  Run(CfgText(sections));
  EXPECT_EQ(ConfigError, Ok);
  EXPECT_EQ(CfgData.Driver, "none");
  EXPECT_EQ(CfgData.Palette, 3);
  EXPECT_EQ(CfgData.Language, "dansk.txl");
  EXPECT_EQ(TextOf(3), "da t3");
  EXPECT_FALSE(CfgData.AutoShuffle);
  EXPECT_EQ(AutoShuffleTime, 12 * 4800);
  // The text carries a terminating zero as part of its length: "12" is three characters long here,
  // and a comparison with plain "12" would fail.
  EXPECT_EQ(AutoStringInfo, std::string("12") + '\0');
  EXPECT_EQ(CfgData.FileShowType, s_DOS);
  EXPECT_EQ(FileShowText, 381);
  // The path is kept in lower case although the file says C:\SONGS. Reading it also makes the
  // library the current directory, which DOS reports in upper case.
  EXPECT_EQ(CfgData.MusicDir, "c:\\songs");
  EXPECT_EQ(CurrentDir(), "C:\\SONGS");
  EXPECT_EQ(LanguageSelAdr->DosName, "dansk.txl");
}

// Each case gives the file and what must stand afterwards. A bad value costs only its own setting
// and leaves the default, while sections read before or after it still count.
TEST_F(ConfigTest, BadFilesKeepWhatWasRead) {
  struct Case {
    const char* what;
    std::vector<Section> sections;
    CFGError error;
    int palette;
    const char* language;
  } cases[] = {
      {"missing section",
       [] {
         auto s = Complete();
         // Drops [SONG LIBRARY], the last entry. The error is reported, yet the palette and
         // language already read stay in force.
         s.pop_back();
         return s;
       }(),
       Syntax_Error, 3, "dansk.txl"},
      {"doubled section",
       [] {
         auto s = Complete();
         // The second [PALETTE] is applied before the error is reported, so the palette ends as 5,
         // not 3.
         s.push_back({"[PALETTE]", "palette5"});
         return s;
       }(),
       Syntax_Error, 5, "dansk.txl"},
      // An unknown header stops the parse: the language after it is not read.
      {"lower-case header",
       {{"[MIDI DRIVER]", "none"}, {"[palette]", "palette3"}, {"[LANGUAGE]", "dansk.txl"}},
       Syntax_Error, 1, "english.txl"},
      {"palette9",
       [] {
         auto s = Complete();
         // A number out of range leaves the default palette 1. Unlike an unknown header it does
         // not stop the parse: the language in the next section is still read.
         s[1].second = "palette9";
         return s;
       }(),
       Syntax_Error, 1, "dansk.txl"},
      {"short palette value",
       [] {
         auto s = Complete();
         s[1].second = "pal3";
         return s;
       }(),
       Syntax_Error, 1, "dansk.txl"},
      {"upper-case value",
       [] {
         auto s = Complete();
         // Values are matched without regard to case, and the language name is stored in lower
         // case; headers, as the case above shows, must be written exactly.
         s[1].second = "PALETTE6";
         s[2].second = "DANSK.TXL";
         return s;
       }(),
       Ok, 6, "dansk.txl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case needs its own machine. TearDown() has to come first, as it releases lists and
    // detaches modules that still refer to the old one; the last machine is left to the regular
    // TearDown() call.
    TearDown();
    fixture_.machine.reset();
    Run(CfgText(c.sections));
    EXPECT_EQ(ConfigError, c.error);
    EXPECT_EQ(CfgData.Palette, c.palette);
    EXPECT_EQ(CfgData.Language, c.language);
  }
}

// Minutes from 1 to 20 are taken as given. A number outside, such as 0, 21 or 25, counts as 5
// without an error, whereas text that is no number gives Syntax_Error and leaves the switch as it
// was.
TEST_F(ConfigTest, AutoShuffleValues) {
  struct Case {
    const char* value;
    bool before;  // CfgData.AutoShuffle before the line is read
    CFGError error;
    bool after;
    int minutes;
  } cases[] = {
      {"on,5", false, Ok, true, 5},      {"on,20", false, Ok, true, 20},
      {"on,0", false, Ok, true, 5},      {"on,25", false, Ok, true, 5},
      {"on, 7", false, Ok, true, 7},     {"off,1", true, Ok, false, 1},
      {"off,21", true, Ok, false, 5},    {"on,abc", false, Syntax_Error, false, 5},
      {"off,x", true, Syntax_Error, true, 5}, {"later", true, Syntax_Error, true, 5},
      {"", false, Syntax_Error, false, 5},
  };
  Run(CfgText(Complete()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ConfigError = Ok;
    // For the "on" and "off" rows this is the opposite of what the word asks for, so an applied
    // value shows as a change and a refused one, like "off,x", as no change.
    CfgData.AutoShuffle = c.before;
    // Applies a single value without a file. AutoShuffleTime is not reset between rows, so the 5
    // minutes expected for "on,0" cannot be left over from "on,20" before it.
    ApplyConfigValue(SectionNumber("[AUTOSHUFFLE]"), c.value);
    EXPECT_EQ(ConfigError, c.error);
    EXPECT_EQ(CfgData.AutoShuffle, c.after);
    EXPECT_EQ(AutoShuffleTime, c.minutes * 4800);
    EXPECT_EQ(AutoStringInfo, std::to_string(c.minutes) + '\0');
  }
}

TEST_F(ConfigTest, EmptyDriverMeansNone) {
  std::vector<Section> sections = Complete();
  sections[0].second = "";
  Run(CfgText(sections));
  EXPECT_EQ(ConfigError, Ok);
  EXPECT_EQ(CfgData.Driver, "none");
}

TEST_F(ConfigTest, MissingDriverAndLanguageAreReportedInOrder) {
  std::vector<Section> sections = Complete();
  // Neither name exists in the program directory, so both lookups fail in one run and ConfigError
  // can hold only one of the results.
  sections[0].second = "midi_xyz";
  sections[2].second = "klingon.txl";
  Run(CfgText(sections));
  // The language is loaded before the driver, so its error wins.
  EXPECT_EQ(ConfigError, Language_Not_Found);
  EXPECT_EQ(CfgData.Language, "english.txl");
  EXPECT_EQ(TextOf(3), "t3");
  EXPECT_EQ(CfgData.Driver, "none");
}

TEST_F(ConfigTest, VanishedLibraryIsReplacedByTheCurrentDirectoryAndWrittenBack) {
  std::vector<Section> sections = Complete();
  // SetUp() creates only SONGS, so this directory does not exist. That is no error: the program
  // directory, current at that moment, takes its place.
  sections[5].second = "C:\\GONE";
  Run(CfgText(sections));
  EXPECT_EQ(ConfigError, Ok);
  EXPECT_EQ(CfgData.MusicDir, "C:\\SEQDECK");
  EXPECT_EQ(PathString, "C:\\SEQDECK");
  WriteConfig();
  // The replacement is written in lower case although MusicDir held it in upper case. The other
  // five sections come back unchanged and in the same order.
  EXPECT_EQ(ReadHostFile(fixture_.dir.path() / "SEQDECK" / "SEQDECK.CFG"),
            CfgText({{"[MIDI DRIVER]", "none"},
                     {"[PALETTE]", "palette3"},
                     {"[LANGUAGE]", "dansk.txl"},
                     {"[AUTOSHUFFLE]", "off,12"},
                     {"[SONG SHOW]", "dos"},
                     {"[SONG LIBRARY]", "c:\\seqdeck"}}));
}

TEST_F(ConfigTest, UnwritableTargetChangesNothingAndSaysNothing) {
  // A: is a floppy drive without a disk: creating the file fails.
  const auto floppy = fixture_.dir.path() / "no-disk";
  // Entry 0 is drive A:. The host directory behind it is not created, and WriteConfig() must not
  // create it either.
  fixture_.config.drives[0] = floppy.string();
  Run(CfgText(Complete()));
  // Set only after Run(), so that reading works from C: and just the writing goes to the floppy.
  OurDir = "A:";
  const std::string before = fixture_.output;
  WriteConfig();
  EXPECT_FALSE(std::filesystem::exists(floppy));
  EXPECT_EQ(fixture_.output, before);
}

TEST_F(ConfigTest, ReadOnlyFileStaysAsItIs) {
  Run(CfgText(Complete()));
  const auto path = fixture_.dir.path() / "SEQDECK" / "SEQDECK.CFG";
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  pc::SearchRec entry;
  // Asks the emulated DOS whether it sees the file as read-only; without that attribute the write
  // below would succeed and the test would prove nothing.
  ASSERT_EQ(fixture_.machine->dos().FindFirst("C:\\SEQDECK\\SEQDECK.CFG", pc::kAttrAny, entry), pc::kDosOk);
  if (!(entry.attributes & pc::kAttrReadOnly)) GTEST_SKIP() << "running as root: host permissions do not make files read-only";
  // A value unlike the file's palette3, so that a write would show in the comparison.
  CfgData.Palette = 7;
  WriteConfig();
  EXPECT_EQ(ReadHostFile(path), CfgText(Complete()));
}

// Repeats the steps of Run(), which always starts in SEQDECK. The root has no settings file, so
// the default english.txl must lie there too.
TEST_F(ConfigTest, RootStartDirectory) {
  fixture_.WriteTxl("english.txl", shell_test::FullLanguage());
  pc::Machine& machine = fixture_.Build("");
  ResetProgramState();
  playback::TmServerAttach(machine);
  drivers::VqDrvAttach(machine, "C:");
  ReadCFG();
  // No trailing backslash, so that adding "\SEQDECK.CFG" gives C:\SEQDECK.CFG for the root just as
  // for a subdirectory.
  EXPECT_EQ(OurDir, "C:");
  WriteConfig();
  pc::SearchRec found;
  EXPECT_EQ(machine.dos().FindFirst("C:\\SEQDECK.CFG", pc::kAttrAny, found), pc::kDosOk);
}

// The first parameter decides, its first character is ignored ("xd2" works like "/d2"), and case
// does not matter. After d comes a digit from 0 to 5 giving 400 + 100 * digit, so /d3 means 700;
// text after the digit is ignored.
TEST_F(ConfigTest, CommandLine) {
  struct Case {
    std::vector<std::string> parameters;
    CFGError error;
    int max_speed;
    int exit_code;  // -1: CheckParameter returns
    bool echo_line;
  } cases[] = {
      {{}, Ok, 500, -1, false},
      {{"/I"}, SMF_Install, 500, -1, false},
      {{"/Install"}, SMF_Install, 500, -1, false},
      {{"/C"}, Configure, 500, -1, false},
      {{"/CONFIGURE"}, Configure, 500, -1, false},
      {{"/d0"}, Ok, 400, -1, false},
      {{"/D1"}, Ok, 500, -1, false},
      {{"/d5"}, Ok, 900, -1, false},
      {{"xd2"}, Ok, 600, -1, false},
      {{"/d3extra"}, Ok, 700, -1, false},
      {{"/c", "/i"}, Configure, 500, -1, false},
      {{"/d6"}, Ok, 500, 3, true},
      {{"/d"}, Ok, 500, 3, true},
      {{"/?"}, Ok, 500, 3, false},
      {{"/Other"}, Ok, 500, 3, true},
  };
  Run(CfgText(Complete()));
  ASSERT_EQ(ConfigError, Ok);
  for (const auto& c : cases) {
    const std::string label = c.parameters.empty() ? "(none)" : c.parameters[0];
    SCOPED_TRACE(label);
    ConfigError = Ok;
    // Each row starts from 500, so a speed set by the row before cannot pass for this row's
    // result.
    MaxSpeed = 500;
    fixture_.output.clear();
    fixture_.machine->process().SetCommandLine("C:\\SEQDECK\\SEQDECK.EXE", c.parameters);
    int exit_code = -1;
    try {
      // Ending the program arrives here as an exception carrying the exit code; a normal return
      // leaves -1.
      CheckParameter();
    } catch (const pc::ProgramExit& exit) {
      exit_code = exit.exit_code;
    }
    EXPECT_EQ(exit_code, c.exit_code);
    EXPECT_EQ(ConfigError, c.error);
    EXPECT_EQ(MaxSpeed, c.max_speed);
    if (c.exit_code == 3) {
      // The texts come in Danish, as Complete() loaded dansk.txl. Number 391 stands between 343
      // and 344, so the lines do not follow the numbering throughout.
      std::string usage = "\nda usage 339\n\nda usage 340\n\nda usage 341\nda usage 342\nda usage 343\nda usage 391\nda usage 344\n\n";
      // The parameter is echoed in lower case: /Other is reported as "/other".
      std::string lowered = label;
      for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (c.echo_line) usage += "da Unknown parameter \"" + lowered + "\".\n";
      EXPECT_EQ(fixture_.output, usage);
    } else {
      EXPECT_EQ(fixture_.output, "");
    }
  }
}

TEST_F(ConfigTest, DriveAndPaletteLists) {
  // Nothing here creates the floppy directory, yet A: is listed; B: is given no directory and does
  // not appear.
  fixture_.config.drives[0] = (fixture_.dir.path() / "floppy").string();
  fixture_.config.drives[3] = (fixture_.dir.path() / "SONGS").string();
  Run(CfgText(Complete()));
  std::vector<std::string> drives;
  ASSERT_NE(DriveList, nullptr);
  EXPECT_EQ(DriveList->PType, PTYPE_SPLIT);
  // The list opens with a PTYPE_SPLIT entry that is no drive, so the walk starts behind it.
  for (Select_List* e = DriveList->Next; e; e = e->Next) {
    EXPECT_EQ(e->PType, PTYPE_DRIVE);
    drives.push_back(e->LongNameText() + "|" + e->DosName);
  }
  EXPECT_EQ(drives, (std::vector<std::string>{"[ A: ]|A:", "[ C: ]|C:", "[ D: ]|D:"}));
  EXPECT_EQ(Num_Drives, 3);
  EXPECT_EQ(NumberOfDiskDrives, 0);

  // This list has no leading entry: the walk starts at the returned pointer and finds eight
  // palettes, texts 316 to 323.
  Select_List* palettes = MakePaletteList(nullptr);
  std::vector<std::string> names;
  for (Select_List* e = palettes; e; e = e->Next) names.push_back(e->LongNameText());
  EXPECT_EQ(names, (std::vector<std::string>{"da t316", "da t317", "da t318", "da t319", "da t320", "da t321",
                                             "da t322", "da t323"}));
  // TearDown() does not know this list, so it is released here while the machine still exists.
  DisposeSelectList(palettes);
}

}  // namespace
}  // namespace shell
