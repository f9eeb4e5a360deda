// The file requester on real files: the reading behind the progress box,
// cancelling it, read errors, the lists, loading a chosen song, and export
// with its name, overwrite question and errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/dialog_fixture.h"
#include "app/file_req.h"
#include "app/requester_lists.h"
#include "app/song_cfg.h"
#include "app/song_cfg_req.h"
#include "gui/gadget_input.h"
#include "gui/keyboard.h"
#include "gui/mouse.h"
#include "drivers/host/vq_drv.h"
#include "pc/dos_error.h"
#include "pc/temp_dir.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/vq_cfg.h"
#include "song/song.h"
#include "song/vq_stdm.h"
#include "support/file_size_limit.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A format-0 song whose first track is named `name` (no name when empty),
// with a note on channel 1 and one on channel 3.
std::string Song(const std::string& name, std::uint16_t format = 0) {
  Bytes track;
  if (!name.empty()) {
    // The name goes in as a track name event with its length in one byte. That form holds for
    // names of up to 127 letters; a longer one would need a length of several bytes.
    track = {0x00, 0xFF, 0x03, static_cast<std::uint8_t>(name.size())};
    track.insert(track.end(), name.begin(), name.end());
  }
  for (std::uint8_t b : {0x00, 0x90, 0x3C, 0x40, 0x30, 0x92, 0x40, 0x50, 0x60, 0x80, 0x3C, 0x40, 0x10, 0x82, 0x40,
                         0x40, 0x00, 0xFF, 0x2F, 0x00})
    track.push_back(b);
  Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format), 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  // The length is taken after the name and the notes are in place, and then written with the
  // highest byte first, as MIDI files require. A track without a name has 20 bytes and gives 0, 0,
  // 0, 20.
  const auto size = static_cast<std::uint32_t>(track.size());
  for (int shift : {24, 16, 8, 0}) file.push_back(static_cast<std::uint8_t>(size >> shift));
  file.insert(file.end(), track.begin(), track.end());
  return std::string(file.begin(), file.end());
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that is missing or cannot be opened gives an empty string, not an error, so a test that
  // needs the file has to check for that.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileReq : public DialogTest {
 protected:
  void Configure(pc::MachineConfig& config) override {
    config.drives[2] = root_.str();
    config.drives[0] = (root_.path() / "floppy").string();  // not there: drive not ready
  }
  void SetUp() override {
    DialogTest::SetUp();
    song::SongAttach(*machine_);
    drivers::VqDrvAttach(*machine_, "C:\\");
    // The song must exist before anything is read, since the reader fills song::Song and TearDown
    // disposes of it.
    song::CreateSong(song::Song);
    app::ResetFileReqState();
    app::ResetDirScanState();
    playback::ResetTransportState();
    playback::SetTransportScreenHooks({.open_reading = &app::OpenSongReadingBox,
                                       .close_reading = &app::CloseReadingBox,
                                       .format_error = &app::ShowFormatError});
    shell::CfgData.FileShowType = shell::s_STDM;
    // FindDrives builds the shared drive list that the requester hangs after the directories;
    // TearDown frees it separately.
    shell::FindDrives();
    root_.WriteFile("b/readme.txt", "not a song");
    root_.WriteFile("demo0001.mid", Song(""));
    root_.WriteFile("zulu.mid", Song("Same Name"));
    root_.WriteFile("alpha.mid", Song("Same Name"));
    // This file and the format-2 song after it carry the right extension but must not appear in
    // the list, so four of the six .mid files remain.
    root_.WriteFile("bogus.mid", "this is no MIDI file");
    root_.WriteFile("three.mid", Song("Format Two", 2));
    root_.WriteFile("mysong.mid", Song("My Song: Live"));
    machine_->dos().ChangeDir("C:\\");
  }
  void TearDown() override {
    while (gui::DeskTop.FirstRequester) gui::CloseRequester();
    // The directory lists go before the drive list. Their last directory entry points into the
    // drives, and Dispose_Dir stops there, which it can do only while the drive entries still
    // exist.
    app::Dispose_Dir(app::FileLists);
    app::Dispose_Dir(app::TempLists);
    shell::DisposeSelectList(shell::DriveList);
    shell::DriveList = nullptr;
    app::ResetFileReqState();
    playback::ResetTransportState();
    app::DisposeSongCfgList();
    app::ResetSongCfgState();
    song::DisposeIT();
    song::DisposeSong(song::Song);
    // The driver is detached after the song is disposed of and before the base fixture takes the
    // machine down.
    drivers::VqDrvDetach();
    DialogTest::TearDown();
  }

  void OpenLoad() {
    app::SetFileReqType(app::Load);
    // The desktop counts as running when the requester opens, so a test that later finds the flag
    // true knows that closing the requester set it.
    freezed = false;
    app::OpenFileRequester(&playback::ReadSong);
    RunQueue();
  }
  void OpenExport() {
    app::SetFileReqType(app::Exp);
    freezed = false;
    // Export starts straight from the directory reading and passes no action for a chosen file,
    // unlike OpenLoad.
    app::Read_Dir();
    RunQueue();
  }
  // A file gives "long name|DOS name", a drive its DOS name, the separator "---" and a directory
  // its long name. The count limits the walk because Num_Files and Num_Dirs say how much of the
  // chain belongs to each list; a null link ends it early.
  static std::vector<std::string> Names(const shell::Select_List* first, int count) {
    std::vector<std::string> names;
    for (; first && count-- > 0; first = first->Next)
      names.push_back(first->PType == shell::PTYPE_FILE ? first->LongNameText() + "|" + first->DosName
                                                         : first->PType == shell::PTYPE_DRIVE ? first->DosName
                                                         : first->PType == shell::PTYPE_SPLIT ? "---"
                                                                                              : first->LongNameText());
    return names;
  }
  // The first element is the list's head and holds no entry, so the names start at its Next.
  std::vector<std::string> Files() const { return Names(app::FileLists.files->Next, app::Num_Files); }
  std::vector<std::string> Dirs() const { return Names(app::FileLists.dirs->Next, app::Num_Dirs); }
  // A click on an entry of a list, as the select list marks it.
  static void Choose(const shell::Select_List* first, const std::string& name) {
    // Each entry is written, not just the matching one, so an earlier choice is taken back. Either
    // name of an entry matches, and a name shared by two songs would mark both.
    for (auto* e = const_cast<shell::Select_List*>(first); e && e->Sentinel == 0; e = e->Next)
      e->Activ = e->LongNameText() == name || e->DosName == name;
  }
  void ChooseDir(const std::string& name) { Choose(app::FileLists.dirs->Next, name); }

  TempDir root_;
  // A reference to the desktop's own flag, so writing it in a test changes what the program sees.
  bool& freezed = gui::DeskTopFreezed;
};

TEST_F(FileReq, ListsSongsByNameWithDirectoriesThenTheDrives) {
  OpenLoad();
  ASSERT_TRUE(app::FileReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, app::FileRequester());
  EXPECT_EQ(app::ProgressBox(), nullptr);
  // Equal song names in the order found; no name -> the capitalised DOS
  // name; the non-MIDI file and the format-2 file are left out.
  std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0], "Demo0001.Mid|demo0001.mid");
  EXPECT_EQ(files[1], "My Song: Live|mysong.mid");
  // Only the song name is compared here, because the two equal names follow the order in which the
  // host's directory delivers the files.
  EXPECT_EQ(files[2].substr(0, 10), "Same Name|");
  EXPECT_EQ(files[3].substr(0, 10), "Same Name|");
  EXPECT_EQ(Dirs(), (std::vector<std::string>{"b", "---", "A:", "C:"}));
  EXPECT_FALSE(freezed);
  CompareAppScreen("file_requester_songs");
  app::Cancel_File();
  EXPECT_FALSE(app::FileReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(freezed);
}

TEST_F(FileReq, DosNameModeIsOrderedByDosNameAndTheButtonTogglesIt) {
  shell::CfgData.FileShowType = shell::s_DOS;
  OpenLoad();
  ASSERT_TRUE(app::FileReqOpen);
  EXPECT_EQ(app::FileReqType, 1);
  const std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0], "Same Name|alpha.mid");
  EXPECT_EQ(files[1], "Demo0001.Mid|demo0001.mid");
  EXPECT_EQ(files[2], "My Song: Live|mysong.mid");
  EXPECT_EQ(files[3], "Same Name|zulu.mid");
  EXPECT_EQ(app::NameGad.Text->Text, 381);
  CompareAppScreen("file_requester_dos_names");
  // Back to song names: the setting changes, the order stays.
  app::ShowName();
  EXPECT_EQ(app::FileReqType, 0);
  EXPECT_EQ(shell::CfgData.FileShowType, shell::s_STDM);
  EXPECT_EQ(app::NameGad.Text->Text, 382);
  // The toggle changes which name is shown but does not sort again; a new order comes only with
  // the next reading.
  EXPECT_EQ(Files(), files);
}

TEST_F(FileReq, CancelOnTheFirstReadingReturnsToTheDesktopWithTheHeapAsBefore) {
  const std::size_t heap = machine_->heap().Used();
  app::SetFileReqType(app::Load);
  app::OpenFileRequester(&playback::ReadSong);
  ASSERT_NE(app::ProgressBox(), nullptr);
  gui::SysType job = nullptr;
  GadgetType* response = nullptr;
  std::uint8_t data = 0;
  // One job is taken from the queue by hand and run, so the reading is caught halfway; RunQueue
  // would carry it through to the open requester.
  gui::DeSysQueue(job, response, data);  // one scanning step
  job();
  CompareAppScreen("reading_directory");
  app::Dir_Break();
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  // Jobs of the cancelled reading may still be queued. Running them must neither go on with the
  // scan nor open the requester.
  RunQueue();
  EXPECT_FALSE(app::FileReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(freezed);
  // The heap is back at its level from before the opening, so the half-filled lists and the
  // progress box are given back too.
  EXPECT_EQ(machine_->heap().Used(), heap);
}

TEST_F(FileReq, CancelAfterADirectoryChangeKeepsTheOldListsAndDirectory) {
  OpenLoad();
  ASSERT_TRUE(app::FileReqOpen);
  const std::vector<std::string> files = Files();
  const std::size_t heap = machine_->heap().Used();
  ChooseDir("b");
  app::Change_Dir();
  // The current directory changes before the reading begins, so a cancel has to switch it back as
  // well as keep the old lists.
  EXPECT_EQ(shell::CurrentDirectory(), "C:\\B");
  ASSERT_NE(app::ProgressBox(), nullptr);
  app::Dir_Break();
  RunQueue();
  EXPECT_EQ(gui::DeskTop.FirstRequester, app::FileRequester());
  EXPECT_EQ(shell::CurrentDirectory(), "C:\\");
  EXPECT_EQ(shell::PathString, "c:\\");
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(machine_->heap().Used(), heap);
  // Completed, the change replaces the lists.
  ChooseDir("b");
  app::Change_Dir();
  RunQueue();
  EXPECT_TRUE(Files().empty());
  // The folder holds just a text file, so the song list is empty, and the parent entry stands
  // before the drives.
  EXPECT_EQ(Dirs(), (std::vector<std::string>{"..", "---", "A:", "C:"}));
  EXPECT_EQ(shell::PathString, "c:\\b");
}

TEST_F(FileReq, ADriveNotReadyShowsItsTextAndCancelLeavesOnlyTheDrives) {
  // Changing to A: succeeds although its folder does not exist; the error appears when the
  // directory is read.
  ASSERT_EQ(machine_->dos().ChangeDir("A:"), pc::kDosOk);
  OpenLoad();
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::DE_RetryGad);
  EXPECT_EQ(app::DiskErrorText(pc::kDosDriveNotReady), Texts()[292]);
  CompareAppScreen("file_requester_drive_not_ready");
  // Retry reads again and fails again; Cancel opens the lists of drives.
  Press(app::DE_RetryGad);
  RunQueue();
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::DE_RetryGad);
  Press(app::DE_CancelGad);
  RunQueue();
  ASSERT_TRUE(app::FileReqOpen);
  EXPECT_TRUE(Files().empty());
  // Cancelling the error leaves no directories, yet the drives are still listed, so the user can
  // move on to a drive that works.
  EXPECT_EQ(Dirs(), (std::vector<std::string>{"---", "A:", "C:"}));
  // From there to drive C:.
  ChooseDir("C:");
  app::Change_Dir();
  RunQueue();
  EXPECT_EQ(Files().size(), 4u);
}

TEST_F(FileReq, ASongChosenLoadsAndBrowsingAloneNeverMovesTheSongPath) {
  playback::SongPath = "C:\\";
  OpenLoad();
  ChooseDir("b");
  app::Change_Dir();
  RunQueue();
  app::Cancel_File();
  EXPECT_EQ(playback::SongPath, "C:\\");  // browsed to B and cancelled
  // Cancel after a finished change leaves the current directory in B, so the test goes back by
  // hand before choosing a song from C:\.
  machine_->dos().ChangeDir("C:\\");
  OpenLoad();
  Choose(app::FileLists.files->Next, "mysong.mid");
  app::OK_File();
  EXPECT_FALSE(app::FileReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_TRUE(playback::SongLoaded);
  // OpenName takes the DOS name of the chosen entry, while MusicName takes the name stored in the
  // song.
  EXPECT_EQ(playback::OpenName, "mysong.mid");
  EXPECT_EQ(playback::MusicName, "My Song: Live");
  EXPECT_EQ(playback::SongPath, "C:\\");
  EXPECT_TRUE(freezed);
  // Without a selection OK only closes.
  OpenLoad();
  app::OK_File();
  EXPECT_FALSE(app::FileReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

TEST(ExportNames, ProposedAndTypedNamesStayInsideTheDirectory) {
  // The name is cut to eight letters, "My Song:", put in lower case, and the blank and the colon
  // become underscores.
  EXPECT_EQ(app::ProposedExportName("My Song: Live"), "my_song_");
  EXPECT_EQ(app::ProposedExportName("a,b.c\\d/"), "a_b_c_d_");
  // Both dots and the backslash are replaced one by one, so no path to the parent remains in the
  // name.
  EXPECT_EQ(app::CleanExportName("..\\x"), "___x");
  EXPECT_EQ(app::CleanExportName("c:x"), "c_x");
  EXPECT_EQ(app::CleanExportName("*?<>|\"+"), "_______");
  // An empty name stays empty instead of getting a default; ExportFile then refuses it.
  EXPECT_EQ(app::CleanExportName(""), "");
  EXPECT_EQ(app::CleanExportName("ABCDEFGHIJ"), "abcdefgh");
}

class Export : public FileReq {
 protected:
  void SetUp() override {
    FileReq::SetUp();
    playback::SongPath = "C:\\";
    playback::OpenName = "mysong.mid";
    playback::MusicName = "My Song: Live";
    // ReadIt loads the file named by SongPath and OpenName, so both must be set first.
    playback::ReadIt();
    ASSERT_TRUE(playback::SongLoaded);
  }
  void Type(const std::string& text) {
    auto* info = static_cast<gui::StringInfoType*>(app::ExportString.GadgetInfo);
    // The buffer is filled with zeros first, so a shorter text leaves no rest of the earlier one
    // and ends with a zero. The new text must leave room for that zero.
    info->Buffer.fill('\0');
    std::copy(text.begin(), text.end(), info->Buffer.begin());
  }
  // The channel events of a song file, as the reader takes them.
  std::vector<std::string> Events(const std::string& dos_name) {
    // Reading the events loads the file, so the song in memory is replaced and OpenName changes
    // with it.
    playback::OpenName = dos_name;
    playback::ReadIt();
    std::vector<std::string> out;
    if (!playback::SongLoaded) return out;
    for (song::PVQBlock b = song::Song->track[1] ? song::Song->track[1]->next : nullptr; b; b = b->Next)
      for (int i = 1; i < b->Num; ++i) {
        const song::VQEvent& e = b->Event[static_cast<std::size_t>(i)];
        // Statuses from 0x80 to 0xEF are channel events; the name and end-of-track events fall
        // outside and are left out. Times are not part of the result, so the comparison covers the
        // events and their order.
        if (e.Status >= 0x80 && e.Status < 0xF0)
          out.push_back(std::to_string(e.Status) + ":" + std::to_string(e.Data[0]) + ":" + std::to_string(e.Data[1]));
      }
    return out;
  }
};

TEST_F(Export, TheProposalTheWritingAndTheRoundTrip) {
  OpenExport();
  ASSERT_TRUE(app::FileReqOpen);
  auto* info = static_cast<gui::StringInfoType*>(app::ExportString.GadgetInfo);
  EXPECT_STREQ(info->Buffer.data(), "my_song_");
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::FileExportGad);
  CompareAppScreen("export_requester");
  app::ExportFormat = 1;
  app::ExportFile();
  EXPECT_FALSE(app::FileReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  const std::string written = Slurp(root_.path() / "my_song_.mid");
  ASSERT_FALSE(written.empty());
  // Bytes 8 and 9 of the header hold the format with the high byte first, so index 9 is where the
  // number shows.
  EXPECT_EQ(written[9], 1);  // format 1
  app::ExportFormat = 0;
  const std::vector<std::string> original = Events("mysong.mid");
  // Two notes, each with an on and an off event, make four.
  EXPECT_EQ(original.size(), 4u);
  EXPECT_EQ(Events("my_song_.mid"), original);
}

TEST_F(Export, ASongWithoutANameProposesItsFileName) {
  playback::OpenName = "demo0001.mid";
  playback::ReadIt();
  ASSERT_TRUE(playback::SongLoaded);
  EXPECT_EQ(app::ExportFormat, 0);  // the format until one is chosen
  OpenExport();
  EXPECT_STREQ(static_cast<gui::StringInfoType*>(app::ExportString.GadgetInfo)->Buffer.data(), "demo0001");
}

TEST_F(Export, TheWritingBoxsBarStopsAtAHundredPercent) {
  app::OpenReadingBox(380, "My Song: Live");
  ASSERT_NE(song::STDM_PerBar, nullptr);
  song::STDM_PerBar(100, 50);
  // With 150 done of 100 the bar would run past its frame by half its length if the share were not
  // held at 100 percent.
  song::STDM_PerBar(100, 150);  // more done than counted
  CompareAppScreen("writing_song_full_bar");
  app::CloseReadingBox();
  // The progress callback must go with the box; a later write would otherwise draw into a box that
  // is closed.
  EXPECT_EQ(song::STDM_PerBar, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

TEST_F(Export, AnExistingFileIsAskedForAndATypedPathStaysHere) {
  root_.WriteFile("keep.mid", "old contents");
  OpenExport();
  // Typed in capitals, the name is lowered to "keep" and so meets the existing file.
  Type("KEEP");
  app::ExportFile();
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::Gad_Yes);
  Press(app::Gad_No);
  EXPECT_EQ(Slurp(root_.path() / "keep.mid"), "old contents");
  EXPECT_EQ(gui::DeskTop.FirstRequester, app::FileRequester());
  // After No the requester is still open with the typed name in its field, so exporting again asks
  // the same question.
  app::ExportFile();
  Press(app::Gad_Yes);
  EXPECT_EQ(Slurp(root_.path() / "keep.mid").substr(0, 4), "MThd");
  EXPECT_EQ(Slurp(root_.path() / "keep.mid")[9], 0);
  // "..\x" writes ___x.mid here, not x.mid in the parent.
  machine_->dos().ChangeDir("C:\\B");
  OpenExport();
  Type("..\\x");
  app::ExportFile();
  EXPECT_TRUE(fs::exists(root_.path() / "b" / "___x.mid"));
  EXPECT_FALSE(fs::exists(root_.path() / "x.mid"));
  // An empty name writes nothing and the requester stays.
  OpenExport();
  Type("");
  app::ExportFile();
  EXPECT_EQ(gui::DeskTop.FirstRequester, app::FileRequester());
  EXPECT_FALSE(fs::exists(root_.path() / "b" / ".mid"));
}

TEST_F(Export, ADiskThatFillsShowsTheDiskFullMessageAndLeavesNoFile) {
  OpenExport();
  Type("full");
  {
    // The source song already takes 59 bytes: 22 for the two chunk headers, 17 for the name event
    // and 20 for the rest. A limit of 40 therefore stops the writing partway. It ends with the
    // braces, so the checks and the picture comparison run without it.
    test_support::FileSizeLimit limit(40);
    if (!limit.active()) GTEST_SKIP() << "the host refused a file size limit";
    app::ExportFile();
  }
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->Window->Text, &app::WT_Information);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::Gad_OK);
  // What was written before the failure must be removed too, or a broken song would show up in the
  // next list.
  EXPECT_FALSE(fs::exists(root_.path() / "full.mid"));
  CompareAppScreen("export_disk_full");
}

TEST_F(Export, AFailingDriveOffersRetryAndAllMutedWritesNothing) {
  root_.WriteFile("gone/x.txt", "");
  machine_->dos().ChangeDir("C:\\GONE");
  OpenExport();
  Type("lost");
  // The folder vanishes while it is the current directory and the requester is open, so the
  // writing fails as it would on a drive that is gone.
  fs::remove_all(root_.path() / "gone");
  app::ExportFile();
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::DE_RetryGad);
  fs::create_directories(root_.path() / "gone");
  // Retry repeats the whole export under the name already typed, which works because the folder
  // exists again.
  Press(app::DE_RetryGad);
  EXPECT_TRUE(fs::exists(root_.path() / "gone" / "lost.mid"));
  // Every channel off: nothing is written.
  machine_->dos().ChangeDir("C:\\");
  for (auto& oms : song::OMS) oms = 0;
  OpenExport();
  Type("silent");
  app::ExportFile();
  EXPECT_FALSE(fs::exists(root_.path() / "silent.mid"));
  // With no channel to write, the requester closes without a file and without a message.
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

class ConfigRequesters : public Export {
 protected:
  void SetUp() override {
    Export::SetUp();
    playback::SetSongLoadHooks({.load_configuration = &app::LoadSongConfiguration});
    // Export::SetUp has already loaded the song, but before this hook was set. The second reading
    // brings in the configuration list.
    playback::ReadIt();
  }
  void TearDown() override {
    playback::SetSongLoadHooks({});
    Export::TearDown();
  }
  static void Name(const std::string& text) {
    auto* info = static_cast<gui::StringInfoType*>(app::SaveCfgString.GadgetInfo);
    info->Buffer.fill('\0');
    std::copy(text.begin(), text.end(), info->Buffer.begin());
  }
  static std::vector<std::string> Stored() {
    std::vector<std::string> names;
    // Entry 0 is the song's own setting and is skipped; the first null entry ends the list.
    for (int i = 1; shell::Select_List* e = app::SongCfgEntry(i); ++i) names.push_back(e->LongNameText());
    return names;
  }
};

TEST_F(ConfigRequesters, SavingChecksTheNameAndBrowsingElsewhereLeavesTheDatabaseBesideTheSong) {
  // Browsed to B and cancelled: the song's directory stays C:\.
  OpenLoad();
  ChooseDir("b");
  app::Change_Dir();
  RunQueue();
  app::Cancel_File();
  ASSERT_EQ(shell::CurrentDirectory(), "C:\\B");
  app::SaveConfigReq();
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply->UserData, &app::AddConfig);
  EXPECT_TRUE(app::MixerCheckGad.Flags & GAD_SELECT);
  CompareAppScreen("save_configuration");
  // The open requester is remembered, so a different one in front shows that a message came up and
  // the name was refused.
  gui::RequesterType* save = gui::DeskTop.FirstRequester;
  Name("");
  app::AddConfig();
  EXPECT_NE(gui::DeskTop.FirstRequester, save);  // the empty-name message
  Press(app::Gad_OK);
  // The test's language table is the toolkit's; the list names the own
  // setting as the language file would.
  app::SongCfgEntry(0)->SetLongName(Texts()[205]);
  Name(Texts()[205]);
  app::AddConfig();
  EXPECT_NE(gui::DeskTop.FirstRequester, save);  // the own setting's name
  Press(app::Gad_OK);
  Name("Zeta");
  app::AddConfig();
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  app::SaveConfigReq();
  Name("Alpha");
  app::AddConfig();
  // Zeta was saved first, yet Alpha stands before it: the list is kept in order of name.
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Alpha", "Zeta"}));
  // The database takes the song's file name with the extension .cfg and goes to SongPath, not to
  // the current directory, which is still B.
  EXPECT_TRUE(fs::exists(root_.path() / "mysong.cfg"));
  EXPECT_FALSE(fs::exists(root_.path() / "b" / "mysong.cfg"));
  // The same name again asks first; OK replaces it.
  app::SaveConfigReq();
  Name("Zeta");
  app::AddConfig();
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply, &app::Gad_OK);
  Press(app::Gad_OK);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Alpha", "Zeta"}));
  EXPECT_EQ(app::SongCfgNum, 2);
  // Deleting: an unknown name is refused, a stored one asked for.
  app::SaveConfigReq();
  Name("Nobody");
  app::DelConfig();
  Press(app::Gad_OK);
  // The refusal closes only its message. The save requester is still open underneath, so another
  // name can be typed without opening it again.
  Name("Alpha");
  app::DelConfig();
  Press(app::Gad_OK);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Zeta"}));
}

TEST_F(ConfigRequesters, TheSixteenthIsRefusedButAnOverwriteAtFifteenWorks) {
  // The names run from C10 to C24 and fill the list to its limit of 15.
  for (int i = 0; i < 15; ++i) app::AddSongCfg(app::IN_ALL, "C" + std::to_string(10 + i), "C:\\", "mysong.mid");
  ASSERT_EQ(app::SongCfgNum, 15);
  app::SaveConfigReq();
  gui::RequesterType* save = gui::DeskTop.FirstRequester;
  Name("New");
  app::AddConfig();
  ASSERT_NE(gui::DeskTop.FirstRequester, save);
  EXPECT_EQ(gui::DeskTop.FirstRequester->Can_Reply, nullptr);  // a message with OK only
  Press(app::Gad_OK);
  EXPECT_EQ(app::SongCfgNum, 15);
  // C12 is already among the fifteen, so saving it needs no new place. The limit may be tested
  // only after looking for an equal name.
  Name("C12");
  app::AddConfig();
  Press(app::Gad_OK);  // replace it
  EXPECT_EQ(app::SongCfgNum, 15);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(app::LastCfgAdress->LongNameText(), "C12");
}

TEST_F(ConfigRequesters, WithoutASongBothSayNoSongAndLoadWithoutASelectionOnlyCloses) {
  app::SongCfgEntry(0)->SetLongName(Texts()[205]);
  app::AddSongCfg(app::IN_INSTR, "Piano only", "C:\\", "mysong.mid");
  app::AddSongCfg(app::IN_ALL, "Full mix", "C:\\", "mysong.mid");
  app::LoadConfigReq();
  ASSERT_NE(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(gui::DeskTop.FirstRequester->OK_Reply->UserData, &app::LoadSongCfg);
  CompareAppScreen("load_configuration");
  // Nothing is selected, so the requester closes without loading either of the two configurations.
  app::LoadSongCfg();
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  playback::SongLoaded = false;
  app::LoadConfigReq();
  ASSERT_NE(app::LastMessage(), nullptr);
  EXPECT_EQ(app::LastMessage()->OK_Reply, &app::Gad_OK);
  Press(app::Gad_OK);
  app::SaveConfigReq();
  // The message is the front requester, so the save requester did not open without a song.
  ASSERT_EQ(gui::DeskTop.FirstRequester, app::LastMessage());
  Press(app::Gad_OK);
  playback::SongLoaded = true;
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// The requester through the mouse: a click selects a song, a double click
// on it loads it, as the user does.
class FileReqByMouse : public FileReq {
 protected:
  void SetUp() override {
    FileReq::SetUp();
    // The simulated clicks need both the handler and the lookup of the front window; the key and
    // Press tests do without them.
    gui::MouseHandler = &gui::MouseEvent;
    gui::SetMouseWindowHooks({.first_window_id = &gui::FrontWindowID});
  }
  void Click(int x, int y) {
    // The first number is the event and the second the button state: 2 with 1 for left pressed, 4
    // with 0 for left released. The queue runs in between, so the press is dealt with before the
    // release arrives.
    gui::MouEventHandler(2, 1, x, y);
    RunQueue();
    gui::MouEventHandler(4, 0, x, y);
    RunQueue();
  }
  // The screen position of line `i` of a list in the file requester.
  static std::pair<int, int> Line(const GadgetType& list, int i) {
    const gui::WindowType* w = app::FileRequester()->Window;
    return {w->UpperLeftX + list.X + 40, w->UpperLeftY + list.Y + 13 * i + 6};
  }
};

TEST_F(FileReqByMouse, ADoubleClickOnASongNameLoadsIt) {
  OpenLoad();
  ASSERT_TRUE(app::FileReqOpen);
  const auto [x, y] = Line(app::FileReqGad, 1);  // "My Song: Live"
  Click(x, y);
  EXPECT_TRUE(app::FileReqOpen);
  // Ten ticks pass between the clicks, few enough for the second to count as a double click. The
  // first must only select, so the requester is checked as still open before this.
  for (int i = 0; i < 10; ++i) {
    gui::MouseTick();
    RunQueue();
  }
  Click(x, y);
  RunQueue();
  EXPECT_FALSE(app::FileReqOpen);
  EXPECT_TRUE(playback::SongLoaded);
  EXPECT_EQ(playback::OpenName, "mysong.mid");
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
}

TEST_F(FileReqByMouse, ADoubleClickOnADirectoryEntersIt) {
  OpenLoad();
  const auto [x, y] = Line(app::DirReqGad, 0);  // "b"
  Click(x, y);
  for (int i = 0; i < 10; ++i) {
    gui::MouseTick();
    RunQueue();
  }
  Click(x, y);
  RunQueue();
  EXPECT_EQ(shell::CurrentDirectory(), "C:\\B");
  // Unlike a song, a directory keeps the requester open and reads the new folder into it.
  EXPECT_TRUE(app::FileReqOpen);
  EXPECT_EQ(shell::PathString, "c:\\b");
}

}  // namespace
}  // namespace app_test
