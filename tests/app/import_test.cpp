/*
 * Runs the song import from the opening of its requester to the last copied file, against host
 * directories that stand in for the DOS drives. Most tests put files on the floppy and call Start,
 * which opens the requester, types a directory name and starts the import. The import runs to its
 * end or to a message before it returns, so the checks follow at once. Jobs that must act in the
 * middle of a copy are queued with gui::PutSys beforehand and run by the copy's own pump.
 */
#include "app/import.h"

#include <gtest/gtest.h>

#include <set>

#include "app/copy_file.h"
#include "app_fixture.h"
#include "gui/fonts.h"
#include "gui/msg_queue.h"

namespace app {
namespace {

using app_test::ReadHostFile;
namespace fs = std::filesystem;

// Drive A: is C:\floppy_a on the host, missing until a test makes it.
class Import : public app_test::AppScreenTest {
 public:
  void SetUp() override {
    AppScreenTest::SetUp();
    ResetImportState();
  }
  // The reverse of SetUp: the import's globals are reset while the screen of the base fixture
  // still stands.
  void TearDown() override {
    ResetImportState();
    AppScreenTest::TearDown();
  }

  // Making the directory is what puts a disk in drive A:, so an empty map gives an empty disk, not
  // a missing one. A later call adds files to the same disk.
  void Floppy(const std::map<std::string, std::string>& files) {
    fs::create_directories(C() / "floppy_a");
    for (const auto& [name, content] : files) WriteFile("floppy_a/" + name, content);
  }
  void TypeName(const std::string& name) {
    // Wipes the name that opening the requester proposed, so nothing of it is left behind a
    // shorter one.
    IMP_StringInfo.Buffer.fill('\0');
    std::snprintf(IMP_StringInfo.Buffer.data(), IMP_StringInfo.Buffer.size(), "%s", name.c_str());
  }
  // The order matters: opening writes its own proposal into the name field, so the name can only
  // be typed afterwards. A failed ASSERT here leaves Start but not the calling test.
  void Start(const std::string& name) {
    OpenImportRequester();
    ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
    TypeName(name);
    StartImport();
  }
  // Every path under C: (the floppy aside), to show that nothing appeared.
  std::set<fs::path> Tree() {
    // Holds paths only. A file with changed contents gives the same set, so a test that cares must
    // read the file as well.
    std::set<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(C()))
      if (e.path().string().find("floppy_a") == std::string::npos) out.insert(e.path());
    return out;
  }
  void CloseAll() {
    while (gui::DeskTop.FirstRequester) gui::CloseRequester();
  }
};

// Only directories with a number count towards the highest: SONGSXYZ, SONGS and the file SONGS100
// are passed over, so 005 still leads to 006. A file does block the one name it holds, which moves
// the proposal from 006 to 007.
TEST_F(Import, TheProposalIsOneAboveTheHighestNumberedDirectory) {
  const struct {
    std::vector<std::string> dirs;
    std::vector<std::string> files;
    const char* proposal;
  } cases[] = {
      {{}, {}, "SONGS000"},
      {{"SONGS000"}, {}, "SONGS001"},
      {{"SONGS000", "SONGS005"}, {}, "SONGS006"},
      {{"SONGS000", "SONGS005", "SONGSXYZ", "SONGS"}, {"SONGS100"}, "SONGS006"},
      {{"SONGS000", "SONGS005"}, {"SONGS006"}, "SONGS007"},  // a file may not take the name
      {{"songs041"}, {}, "SONGS042"},
      {{"SONGS000", "SONGS999"}, {}, "SONGS001"},  // past 999: the lowest free number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposal);
    // Each case starts from an empty PROG, or the directories of the case before would raise the
    // number.
    fs::remove_all(C() / "PROG");
    fs::create_directories(C() / "PROG");
    for (const auto& d : c.dirs) fs::create_directories(C() / "PROG" / d);
    for (const auto& f : c.files) WriteFile("PROG/" + f, "x");
    EXPECT_EQ(ProposeImportName(), c.proposal);
  }
  // A read-only directory's number is taken too (the attribute shows where
  // the host refuses the writing; a superuser may write anywhere).
  fs::remove_all(C() / "PROG");
  fs::create_directories(C() / "PROG" / "SONGS050");
  fs::permissions(C() / "PROG" / "SONGS050", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(ProposeImportName(), "SONGS051");
  fs::permissions(C() / "PROG" / "SONGS050", fs::perms::owner_all);

  // Pads to three digits, so 7 gives SONGS007 and 42 gives SONGS042. With all thousand names taken
  // there is no proposal, and the requester opens with an empty field.
  for (int n = 0; n <= 999; ++n) fs::create_directories(C() / "PROG" / ("SONGS" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n)));
  EXPECT_EQ(ProposeImportName(), "");
  OpenImportRequester();
  EXPECT_STREQ(IMP_StringInfo.Buffer.data(), "");
}

TEST_F(Import, NamesThatAreNoPlainDosNameWriteNothingAnywhere) {
  Floppy({{"SONG.MID", "MThd one"}});
  WriteFile("PROG/AFILE", "keep me");
  const auto before = Tree();
  // Covers the empty name, the dot names, paths, a wildcard, a drive, an extension, nine
  // characters where DOS allows eight, the name of an existing file and a blank.
  for (const char* name : {"", ".", "..", "..\\x", "*", "\\", "c:", "a.b", "TOOLONGNM", "AFILE", "x y"}) {
    SCOPED_TRACE(name);
    // Forgets the texts of the previous round, which could otherwise satisfy Showed.
    Looked().clear();
    Start(name);
    ASSERT_TRUE(MessageInFront());
    EXPECT_TRUE(Showed({359, 360, 361}));
    EXPECT_EQ(Front()->OK_Reply, &Gad_OK);
    gui::CloseRequester();
    EXPECT_EQ(Front()->OK_Reply, &BeginImport);  // the import requester stays
    EXPECT_EQ(Current(), "C:\\PROG");
    CloseAll();
  }
  EXPECT_EQ(Tree(), before);
  // Tree compares no contents, so the file whose name was tried is read here.
  EXPECT_EQ(ReadHostFile(C() / "PROG" / "AFILE"), "keep me");
}

TEST_F(Import, SongsOfTheFloppyRootLandInTheNewDirectoryWhichBecomesTheLibrary) {
  std::map<std::string, std::string> files;
  for (int k = 0; k < 40; ++k) files["S" + std::to_string(k) + ".MID"] = "MThd " + std::to_string(k);
  files["README.TXT"] = "not a song";
  Floppy(files);
  // A directory with a song's ending must not be taken for a song, nor may the search go down into
  // SUB.
  fs::create_directories(C() / "floppy_a" / "FOLDER.MID");
  fs::create_directories(C() / "floppy_a" / "SUB");
  WriteFile("floppy_a/SUB/DEEP.MID", "below the root");
  Start("SONGS001");
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);  // no message at the end
  EXPECT_EQ(InstallError, Install_OK);
  EXPECT_EQ(ImportFiles.size(), 40u);
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(ReadDos("C:\\PROG\\SONGS001\\S" + std::to_string(k) + ".MID"), "MThd " + std::to_string(k));
  }
  // The count proves that nothing but the 40 songs arrived. A directory made through DOS has a
  // lower-case name on the host.
  EXPECT_EQ(std::distance(fs::directory_iterator(C() / "PROG" / "songs001"), fs::directory_iterator{}), 40);
  EXPECT_EQ(Current(), "C:\\PROG\\SONGS001");
  EXPECT_EQ(shell::PathString, "C:\\PROG\\SONGS001");

  // Into an existing directory: files of the same names are overwritten.
  WriteFile("floppy_a/S0.MID", "MThd newer");
  // The first run made the new library the current directory; the second has to start from C:\PROG
  // as the first did.
  ASSERT_EQ(dos().ChangeDir("C:\\PROG"), pc::kDosOk);
  Start("songs001");
  EXPECT_EQ(ReadDos("C:\\PROG\\SONGS001\\S0.MID"), "MThd newer");
}

TEST_F(Import, AFloppyWithoutSongsLeavesAnEmptyLibraryAndNoMessage) {
  Floppy({{"NOTES.TXT", "x"}});
  Start("EMPTY1");
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(LastMessage(), nullptr);
  EXPECT_TRUE(fs::is_directory(C() / "PROG" / "empty1"));
  EXPECT_EQ(Current(), "C:\\PROG\\EMPTY1");
}

TEST_F(Import, AMissingDiskAsksForItWithItsLetterAndRetryGoesOn) {
  Looked().clear();
  Start("SONGS001");
  ASSERT_TRUE(MessageInFront());
  EXPECT_TRUE(Showed({362, 364}));
  EXPECT_FALSE(Showed({363}));  // its copy with the letter stands there
  EXPECT_EQ(gui::TextLookup(kInsertDiskLine), "A: and choose OK.");
  EXPECT_FALSE(Showed({278}));  // no heading
  EXPECT_EQ(shell::TextOf(363), "A: and choose OK.");  // the text table stays as loaded
  EXPECT_EQ(Front()->OK_Reply, &Gad_OK);
  EXPECT_EQ(Front()->Can_Reply, &Gad_Cancel);
  EXPECT_EQ(Gad_OK.UserData, &ContinueImport);
  EXPECT_EQ(Gad_Cancel.UserData, &Remove_ImportDir);
  // The directory is made before the disk is looked for, which is why Cancel has something to
  // remove. It becomes current only after the copy.
  EXPECT_TRUE(fs::is_directory(C() / "PROG" / "songs001"));
  EXPECT_EQ(Current(), "C:\\PROG");

  // The user inserts the disk and chooses OK.
  Floppy({{"LATE.MID", "MThd late"}});
  // Takes no name: the import goes on with the one given to Start.
  ContinueImport();
  EXPECT_EQ(ReadDos("C:\\PROG\\SONGS001\\LATE.MID"), "MThd late");
  EXPECT_EQ(Current(), "C:\\PROG\\SONGS001");
}

TEST_F(Import, CancelOfTheDiskMessageRemovesOnlyADirectoryItMade) {
  // Made by the test, not the import, so Cancel must leave it alone.
  fs::create_directories(C() / "PROG" / "MINE");
  Start("MINE");
  ASSERT_TRUE(MessageInFront());
  Remove_ImportDir();
  EXPECT_TRUE(fs::is_directory(C() / "PROG" / "MINE"));

  Start("SONGS001");
  Remove_ImportDir();
  EXPECT_FALSE(fs::exists(C() / "PROG" / "songs001"));
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

TEST_F(Import, TheDriveChoiceOffersTheMachinesFloppiesAndKeepsItsSelection) {
  // The value is one less than the number of drives: 0 offers one, 1 offers two, and 255 means
  // none.
  shell::NumberOfDiskDrives = 0;
  OpenImportRequester();
  EXPECT_EQ(ImportDrivesInfo.Entries, 1);
  EXPECT_EQ(DiskDriveA.Next, nullptr);
  EXPECT_EQ(ImportDriveLetter(), 'A');
  CloseAll();

  // Two drives, B: chosen, and B: not there at all: the message names B.
  shell::NumberOfDiskDrives = 1;
  OpenImportRequester();
  EXPECT_EQ(ImportDrivesInfo.Entries, 2);
  EXPECT_EQ(DiskDriveA.Next, &DiskDriveB);
  ImportDrivesInfo.Selected = 1;
  CloseAll();
  OpenImportRequester();
  EXPECT_EQ(ImportDriveLetter(), 'B');
  EXPECT_TRUE(DiskDriveB.Activ);
  TypeName("SONGS002");
  StartImport();
  ASSERT_TRUE(MessageInFront());
  EXPECT_EQ(Front()->OK_Reply->UserData, &ContinueImport);
  EXPECT_EQ(gui::TextLookup(kInsertDiskLine), "B: and choose OK.");
  CloseAll();

  // No floppy drive at all: nothing to start.
  shell::NumberOfDiskDrives = 255;
  OpenImportRequester();
  EXPECT_EQ(ImportDrivesInfo.Entries, 0);
  EXPECT_NE(BeginImport.Flags & GAD_INACTIVE, 0);
  TypeName("SONGS003");
  // Called directly, past the inactive button, to show that the function itself also refuses.
  StartImport();
  EXPECT_FALSE(fs::exists(C() / "PROG" / "songs003"));
}

TEST_F(Import, ByMouseTheChooserPicksDriveBAndStartCopiesFromIt) {
  shell::NumberOfDiskDrives = 1;
  const std::string b = (C() / "floppy_b").string();
  fs::create_directories(b);
  WriteFile("floppy_b/FROM_B.MID", "MThd b");
  machine_->drives().Mount('B', b);
  OpenImportRequester();
  // The chooser's box, then the second line of its open list.
  const int x = IMP_Drives.X + 20;
  ClickInner(x, 33 + 7);
  // One list line is 13 high, so the first click at y 40 opens the list and this one at y 53 meets
  // B:.
  ClickInner(x, 33 + 13 + 7);
  EXPECT_EQ(ImportDrivesInfo.Selected, 1);
  EXPECT_EQ(ImportDriveLetter(), 'B');
  // No name was typed: SONGS000 is the proposal for a PROG without numbered directories.
  ClickInner(193 + 37, 99 + 13);  // Start
  EXPECT_EQ(ReadDos("C:\\PROG\\SONGS000\\FROM_B.MID"), "MThd b");
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  // The next opening shows B: still.
  OpenImportRequester();
  EXPECT_EQ(ImportDriveLetter(), 'B');
}

int pumps_before_break = 0;
// Puts itself back in the queue at each run until the count is used up. Set to 5, it requeues at
// 4, 3, 2 and 1 and breaks on its fifth run.
void BreakLater() {
  if (--pumps_before_break <= 0) {
    BreakInstallation();
    return;
  }
  gui::PutSys(&BreakLater, nullptr, gui::DAT_UNDEF);
}

TEST_F(Import, ABreakKeepsWhatWasCopiedAndDeletesTheFileBeingCopied) {
  Floppy({{"A1.MID", "MThd first"}, {"B2.MID", std::string(6000, 'b')}, {"C3.MID", "MThd third"}});
  // Four pumps for the first file (its block and the read that finds its end),
  // then the second file's first block.
  pumps_before_break = 5;
  gui::PutSys(&BreakLater, nullptr, gui::DAT_UNDEF);
  Start("SONGS001");
  EXPECT_EQ(InstallError, Break_Install);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(LastMessage(), nullptr);
  EXPECT_EQ(ReadDos("C:\\PROG\\SONGS001\\A1.MID"), "MThd first");
  // Only A1.MID is left: the half-written B2.MID was deleted and C3.MID never begun.
  EXPECT_EQ(std::distance(fs::directory_iterator(C() / "PROG" / "songs001"), fs::directory_iterator{}), 1);
  EXPECT_TRUE(fs::exists(C() / "PROG" / "songs001" / "A1.MID"));  // the floppy's own name
  // A break of the import returns to the program, while a break of the installation ends it.
  EXPECT_FALSE(shell::EndSMF);
}

// The import requester as it opens, and its progress requester in the
// middle of a copy.
std::vector<std::uint8_t> mid_copy;
// The queued job is a plain function without a fixture, so the test leaves a pointer to itself
// here before queueing it.
Import* running = nullptr;
int shots_in = 0;
void ShootLater() {
  if (--shots_in <= 0) {
    mid_copy = running->ScreenRgb();
    return;
  }
  gui::PutSys(&ShootLater, nullptr, gui::DAT_UNDEF);
}

TEST_F(Import, ScreensOfTheImportAndItsProgress) {
  fs::create_directories(C() / "PROG" / "SONGS000");
  OpenImportRequester();
  CompareScreen("import");
  // No disk in B: yet.
  shell::NumberOfDiskDrives = 1;
  CloseAll();
  OpenImportRequester();
  ImportDrivesInfo.Selected = 1;
  StartImport();
  ASSERT_TRUE(MessageInFront());
  CompareScreen("import_insert_disk");
  CloseAll();
  // The choice outlives the requester, and the disk made next is in A:.
  ImportDrivesInfo.Selected = 0;

  Floppy({{"ALLEGRO.MID", std::string(3000, 'a')}, {"BOLERO.MID", std::string(5000, 'b')},
          {"CANON.MID", std::string(4000, 'c')}});
  running = this;
  shots_in = 5;
  mid_copy.clear();
  gui::PutSys(&ShootLater, nullptr, gui::DAT_UNDEF);
  Start("SONGS001");
  ASSERT_EQ(InstallError, Install_OK);
  // Empty would mean that the copy ended before the fifth run of ShootLater.
  ASSERT_FALSE(mid_copy.empty());
  CompareRgb("import_copying", mid_copy);
}

}  // namespace
}  // namespace app
