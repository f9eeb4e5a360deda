/*
 * Drives the shuffle requester from opening to close over a small song library on the simulated
 * PC. Opening and changing directory leave work in the system queue, so tests run the queue before
 * looking at the list. The tests then follow the list, the minutes and check box into the
 * configuration text, the retry question for a missing disk, the play order, and the status
 * picture that turns while a shuffle plays.
 */
#include "app/shuffle_req.h"

#include <gtest/gtest.h>

#include <set>

#include "app_fixture.h"
#include "gui/gfx.h"
#include "gui/keyboard.h"
#include "gui/text_edit.h"
#include "gui/msg_queue.h"
#include "playback/shuffle.h"
#include "playback/transport.h"

namespace app {
namespace {

using app_test::ReadHostFile;
namespace fs = std::filesystem;

// The library C:\LIB holds three demo songs and a subdirectory; drive A:
// holds songs only, no subdirectory.
class ShuffleReq : public app_test::AppScreenTest {
 public:
  void SetUp() override {
    AppScreenTest::SetUp();
    ResetShuffleReqState();
    playback::ResetShuffleState();
    ResetDirScanState();
    for (const char* song : {"demo0001.mid", "demo0002.mid", "demo0003.mid"}) {
      fs::create_directories(C() / "LIB");
      fs::copy_file(fs::path(SEQDECK_SOURCE_DIR) / "assets" / "demos" / song, C() / "LIB" / song);
    }
    fs::create_directories(C() / "LIB" / "ROCK");
    fs::create_directories(C() / "floppy_a");
    fs::copy_file(C() / "LIB" / "demo0001.mid", C() / "floppy_a" / "demo0001.mid");
    // The count is zeroed before FindDrives looks again, now that the directory for drive A:
    // exists; the lists expected below hold exactly A: and C:.
    shell::NumberOfDiskDrives = 0;
    shell::FindDrives();
    ASSERT_EQ(dos().ChangeDir("C:\\LIB"), pc::kDosOk);
  }
  void TearDown() override {
    // The list is released before the state is reset, while ShuffLists still points at it.
    Dispose_Dir(ShuffLists);
    playback::EndShuffle();
    ResetShuffleReqState();
    AppScreenTest::TearDown();
  }
  void Open() {
    OpenShuffleRequester();
    RunQueue();
  }
  // The first node is a head without an entry of its own, so reading starts at its Next; an empty
  // list gives an empty vector. The split line between directories and drives appears as "--".
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    for (const shell::Select_List* e = ShuffLists.dirs ? ShuffLists.dirs->Next : nullptr; e; e = e->Next) {
      out.push_back(e->PType == shell::PTYPE_SPLIT   ? "--"
                    : e->PType == shell::PTYPE_DRIVE ? e->DosName
                                                     : e->LongNameText());
    }
    return out;
  }
  // Fills the field's buffer directly, past the keyboard filter, so values the filter or range
  // check would refuse can be tried. Clearing first leaves no tail of a longer old text.
  static void TypeMinutes(const char* text) {
    AutoStringGadInfo.Buffer.fill('\0');
    std::snprintf(AutoStringGadInfo.Buffer.data(), AutoStringGadInfo.Buffer.size(), "%s", text);
  }
  std::string AutoShuffleLine() {
    shell::WriteConfig();
    const std::string cfg = ReadHostFile(C() / "PROG" / "seqdeck.cfg");
    const std::size_t at = cfg.find("[AUTOSHUFFLE]\r\n");
    if (at == std::string::npos) return "";
    // The section name with its brackets is 13 characters and the line end 2, so the value starts
    // 15 after the match.
    const std::size_t start = at + 15;
    return cfg.substr(start, cfg.find("\r\n", start) - start);
  }
};

TEST_F(ShuffleReq, OpensOnTheCurrentDirectoryWithItsDirectoriesAndTheDrives) {
  playback::SongPath = "C:\\SONGS";
  Open();
  ASSERT_TRUE(ShuffReqOpen);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "rock", "--", "A:", "C:"}));
  EXPECT_EQ(shell::PathString, "C:\\LIB");
  EXPECT_EQ(playback::SongPath, "C:\\SONGS");  // the songs' directory is not the path shown
  EXPECT_STREQ(AutoStringGadInfo.Buffer.data(), "5");
  EXPECT_NE(CheckGad.Flags & GAD_SELECT, 0);

  // A double click on a directory reads it and shows it.
  Change_ShuffleDirTo(ShuffLists.dirs->Next->Next);
  RunQueue();
  EXPECT_EQ(Current(), "C:\\LIB\\ROCK");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "--", "A:", "C:"}));
  EXPECT_TRUE(ShuffReqOpen);
  EXPECT_EQ(playback::SongPath, "C:\\SONGS");
}

TEST_F(ShuffleReq, ByMouseADoubleClickEntersADirectoryAndTheBoxSwitchesAutoShuffle) {
  Open();
  ASSERT_TRUE(ShuffReqOpen);
  // Line 1 of the list (13 pixels a line from y 50) is "rock".
  ClickInner(60, 50 + 13 + 6);
  ClickInner(60, 50 + 13 + 6);
  RunQueue();
  EXPECT_EQ(Current(), "C:\\LIB\\ROCK");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "--", "A:", "C:"}));
  ASSERT_TRUE(shell::CfgData.AutoShuffle);
  ClickInner(18 + 12, 157 + 10);
  EXPECT_FALSE(shell::CfgData.AutoShuffle);
  EXPECT_EQ(CheckGad.Flags & GAD_SELECT, 0);
  ClickInner(235 + 37, 45 + 13);  // Close
  EXPECT_FALSE(ShuffReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(Current(), "C:\\LIB\\ROCK");  // the directory shown last stays current
}

TEST_F(ShuffleReq, MinutesAndTheCheckBoxGiveTheSettingsLine) {
  const struct {
    const char* typed;
    bool box;
    std::int32_t ticks;
    const char* line;
  } cases[] = {
      {"", true, 5 * 4800, "on,5"},  {"0", true, 5 * 4800, "on,5"},   {"25", true, 5 * 4800, "on,5"},
      {"20", true, 96000, "on,20"},  {"7", false, 7 * 4800, "off,7"}, {"21", false, 7 * 4800, "off,7"},
  };
  // The order of the rows matters, because a refused entry keeps the earlier setting: "", "0" and
  // "25" leave the 5 minutes from the start, "20" is the largest accepted, and "21" leaves the 7
  // set by the row before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Open();
    ASSERT_TRUE(ShuffReqOpen);
    TypeMinutes(c.typed);
    ReturnStrShuffle();  // Enter in the field
    if (c.box) {
      CheckGad.Flags |= GAD_SELECT;
    } else {
      CheckGad.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
    }
    CheckAutoShuffle();
    // Closing reads the field again, so a refused text must leave the setting alone here as well
    // as at Enter.
    Cancel_Shuffle();
    EXPECT_FALSE(ShuffReqOpen);
    EXPECT_EQ(shell::AutoShuffleTime, c.ticks);
    EXPECT_EQ(shell::CfgData.AutoShuffle, c.box);
    EXPECT_EQ(AutoShuffleLine(), c.line);
  }
  // Typed but not entered: Exit reads the field too.
  Open();
  TypeMinutes("12");
  Cancel_Shuffle();
  EXPECT_EQ(shell::AutoShuffleTime, 12 * 4800);
}

TEST_F(ShuffleReq, TheMinutesFieldTakesTwoDigitsAndEnterReadsThem) {
  Open();
  ASSERT_TRUE(ShuffReqOpen);
  EXPECT_FALSE(gui::DeskTopFreezed);  // the desktop's shortcut keys wait
  TypeMinutes("");
  gui::TakeInputFocus(AutoString, gui::DeskTop.FirstRequester->Window);
  // The x is refused as no digit and the 2 because two digits are already there, which leaves
  // "17".
  for (char c : std::string("1x72")) gui::RouteKey(0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c));
  EXPECT_STREQ(AutoStringGadInfo.Buffer.data(), "17");
  gui::RouteKey(0x1C, 13, gui::KEY_ENTER);
  RunQueue();
  EXPECT_EQ(shell::AutoShuffleTime, 17 * 4800);
  EXPECT_STREQ(AutoStringGadInfo.Buffer.data(), "17");
  Cancel_Shuffle();
  EXPECT_TRUE(gui::DeskTopFreezed);
}

TEST_F(ShuffleReq, ExitInARootWithoutDirectoriesKeepsTheDrivesForTheNextOpening) {
  ASSERT_EQ(dos().ChangeDir("A:\\"), pc::kDosOk);
  ASSERT_EQ(dos().ChangeDir("A:"), pc::kDosOk);
  Open();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"--", "A:", "C:"}));
  Cancel_Shuffle();
  Open();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"--", "A:", "C:"}));
  Cancel_Shuffle();
  // The shared drive list is whole after both.
  int drives = 0;
  for (const shell::Select_List* d = shell::DriveList; d; d = d->Next) ++drives;
  // The three nodes match the three entries listed, "--", A: and C:. Disposing of the requester's
  // list must not free or cut this shared chain.
  EXPECT_EQ(drives, 3);
}

TEST_F(ShuffleReq, ADriveWithoutADiskAsksAndCancelGoesBack) {
  fs::remove_all(C() / "floppy_a");
  Open();
  const shell::Select_List* a = nullptr;
  for (const shell::Select_List* e = ShuffLists.dirs->Next; e; e = e->Next)
    if (e->DosName == "A:") a = e;
  ASSERT_NE(a, nullptr);
  Looked().clear();
  Change_ShuffleDirTo(a);
  RunQueue();
  ASSERT_EQ(Front()->OK_Reply, &DE_RetryGad);
  EXPECT_TRUE(Showed({ErrorTextNumber(pc::kDosDriveNotReady)}));
  DE_CancelGad.UserData();
  // Cancelling restores the directory from before the failed change, and the list with it.
  EXPECT_EQ(Current(), "C:\\LIB");
  EXPECT_TRUE(ShuffReqOpen);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "rock", "--", "A:", "C:"}));
  Cancel_Shuffle();

  // The first reading cancelled: the requester opens with the drives only.
  ASSERT_EQ(dos().ChangeDir("A:"), pc::kDosOk);
  // The queue is not run here: the first reading happens inside the call, so its question is
  // already in front on return.
  OpenShuffleRequester();
  ASSERT_EQ(Front()->OK_Reply, &DE_RetryGad);
  // Retry with the disk still missing asks again, over the reading box alone.
  DE_RetryGad.UserData();
  ASSERT_EQ(Front()->OK_Reply, &DE_RetryGad);
  ASSERT_NE(Front()->Prev, nullptr);
  // Exactly two requesters are stacked, the question and the box under it. A retry that left the
  // old question open would show as a third.
  EXPECT_EQ(Front()->Prev->Prev, nullptr);
  DE_CancelGad.UserData();
  EXPECT_TRUE(ShuffReqOpen);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"--", "A:", "C:"}));
}

TEST_F(ShuffleReq, BeginPlaysEverySongOfTheLibraryOncePerCycle) {
  Open();
  StartShuffle();
  EXPECT_FALSE(ShuffReqOpen);
  EXPECT_EQ(gui::DeskTop.FirstRequester, nullptr);
  // The search runs from the queue; the songs it starts are not played here.
  while (!playback::Shuffling && gui::PeekMsg()) {
  }
  ASSERT_TRUE(playback::Shuffling);
  for (int cycle = 0; cycle < 3; ++cycle) {
    std::set<std::string> played;
    for (int k = 0; k < 3; ++k) {
      // The search has already chosen the first song, so the very first pass skips DoShuffle; nine
      // songs are checked with eight calls.
      if (cycle > 0 || k > 0) playback::DoShuffle();
      played.insert(playback::OpenName);
      // A fresh queue drops the work queued for the chosen song, so it is neither loaded nor
      // played before the next choice.
      gui::CreateSysQueue(gui::SysQueue);
    }
    // Three picks can fill a set of three names only if none repeats, so this also checks that a
    // cycle has no duplicates.
    EXPECT_EQ(played, (std::set<std::string>{"demo0001.mid", "demo0002.mid", "demo0003.mid"})) << cycle;
  }
  EXPECT_EQ(playback::SongPath, "C:\\LIB");
}

// The colour of pixel (x, y) of the status strip, read from its four planes
// as the bitmap stores them: a row is plane 0..3, 24 bytes each.
std::uint8_t StripPixel(int x, int y) {
  const std::uint8_t* data = gui::GFX_Lib[gui::GFX_Status];
  std::uint8_t c = 0;
  for (int p = 0; p < 4; ++p) {
    // A row takes 4 * 24 = 96 bytes and the leftmost pixel is the high bit. For x = 10, y = 2 and
    // plane 1 this reads byte 192 + 24 + 1 = 217, bit 5.
    const std::uint8_t byte = data[y * 96 + p * 24 + x / 8];
    c = static_cast<std::uint8_t>(c | (((byte >> (7 - x % 8)) & 1) << p));
  }
  return c;
}

TEST_F(ShuffleReq, TheStatusPictureShowsTheShuffleFrames) {
  // Columns count bytes of 8 pixels, so a step of 4 moves 32 pixels, one frame's width.
  for (std::uint8_t column : {0, 4, 8, 12}) {
    DrawShuffleFrame(column);
    const auto screen = Snap();
    for (int y = 0; y < 22; y += 3) {
      for (int x = 0; x < 32; x += 5) {
        // Every third row and fifth column is sampled; the frame's left edge is at screen x 7.
        ASSERT_EQ(PixelOf(screen, 7 + x, y), StripPixel(column * 8 + x, y)) << int{column} << " " << x << "," << y;
      }
    }
  }
}

TEST_F(ShuffleReq, WhileAShufflePlaysTheStatusPictureTurnsEveryHalfSecond) {
  // The hook is what links the shuffle's tick to the drawing; without it the picture would not
  // change.
  playback::SetShuffleIconHooks({.draw_frame = &DrawShuffleFrame});
  Open();
  StartShuffle();
  while (!playback::Shuffling && gui::PeekMsg()) {
  }
  ASSERT_TRUE(playback::Shuffling);
  gui::CreateSysQueue(gui::SysQueue);  // the song it starts is not played here
  // The column moves on before it is drawn, so 4 comes first, and after 12 it wraps to 0.
  for (std::uint8_t column : {4, 8, 12, 0, 4}) {
    // At 4800 ticks a minute, 40 ticks are half a second.
    Ticks(40);
    const auto screen = Snap();
    int wrong = 0;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 32; ++x) wrong += PixelOf(screen, 7 + x, y) != StripPixel(column * 8 + x, y);
    // All 32 * 22 = 704 pixels are counted before the check, so a failure tells how much of the
    // frame differs.
    EXPECT_EQ(wrong, 0) << int{column};
    gui::CreateSysQueue(gui::SysQueue);
  }
}

TEST_F(ShuffleReq, ScreenOfTheRequester) {
  Open();
  ASSERT_TRUE(ShuffReqOpen);
  CompareScreen("shuffle");
}

}  // namespace
}  // namespace app
