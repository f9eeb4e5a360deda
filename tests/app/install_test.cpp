/*
 * Drives the installer from its entry view through the copy to the configuration requester, using
 * a small distribution in C:\DIST. Begin opens the requester, fills in source and target and runs
 * the installation, which returns only when it has finished, been refused or been broken off. The
 * tests then read InstallError, the requester in front and the files on the host. Success also
 * moves the program's own directory and song library to the target. Jobs queued before Begin are
 * run by the pump of the copy.
 */
#include "app/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>

#include "app/copy_file.h"
#include "app/install_launcher.h"
#include "app/config_req.h"
#include "app/main_desktop.h"
#include "gui/keyboard.h"
#include "app_fixture.h"
#include "gui/per_bar.h"
#include "support/file_size_limit.h"

namespace app {
namespace {

using app_test::ReadHostFile;
namespace fs = std::filesystem;

// An even number of seconds, because DOS file times go in steps of two and an odd one would come
// back changed.
constexpr std::time_t kSourceTime = 981173106;  // 2001-02-03 04:05:06 UTC

// A distribution directory laid out as the build makes it, with small
// files of distinct contents and one fixed modification time.
class Installer : public app_test::AppScreenTest {
 public:
  void SetUp() override {
    AppScreenTest::SetUp();
    ResetInstallState();
    MakeDistribution("DIST");
  }
  // The dialog hooks are taken out as well, or a later test's finished installation would open the
  // configuration requester too.
  void TearDown() override {
    ResetConfigReqState();
    SetDialogHooks({});
    ResetInstallState();
    AppScreenTest::TearDown();
  }

  // Each file holds its own name, so a file copied to the wrong place shows in its contents. The
  // songs lie flat beside the program here and move into songs000 only when installed.
  void MakeDistribution(const std::string& dir) {
    for (std::string_view name : GeneralFiles) WriteFile(dir + "/" + std::string(name), "file " + std::string(name));
    for (std::string_view name : DemoFiles) WriteFile(dir + "/" + std::string(name), "song " + std::string(name));
    // Carries an old Path and Exec for the installer to replace. It is written after the loops so
    // that this text is the one that stays.
    WriteFile(dir + "/seqdeck.desktop", "[Desktop Entry]\nName=SEQDECK\nPath=/old\nExec=/old/seqdeck %f\nTerminal=false\n");
    for (const char* language : {"english.txl", "dansk.txl"}) {
      fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / language, C() / dir / language);
    }
    // Only the program gets the execute bit, so a test can tell a copied permission from one given
    // to every file.
    fs::permissions(C() / dir / "seqdeck", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // Comes last, since writing a file sets its time anew.
    for (const auto& entry : fs::directory_iterator(C() / dir)) Stamp(entry.path());
  }
  static void Stamp(const fs::path& path) {
    utimbuf times{kSourceTime, kSourceTime};
    utime(path.c_str(), &times);
  }

  // Every file of the run with where it was meant to land.
  std::vector<std::pair<fs::path, fs::path>> Copies(const fs::path& from, const fs::path& to) {
    // The language files are named here because GeneralFiles does not hold them: the installer
    // collects them from the source directory into LanFiles.
    std::vector<std::pair<fs::path, fs::path>> out;
    for (std::string_view name : GeneralFiles) out.emplace_back(from / name, to / name);
    for (const char* name : {"english.txl", "dansk.txl"}) out.emplace_back(from / name, to / name);
    for (std::string_view name : DemoFiles) out.emplace_back(from / name, to / "songs000" / name);
    return out;
  }

  // Every message over the install requester closed.
  void CloseAll() {
    while (gui::DeskTop.FirstRequester && gui::DeskTop.FirstRequester->OK_Reply != &BeginGad) gui::CloseRequester();
  }
  // The requester is opened first because opening presets both fields, and its window is needed to
  // redraw them. A failed ASSERT leaves only this helper, so the caller goes on.
  void Begin(const std::string& from, const std::string& to) {
    OpenInstallReq();
    ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
    std::snprintf(InstallFromInfo.Buffer.data(), InstallFromInfo.Buffer.size(), "%s", from.c_str());
    std::snprintf(InstallToInfo.Buffer.data(), InstallToInfo.Buffer.size(), "%s", to.c_str());
    // As typed: the fields show their new texts.
    gui::WindowType* w = gui::DeskTop.FirstRequester->Window;
    gui::PrintGadget(w->UpperLeftX, w->UpperLeftY, &InstallFromString, w);
    gui::PrintGadget(w->UpperLeftX, w->UpperLeftY, &InstallToString, w);
    // Copies everything before it returns, pumping the queued jobs between blocks.
    BeginInstall();
  }
};

TEST_F(Installer, OpeningPresetsTheSourceAndTheUsersDataDirectory) {
  machine_->requests().install_dir = (C() / "home" / ".local" / "share" / "seqdeck").string();
  // Everything but the last level exists, so the preset has to turn real host directories into DOS
  // names.
  fs::create_directories(C() / "home" / ".local" / "share");
  shell::OurDir = "C:\\DIST";
  OpenInstallReq();
  EXPECT_STREQ(InstallFromInfo.Buffer.data(), "c:\\dist");
  // ".local" has no DOS name of its own: its alias stands in the path.
  const std::string preset = InstallToInfo.Buffer.data();
  // Only the start of the alias is checked; the characters after the tilde are left open.
  EXPECT_EQ(preset.rfind("c:\\home\\loca~", 0), 0u) << preset;
  // 14 is the length of \share\seqdeck.
  EXPECT_EQ(preset.substr(preset.size() - 14), "\\share\\seqdeck") << preset;
  int error = 0;
  // Cuts off the 8 characters of \seqdeck, which does not exist yet, and checks that the rest
  // leads back to the same host directory.
  EXPECT_EQ(dos().HostPath(preset.substr(0, preset.size() - 8), error),
            fs::canonical(C() / "home" / ".local" / "share").string());
  gui::CloseRequester();

  // A data directory not made yet: the part that is missing as typed.
  ResetInstallState();
  machine_->requests().install_dir = (C() / "home" / "newdata" / "seqdeck").string();
  OpenInstallReq();
  EXPECT_STREQ(InstallToInfo.Buffer.data(), "c:\\home\\newdata\\seqdeck");
  gui::CloseRequester();

  // What the user typed stays for the next opening.
  std::snprintf(InstallToInfo.Buffer.data(), InstallToInfo.Buffer.size(), "d:\\elsewhere");
  OpenInstallReq();
  EXPECT_STREQ(InstallToInfo.Buffer.data(), "d:\\elsewhere");
  gui::CloseRequester();

  // Without the reset the typed d:\elsewhere would stay, and the fallback for an empty data
  // directory would not be seen.
  ResetInstallState();
  machine_->requests().install_dir.clear();
  OpenInstallReq();
  EXPECT_STREQ(InstallToInfo.Buffer.data(), "c:\\seqdeck");
}

TEST_F(Installer, InstallsEveryFileWithItsDateTheLauncherAndTheNewProgramDirectory) {
  // Three kinds of entry: a driver the distribution holds, one without a file there, and the entry
  // for no driver. After the run the second must be gone, while "none" stays although no file
  // belongs to it.
  shell::CreateSortedList(drivers::DriverList);
  shell::Insert_Sorted(drivers::DriverList, "FM Synth", "midi_fmx");
  shell::Insert_Sorted(drivers::DriverList, "Elsewhere", "midi_zzz");
  shell::Insert_Sorted(drivers::DriverList, "[None]", "none");
  // With these hooks the finished installation goes on to the configuration requester.
  SetDialogHooks({.init_config_radio = &InitConfigRadio, .config_req = &ConfigReq});
  Begin("c:\\dist", "c:\\target");
  ASSERT_EQ(InstallError, Install_OK);
  // The configuration requester takes the install requester's place.
  ASSERT_NE(Front(), nullptr);
  EXPECT_EQ(Front()->OK_Reply, &CR_Save_Gad);
  // Nothing lies beneath it, so the install requester was closed and not just covered.
  EXPECT_EQ(Front()->Prev, nullptr);
  for (const auto& [from, to] : Copies(C() / "DIST", C() / "target")) {
    ASSERT_TRUE(fs::exists(to)) << to;
    // The launcher is rewritten for its new place, so its text differs from the source. Its date
    // must still match.
    if (to.filename() != "seqdeck.desktop") {
      EXPECT_EQ(ReadHostFile(to), ReadHostFile(from)) << to;
    }
    struct stat a{};
    struct stat b{};
    ASSERT_EQ(stat(from.c_str(), &a), 0);
    ASSERT_EQ(stat(to.c_str(), &b), 0);
    // Two-second steps: the source's time is even, so it survives exactly.
    EXPECT_EQ(b.st_mtime, a.st_mtime) << to;
  }
  EXPECT_TRUE((fs::status(C() / "target" / "seqdeck").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_TRUE((fs::status(C() / "target" / "midi_fmx.drv").permissions() & fs::perms::owner_exec) == fs::perms::none);
  // The launcher holds the resolved host path, so links in the path of the test directory must be
  // resolved here too.
  const std::string host_target = fs::canonical(C() / "target").string();
  EXPECT_EQ(ReadHostFile(C() / "target" / "seqdeck.desktop"),
            "[Desktop Entry]\nName=SEQDECK\nPath=" + host_target + "\nExec=" + host_target +
                "/seqdeck %f\nTerminal=false\n");
  // Both count bytes, not files.
  EXPECT_EQ(FilesCopied, FilesAvail);

  EXPECT_EQ(shell::OurDir, "C:\\TARGET");
  EXPECT_EQ(shell::PathString, "C:\\TARGET\\SONGS000");
  EXPECT_EQ(Current(), "C:\\TARGET\\SONGS000");
  // The language list is the new directory's, the loaded language chosen.
  ASSERT_NE(shell::LanguageList, nullptr);
  EXPECT_EQ(shell::CountEntries(shell::LanguageList), 2);
  ASSERT_NE(shell::LanguageSelAdr, nullptr);
  EXPECT_EQ(shell::LanguageSelAdr->DosName, "english.txl");
  // The driver list keeps the drivers the program directory holds.
  std::vector<std::string> drivers_listed;
  // Starts behind the list's head and stops at the closing entry, whose Sentinel is not zero.
  for (const shell::Select_List* e = drivers::DriverList->Next; e && e->Sentinel == 0; e = e->Next)
    drivers_listed.push_back(e->DosName);
  EXPECT_EQ(drivers_listed, (std::vector<std::string>{"midi_fmx", "none"}));
  EXPECT_EQ(drivers::DriverNum, 2);
  // Save in the configuration requester writes the target's settings.
  SaveConfig();
  EXPECT_EQ(Front(), nullptr);
  const std::string cfg = ReadHostFile(C() / "target" / "seqdeck.cfg");
  EXPECT_NE(cfg.find("[SONG LIBRARY]\r\nc:\\target\\songs000\r\n"), std::string::npos) << cfg;
  // Saving must reach the target only: the source's settings still hold the text from
  // MakeDistribution.
  EXPECT_FALSE(ReadHostFile(C() / "DIST" / "seqdeck.cfg") != "file seqdeck.cfg");
}

TEST_F(Installer, ByMouseAndKeysATypedTargetIsInstalledInto) {
  shell::OurDir = "C:\\DIST";
  OpenInstallReq();
  // Into the target field, its text away, a new one typed.
  ClickInner(30 + 200, 159 + 7);
  // The click sets the cursor somewhere in the text. Backspace clears what lies left of it, End
  // goes behind the remainder, and a second round clears that. Surplus backspaces in an empty
  // field do nothing.
  for (int k = 0; k < 12; ++k) gui::RouteKey(0x0E, 8, 8);
  gui::RouteKey(0x4F, 0, 0x4F00);
  for (int k = 0; k < 12; ++k) gui::RouteKey(0x0E, 8, 8);
  for (char c : std::string("c:\\typed")) gui::RouteKey(0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c));
  EXPECT_STREQ(InstallToInfo.Buffer.data(), "c:\\typed");
  ClickInner(273 + 60, 199 + 10);  // Install
  EXPECT_EQ(InstallError, Install_OK);
  EXPECT_EQ(ReadHostFile(C() / "typed" / "songs000" / "demo0001.mid"), "song demo0001.mid");
  EXPECT_EQ(shell::OurDir, "C:\\TYPED");
}

TEST_F(Installer, ASourceEqualToTheTargetIsRefusedAndLeavesEveryFileAsItWas) {
  // A link to the source has a different path, so comparing the two texts would not reveal that
  // both are the same directory.
  fs::create_directory_symlink(C() / "DIST", C() / "alias");
  std::map<fs::path, std::string> before;
  for (const auto& entry : fs::directory_iterator(C() / "DIST")) before[entry.path()] = ReadHostFile(entry.path());
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"c:\\dist", "c:\\dist"},
      {"c:\\dist", "C:\\DIST\\"},
      {"c:\\dist", "c:\\prog\\..\\dist"},
      {"c:\\dist", "c:\\alias"},
      {"c:\\dist\\", "..\\dist"},  // relative to the start directory C:\PROG
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    Looked().clear();
    Begin(c.from, c.to);
    EXPECT_EQ(InstallError, Couldnt_Make_SubDir);
    ASSERT_TRUE(MessageInFront());
    EXPECT_TRUE(Showed({271, 272}));
    EXPECT_EQ(Front()->OK_Reply, &Gad_OK);
    // The gadget linked behind the target field tells the views apart: ReturnGad in the entry
    // view, BreakGad in the installing view.
    EXPECT_EQ(InstallToString.NextGadget, &ReturnGad);  // still the entry view
    while (gui::DeskTop.FirstRequester) gui::CloseRequester();
    // The last case is relative, so each round has to begin in the same directory.
    ASSERT_EQ(dos().ChangeDir("C:\\PROG"), pc::kDosOk);
  }
  for (const auto& [path, content] : before) EXPECT_EQ(ReadHostFile(path), content) << path;
  // The refusal comes before anything is made in the target.
  EXPECT_FALSE(fs::exists(C() / "DIST" / "songs000"));
}

TEST_F(Installer, TargetsAreMadeOnlyAtTheirLastLevel) {
  // A library already there must be filled up without losing the user's own song, which is read
  // again at the end.
  fs::create_directories(C() / "EXISTING" / "SONGS000");
  WriteFile("EXISTING/SONGS000/mine.mid", "my own song");
  WriteFile("AFILE", "not a directory");
  // The target's parent has to exist: c:\new is made, while c:\missing\deeper is refused and
  // leaves no c:\missing behind.
  const struct {
    const char* to;
    InstallErrorType expected;
    const char* lands_in;  // empty when refused
  } cases[] = {
      {"c:\\existing", Install_OK, "C:\\EXISTING"},
      {"c:\\new", Install_OK, "C:\\NEW"},
      {"c:\\trail\\", Install_OK, "C:\\TRAIL"},
      {"rel", Install_OK, "C:\\PROG\\REL"},  // relative to the start directory, not to the source
      {"c:\\missing\\deeper", Couldnt_Make_SubDir, ""},
      {"c:\\afile", Couldnt_Make_SubDir, ""},
      {"b:\\x", Couldnt_Make_SubDir, ""},
      {"c:\\bad*name", Couldnt_Make_SubDir, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    // Takes away the previous round's directories and error, so each target is judged by itself.
    ResetInstallState();
    Looked().clear();
    ASSERT_EQ(dos().ChangeDir("C:\\PROG"), pc::kDosOk);
    Begin("c:\\dist", c.to);
    EXPECT_EQ(InstallError, c.expected);
    if (*c.lands_in) {
      EXPECT_EQ(ReadDos(std::string(c.lands_in) + "\\SONGS000\\DEMO0013.MID"), "song demo0013.mid");
      EXPECT_EQ(ReadDos(std::string(c.lands_in) + "\\SEQDECK"), "file seqdeck");
      EXPECT_EQ(shell::OurDir, c.lands_in);
    } else {
      ASSERT_TRUE(MessageInFront());
      EXPECT_TRUE(Showed({271, 272}));
    }
    while (gui::DeskTop.FirstRequester) gui::CloseRequester();
  }
  EXPECT_EQ(ReadHostFile(C() / "EXISTING" / "SONGS000" / "mine.mid"), "my own song");
  EXPECT_FALSE(fs::exists(C() / "missing"));
  EXPECT_EQ(ReadHostFile(C() / "AFILE"), "not a directory");
}

TEST_F(Installer, SourcesThatCannotBeEnteredAreNotFound) {
  for (const char* from : {"b:", "B:\\DIST", "c:\\nowhere", "a:\\"}) {
    SCOPED_TRACE(from);
    Looked().clear();
    // This target could not be made either, yet the error names the source, which proves the order
    // of the two checks.
    Begin(from, "c:\\missing\\target");  // the source is looked at first
    EXPECT_EQ(InstallError, From_Dir_Not_Found);
    ASSERT_TRUE(MessageInFront());
    EXPECT_TRUE(Showed({273, 274, 275}));
    while (gui::DeskTop.FirstRequester) gui::CloseRequester();
  }
  EXPECT_FALSE(fs::exists(C() / "target"));
}

TEST_F(Installer, AMissingProgramFileOrTooLittleRoomEndsTheProgramFromItsMessage) {
  // A single absent file is enough. The installer looks for all of them before it copies the
  // first, so the target stays without a program.
  fs::remove(C() / "DIST" / "midi_lkc.drv");
  Begin("c:\\dist", "c:\\target");
  EXPECT_EQ(InstallError, Install_Read_Error);
  ASSERT_TRUE(MessageInFront());
  EXPECT_TRUE(Showed({276, 277}));
  // The message offers only the exit, with no cancel, and its job ends the program.
  EXPECT_EQ(Front()->OK_Reply, &NotFoundGadExit);
  EXPECT_EQ(Front()->Can_Reply, nullptr);
  EXPECT_EQ(NotFoundGadExit.UserData, &EndPrg);
  EXPECT_EQ(InstallToString.NextGadget, &BreakGad);  // the installing view stays
  // A press where the covered fields lie gives no field the keyboard.
  CloseAll();
  // The entry view's fields are no longer part of the installing view, so a click at their old
  // place must not start any text input.
  ClickInner(30 + 100, 159 + 7);
  EXPECT_EQ(gui::DeskTop.InputChannel, nullptr);
  EXPECT_FALSE(fs::exists(C() / "target" / "seqdeck"));  // nothing was copied
}

TEST_F(Installer, MoreLanguageFilesThanTheOldListHeldAreAllCopied) {
  for (int k = 0; k < 25; ++k) WriteFile("DIST/lang" + std::to_string(k) + ".txl", "language " + std::to_string(k));
  // A directory with the ending of a language file must be neither counted nor copied.
  fs::create_directories(C() / "DIST" / "folder.txl");
  Begin("c:\\dist", "c:\\target");
  ASSERT_EQ(InstallError, Install_OK);
  // The 25 made here and the two of the distribution.
  EXPECT_EQ(LanFiles.size(), 27u);
  for (int k = 0; k < 25; ++k) {
    EXPECT_EQ(ReadHostFile(C() / "target" / ("lang" + std::to_string(k) + ".txl")), "language " + std::to_string(k));
  }
  EXPECT_FALSE(fs::exists(C() / "target" / "folder.txl"));
}

TEST_F(Installer, ARunOfMoreThanSevenMegabytesFillsTheBarToItsEnd) {
  // Sparse: 20 MB without writing them.
  fs::resize_file(C() / "DIST" / "demo0007.mid", 20u << 20);
  Begin("c:\\dist", "c:\\target");
  ASSERT_EQ(InstallError, Install_OK);
  // More than the 20971520 bytes of the one song, because the other files are counted too.
  EXPECT_GT(FilesAvail, std::int64_t{20} << 20);
  EXPECT_EQ(FilesCopied, FilesAvail);
  // 300 is the full width of the bar. Multiplied by this many bytes it goes beyond 32 bits, so a
  // width worked out that way in 32 bits would miss the end.
  EXPECT_EQ(gui::LastPerBarWidth, 300);
  EXPECT_EQ(fs::file_size(C() / "target" / "songs000" / "demo0007.mid"), 20u << 20);
}

TEST_F(Installer, ABreakEndsTheProgramAfterOneBlockAndDeletesTheFileBeingCopied) {
  // Longer than one block, so the break finds the file unfinished.
  fs::resize_file(C() / "DIST" / "seqdeck", 5000);
  // Queued as a click on the break button is: run by the copy's own pump.
  gui::PutSys(&BreakInstallation, &BreakGad, gui::DAT_UNDEF);
  Begin("c:\\dist", "c:\\target");
  EXPECT_EQ(InstallError, Break_Install);
  EXPECT_TRUE(shell::EndSMF);
  // The block already written stays in the count even though its file is deleted.
  EXPECT_EQ(FilesCopied, static_cast<std::int64_t>(kCopyBlockBytes));
  EXPECT_FALSE(fs::exists(C() / "target" / "seqdeck"));
  EXPECT_EQ(fs::file_size(C() / "DIST" / "seqdeck"), 5000u);
}

// The two views as the user sees them: the entry view, and the installing
// view in the middle of the run, taken by a job the copy's pump runs.
std::vector<std::uint8_t> mid_copy;
int pumps = 0;
Installer* running = nullptr;
// Runs once per pump and queues itself again until the 54th run, which takes the picture and lets
// the job end.
void ShootMidCopy() {
  if (++pumps == 54) mid_copy = running->ScreenRgb();
  if (pumps < 54) gui::PutSys(&ShootMidCopy, nullptr, gui::DAT_UNDEF);
}

TEST_F(Installer, ScreensOfTheEntryAndTheInstallingView) {
  shell::OurDir = "C:\\DIST";
  // Set before opening: a text already in the field is kept in place of the preset.
  std::snprintf(InstallToInfo.Buffer.data(), InstallToInfo.Buffer.size(), "c:\\games\\seqdeck");
  OpenInstallReq();
  CompareScreen("install_entry");
  gui::CloseRequester();

  // A source that is not there: the message over the entry view.
  Begin("c:\\nowhere", "c:\\games\\seqdeck");
  ASSERT_TRUE(MessageInFront());
  CompareScreen("install_source_not_found");
  while (gui::DeskTop.FirstRequester) gui::CloseRequester();

  // The installer makes only the last level of its target, so the parent has to be there first.
  fs::create_directories(C() / "games");
  running = this;
  // The counter and the picture are set back before the job is queued, because the job relies on
  // both once the copy pumps.
  pumps = 0;
  mid_copy.clear();
  gui::PutSys(&ShootMidCopy, nullptr, gui::DAT_UNDEF);
  Begin("c:\\dist", "c:\\games\\seqdeck");
  ASSERT_EQ(InstallError, Install_OK);
  // Empty would mean the copy finished in fewer than 54 pumps, leaving nothing to compare.
  ASSERT_FALSE(mid_copy.empty());
  CompareRgb("install_copying", mid_copy);
}

}  // namespace
}  // namespace app
