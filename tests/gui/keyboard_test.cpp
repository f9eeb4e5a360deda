// Key routing from the spine's HandleKey down: the Alt keys, the held and
// busy states, the focused field, the front requester's replies and the
// desktop's shortcut table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_fixture.h"
#include "gui/gfx.h"
#include "gui/keyboard.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "shell/check_key.h"
#include "shell/program_flags.h"
#include "shell/select_list.h"

namespace gui {
namespace {

// Scan and character codes as the keyboard services deliver them.
struct Key {
  std::uint8_t scan;
  // 0 for a key that has no character, such as F1 and the Alt keys; the shortcut table then knows
  // it by its scan code.
  std::uint8_t character;
};
constexpr Key kEnter{0x1C, 13};
constexpr Key kEsc{0x01, 27};
constexpr Key kF1{0x3B, 0};
constexpr Key kSpace{0x39, ' '};
constexpr Key kAltX{0x2D, 0};
constexpr Key kAltF9{0x70, 0};
constexpr Key kAltF10{0x71, 0};

// The bodies are empty: a test tells the actions apart by the address it finds in the queued job.
void OkAction() {}
void CanAction() {}
void HelpAction() {}
void SpaceAction() {}
void ExitAction() {}
void FieldAction() {}

GadgetType HelpGad{};
GadgetType SpaceGad{};
GadgetType QuitGad{};
// A key with a character is listed by that character, Esc as 27; one without is listed with its
// scan code in the high byte, so F1 (scan 3Bh) is 0x3B00.
const ShortCutType kShortCuts[] = {
    {0x3B00, &HelpAction, &HelpGad, nullptr},
    {' ', &SpaceAction, &SpaceGad, nullptr},
    {27, &ExitAction, &QuitGad, nullptr},
};

struct Job {
  SysType info;
  GadgetType* response;
};

// Keys go in through shell::HandleKey and the outcome is read from SysQueue while the job still
// waits there. A test that needs the job's effect calls RunQueue itself.
class Keyboard : public FieldTest {
 public:
  void SetUp() override {
    FieldTest::SetUp();
    ResetKeyboardState();
    SetShortCuts(kShortCuts, std::size(kShortCuts));
    // These are globals, so a pending mark left by an earlier test would still be on them.
    HelpGad = SpaceGad = QuitGad = GadgetType{};
    ok_ = GadgetType{};
    ok_.UserData = &OkAction;
    can_ = GadgetType{};
    can_.UserData = &CanAction;
    shell::EndSMF = false;
    playback::Shuffling = false;
  }
  void TearDown() override {
    ResetKeyboardState();
    // Alt-X raises this global flag, which would otherwise carry over into whatever runs next in
    // the same process.
    shell::EndSMF = false;
    FieldTest::TearDown();
  }
  static void Press(Key k) { shell::HandleKey(k.scan, k.character); }
  // Copies the waiting jobs and leaves them queued. The ring is empty when Front equals Rear, and
  // the index wraps from MaxSysNodes - 1 to 0.
  static std::vector<Job> Jobs() {
    std::vector<Job> jobs;
    for (std::uint16_t i = SysQueue.Front; i != SysQueue.Rear; i = static_cast<std::uint16_t>((i + 1) % MaxSysNodes))
      jobs.push_back({SysNodeRing[i].Info, SysNodeRing[i].Response});
    return jobs;
  }
  void OpenReplyRequester(GadgetType* ok, GadgetType* can) {
    ASSERT_NE(OpenRequester(50, 40, 300, 120, nullptr, nullptr, PatternColour(15), nullptr, 1, ok, can), nullptr);
  }
  // A field of the front window (the requester's) with the focus.
  void FocusField(const std::string& text, int max_chars = 32, std::uint16_t flags = 0) {
    MakeField(157, max_chars, text, flags);
    field_.UserData = &FieldAction;
    Focus();
  }

  GadgetType ok_{};
  GadgetType can_{};
};

// The shortcuts work while DeskTopFreezed is true; kDesktopNotFreezed is the one setup that clears
// it.
enum class Setup { kDesktop, kDesktopNotFreezed, kRequester, kRequesterNilReplies, kRequesterNoActions, kFieldInRequester };

struct RouteCase {
  const char* what;
  Setup setup;
  Key key;
  SysType job;  // nullptr: nothing queued
  bool with_gadget;
  const char* text;  // the field's text afterwards (field cases)
  bool input_after;
};

// Each row starts with no requester and an empty queue, presses one key and allows at most one
// job. The last two rows type codes above 7Fh, which the field stores translated: 82h as E9h and
// 9Bh as F8h.
TEST_F(Keyboard, KeysGoToTheFieldTheRepliesOrTheShortcuts) {
  const RouteCase cases[] = {
      {"F1 on the desktop", Setup::kDesktop, kF1, &HelpAction, true, nullptr, false},
      {"Space on the desktop", Setup::kDesktop, kSpace, &SpaceAction, true, nullptr, false},
      {"Esc on the desktop", Setup::kDesktop, kEsc, &ExitAction, true, nullptr, false},
      {"Enter on the desktop, not in the table", Setup::kDesktop, kEnter, nullptr, false, nullptr, false},
      {"F1 with the shortcuts off", Setup::kDesktopNotFreezed, kF1, nullptr, false, nullptr, false},
      {"Enter in a requester", Setup::kRequester, kEnter, &OkAction, true, nullptr, false},
      {"Esc in a requester", Setup::kRequester, kEsc, &CanAction, true, nullptr, false},
      {"F1 in a requester", Setup::kRequester, kF1, nullptr, false, nullptr, false},
      {"Space in a requester", Setup::kRequester, kSpace, nullptr, false, nullptr, false},
      {"Enter without an OK reply", Setup::kRequesterNilReplies, kEnter, nullptr, false, nullptr, false},
      {"Esc without a cancel reply", Setup::kRequesterNilReplies, kEsc, nullptr, false, nullptr, false},
      {"Enter on a reply without action", Setup::kRequesterNoActions, kEnter, nullptr, false, nullptr, false},
      {"Enter in a field", Setup::kFieldInRequester, kEnter, &FieldAction, false, "ABC", false},
      {"Esc in a field", Setup::kFieldInRequester, kEsc, nullptr, false, "ABC", false},
      {"F1 in a field", Setup::kFieldInRequester, kF1, nullptr, false, "ABC", true},
      {"Space in a field", Setup::kFieldInRequester, kSpace, nullptr, false, "ABC ", true},
      {"Tab in a field", Setup::kFieldInRequester, {0x0F, 9}, nullptr, false, "ABC", true},
      {"Ctrl-A in a field", Setup::kFieldInRequester, {0x1E, 1}, nullptr, false, "ABC", true},
      {"82h in a field", Setup::kFieldInRequester, {0x12, 0x82}, nullptr, false, "ABC\xE9", true},
      {"9Bh in a field", Setup::kFieldInRequester, {0x27, 0x9B}, nullptr, false, "ABC\xF8", true},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    while (DeskTop.FirstRequester) CloseRequester();
    EndCursor();
    DestroySysQueue(SysQueue);
    // The jobs of the previous row were dropped without running, and it is the run that takes the
    // pending mark off a reply; left on, the mark would hold back the next reply.
    ok_.Flags = can_.Flags = 0;
    DeskTopFreezed = c.setup != Setup::kDesktopNotFreezed;
    GadgetType no_action{};
    switch (c.setup) {
      case Setup::kRequester:
        OpenReplyRequester(&ok_, &can_);
        break;
      case Setup::kRequesterNilReplies:
        OpenReplyRequester(nullptr, nullptr);
        break;
      case Setup::kRequesterNoActions:
        OpenReplyRequester(&no_action, &no_action);
        break;
      case Setup::kFieldInRequester:
        OpenReplyRequester(&ok_, &can_);
        // The focus has to come after the requester, since opening a window ends input.
        FocusField("ABC");
        break;
      default:
        break;
    }
    Press(c.key);
    const std::vector<Job> jobs = Jobs();
    if (c.job) {
      ASSERT_EQ(jobs.size(), 1u);
      EXPECT_EQ(jobs[0].info, c.job);
      if (c.with_gadget) {
        ASSERT_NE(jobs[0].response, nullptr);
        // A reply gadget holds its action in UserData. The shortcut gadgets have none, so for them
        // the comparison falls back to c.job and passes.
        EXPECT_EQ(jobs[0].response->UserData ? jobs[0].response->UserData : c.job, c.job);
        EXPECT_TRUE(jobs[0].response->Flags & GAD_INACTIVE);  // the pending mark
      } else {
        EXPECT_EQ(jobs[0].response, nullptr);
      }
    } else {
      EXPECT_TRUE(jobs.empty());
    }
    if (c.text) {
      EXPECT_EQ(Text(), c.text);
      EXPECT_EQ(!NoInput, c.input_after);
      EXPECT_EQ(CheckField(), "");
    }
  }
}

// Enter and then Esc read before the first reply ran: only the first is
// queued, so the second cannot close whatever lies below.
TEST_F(Keyboard, ASecondReplyWaitsUntilTheFirstHasRun) {
  OpenReplyRequester(&ok_, &can_);
  Press(kEnter);
  Press(kEsc);
  Press(kEnter);
  const std::vector<Job> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].info, &OkAction);
  RunQueue();
  EXPECT_FALSE(ok_.Flags & GAD_INACTIVE);
  // The first job has run and its mark is gone. OkAction closes nothing, so the requester is still
  // there to answer Esc.
  Press(kEsc);
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(Jobs()[0].info, &CanAction);
}

TEST_F(Keyboard, AltKeysActWhileBusyHeldOrTyping) {
  FocusField("AB");
  Busy = true;
  Press({0x1E, 'a'});
  EXPECT_EQ(Text(), "AB");
  Busy = false;
  MouseHold = true;
  Press({0x1E, 'a'});
  EXPECT_EQ(Text(), "AB");
  // Alt-F9 and Alt-F10 are taken before the field sees them.
  Press(kAltF9);
  Press(kAltF10);
  EXPECT_EQ(Text(), "AB");
  EXPECT_FALSE(NoInput);
  Busy = true;
  // MouseHold is still set from above, so Alt-X is tried with both states on and raises EndSMF all
  // the same.
  Press(kAltX);
  EXPECT_TRUE(shell::EndSMF);
  MouseHold = false;
  Busy = false;
  Press({0x1E, 'a'});
  EXPECT_EQ(Text(), "ABa");
}

// Alt-F9 and Alt-F10 act over a requester with a focused field, busy or
// held: the system requester opens in front (ending input, as every opening
// window does), Enter then closes it through its own OK reply, and the next
// Enter is again the first requester's.
int chord_windows_opened = 0;
// Global, because the requester still refers to this gadget after OpenTestSysReq has returned.
GadgetType sys_ok{};
void CloseSysReq() { CloseRequester(); }
void OpenTestSysReq() {
  sys_ok = GadgetType{};
  sys_ok.UserData = &CloseSysReq;
  OpenRequester(200, 85, 240, 167, nullptr, nullptr, PatternColour(15), nullptr, 0, &sys_ok, nullptr);
}

TEST_F(Keyboard, AltF9AndAltF10ActOverARequester) {
  chord_windows_opened = 0;
  SetAltKeyHooks({.open_accord_analyzer = [] { ++chord_windows_opened; }, .open_sys_req = &OpenTestSysReq});
  OpenReplyRequester(&ok_, &can_);
  RequesterType* first = DeskTop.FirstRequester;
  FocusField("AB");
  Press(kAltF9);
  EXPECT_EQ(chord_windows_opened, 1);
  EXPECT_EQ(Text(), "AB");
  // The Alt-F9 hook only counts here and opens no window, so the field keeps its focus; the
  // Alt-F10 hook below does open one.
  EXPECT_FALSE(NoInput);
  Busy = true;
  MouseHold = true;
  Press(kAltF10);
  // Both states block ordinary keys, so they are cleared before Enter is pressed.
  Busy = false;
  MouseHold = false;
  ASSERT_NE(DeskTop.FirstRequester, first);
  EXPECT_EQ(DeskTop.FirstRequester->OK_Reply, &sys_ok);
  EXPECT_TRUE(NoInput);
  EXPECT_EQ(DeskTop.InputChannel, nullptr);
  Press(kEnter);
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(Jobs()[0].info, &CloseSysReq);
  // Enter only queued the reply; the requester closes when CloseSysReq runs here.
  RunQueue();
  EXPECT_EQ(DeskTop.FirstRequester, first);
  Press(kEnter);
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(Jobs()[0].info, &OkAction);
  EXPECT_EQ(Text(), "AB");
}

// Of the keys a, 1, Space, 0, 82h and 9, the integer field keeps the digits and reads 109. A size
// of 3 leaves room for two characters, so z is refused; StringLen 3 counts one more than the text
// "xy".
TEST_F(Keyboard, IntegerFieldsTakeDigitsAndFullFieldsNothing) {
  FocusField("", 32, STR_INTEGER);
  for (const Key k : {Key{0x1E, 'a'}, Key{0x02, '1'}, Key{0x39, ' '}, Key{0x0B, '0'}, Key{0x12, 0x82}, Key{0x0A, '9'}})
    Press(k);
  EXPECT_EQ(Text(), "109");
  EXPECT_EQ(CheckField(), "");
  FocusField("", 3);
  for (const char c : std::string("xyz")) Press({0x2D, static_cast<std::uint8_t>(c)});
  EXPECT_EQ(Text(), "xy");
  EXPECT_EQ(info_.StringLen, 3);
  EXPECT_EQ(CheckField(), "");
}

// A key ends shuffle play: its three lists go back to the heap, the status
// picture shows the playing or the stopped face again (byte column 16 or 20
// of the status bitmap), and the auto-shuffle countdown restarts. Without
// shuffle play the picture is left alone; the countdown restarts anyway.
TEST_F(Keyboard, AKeyEndsShufflePlay) {
  const struct {
    bool shuffling, playing;
    int face_column;  // -1: the picture is not drawn
  } cases[] = {{true, false, 20}, {true, true, 16}, {false, false, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shuffling) + std::to_string(c.playing));
    // Taken before the lists are made, so the same figure after the key shows that they were
    // released.
    const std::size_t heap_before = machine_->heap().Used();
    shell::CreateSortedList(playback::ShufLists.files);
    shell::CreateSortedList(playback::ShufLists.dirs);
    ASSERT_NE(playback::ShufLists.dirs, nullptr);
    // This is a second pointer to the dirs list, not a list of its own, so the key has to clear it
    // as well.
    playback::ShufLists.last_dir = playback::ShufLists.dirs;
    playback::Shuffling = c.shuffling;
    playback::PLAYING = c.playing;
    // Not 0, so that the restart at 0 shows.
    C_AutoShuffleTime = 500;
    // Colour 9 covers the whole area compared below, so a picture that was not drawn reads as 9
    // everywhere.
    DrawFillBox(0, 0, 64, 30, 9);
    Press({0x1E, 'a'});
    EXPECT_FALSE(playback::Shuffling);
    EXPECT_EQ(C_AutoShuffleTime, 0u);
    int wrong = 0;
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 32; ++x) {
        // The picture is 32 by 22 pixels and lands at x = 7. Its column counts bytes, so column 20
        // starts at pixel 160 of a bitmap 24 bytes wide.
        const std::uint8_t want = c.face_column < 0 ? 9 : BitmapPixel(GFX_Lib[GFX_Status], 24, 8 * c.face_column + x, y);
        wrong += GetPix(7 + x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
    if (c.shuffling) {
      EXPECT_EQ(playback::ShufLists.files, nullptr);
      EXPECT_EQ(playback::ShufLists.dirs, nullptr);
      EXPECT_EQ(playback::ShufLists.last_dir, nullptr);
      EXPECT_EQ(machine_->heap().Used(), heap_before);
    } else {
      // No shuffle play ended in this row, so it calls EndShuffle itself for the lists it made.
      playback::EndShuffle();
    }
  }
  playback::PLAYING = false;
}

TEST_F(Keyboard, ShiftPressedReadsEitherShiftKey) {
  const struct {
    std::uint8_t flags;
    // Bits 0 and 1 of the BIOS flags are the two Shift keys; 4 and 8 are Ctrl and Alt, which must
    // not count.
    bool shift;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {8, false}};
  for (const auto& c : cases) {
    machine_->bios().SetShiftFlags(c.flags);
    EXPECT_EQ(ShiftPressed(), c.shift) << int(c.flags);
  }
}

}  // namespace
}  // namespace gui
