/*
 * Tests how requesters take the focus from the desktop and its windows and give it back. Opening
 * one records in WinStat what was active and deactivates it; closing restores just that, so nested
 * requesters unwind one level at a time. The colour of a window's band, read from the screen,
 * shows its state alongside the flags. Failed openings are checked against the screen, the heap
 * and the shared state from before.
 */
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace gui {
namespace {

using Requesters = WindowTest;

// Samples a pixel just inside the top left corner. The tests expect 7 for an active window, 8 for
// an inactive one and 13 for an active requester.
std::uint8_t BandOf(const WindowType* w) { return GetPix(w->X + 2, w->Y + 2); }

TEST_F(Requesters, FocusIsTakenAndGivenBackExactly) {
  WindowType* back = Plain(20, 20, 200, 150);
  WindowType* front = Plain(300, 20, 200, 150);
  ASSERT_TRUE(back && front);
  EXPECT_EQ(BandOf(back), 7);
  EXPECT_EQ(BandOf(front), 7);

  RequesterType* first = Requester(150, 100, 240, 120);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->WinStat, 0b111u);  // desktop, front, back
  EXPECT_EQ(DeskTop.Flags & DT_ACTIVE, 0);
  EXPECT_EQ(BandOf(back), 8);
  EXPECT_EQ(BandOf(front), 8);
  EXPECT_FALSE(back->Flags & WIN_ACTIVE);
  WindowType* firstWin = first->Window;
  ASSERT_NE(firstWin, nullptr);
  EXPECT_EQ(firstWin->Flags, WIN_REQWIN | WIN_ACTIVE);
  EXPECT_EQ(BandOf(firstWin), 13);
  // The display freeze is switched on by the first requester and off when the last one closes; the
  // nested one adds no call in either direction.
  EXPECT_EQ(Freezes(), std::vector<bool>{true});

  RequesterType* nested = Requester(200, 150, 200, 100);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->Prev, first);
  // Bit 0 is the desktop and bit 1 the frontmost window. The desktop and both plain windows were
  // already inactive, so their bits stay clear and closing this requester must not wake them.
  EXPECT_EQ(nested->WinStat, 0b10u);  // only the first requester's window
  EXPECT_EQ(BandOf(firstWin), 8);
  EXPECT_EQ(Freezes(), std::vector<bool>{true});

  CloseRequester();
  EXPECT_EQ(DeskTop.FirstRequester, first);
  EXPECT_EQ(BandOf(firstWin), 13);
  EXPECT_TRUE(firstWin->Flags & WIN_ACTIVE);
  EXPECT_EQ(BandOf(front), 8);
  EXPECT_EQ(DeskTop.Flags & DT_ACTIVE, 0);
  EXPECT_EQ(Freezes(), std::vector<bool>{true});

  CloseRequester();
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(BandOf(back), 7);
  EXPECT_EQ(BandOf(front), 7);
  EXPECT_TRUE((back->Flags & WIN_ACTIVE) && (front->Flags & WIN_ACTIVE));
  EXPECT_EQ(DeskTop.Flags & DT_ACTIVE, DT_ACTIVE);
  EXPECT_EQ(Freezes(), (std::vector<bool>{true, false}));
}

TEST_F(Requesters, AWindowThatWasInactiveStaysInactive) {
  WindowType* w = Plain(20, 20, 200, 150);
  ASSERT_NE(w, nullptr);
  DeactivateWindow(*w);
  DeskTop.Flags = 0;
  ASSERT_NE(Requester(150, 100, 240, 120), nullptr);
  // Nothing was active, so nothing is recorded, and closing has nothing to switch back on.
  EXPECT_EQ(DeskTop.FirstRequester->WinStat, 0u);
  CloseRequester();
  EXPECT_EQ(BandOf(w), 8);
  EXPECT_EQ(DeskTop.Flags & DT_ACTIVE, 0);
}

TEST_F(Requesters, ClosingWithNoneOpenDoesNothing) {
  const Snapshot before = Snap();
  CloseRequester();
  EXPECT_TRUE(Snap() == before);
  EXPECT_TRUE(Freezes().empty());
  EXPECT_EQ(DeskTop.Flags, DT_ACTIVE);
}

// Enough heap for the requester record but not for its window: everything
// the opening changed is taken back.
TEST_F(Requesters, AFailedWindowLeavesNoTrace) {
  struct Case {
    const char* what;
    // Bytes left free on the heap. Each value is one short of what is needed: in the second case
    // the requester record fits, and sizeof(WindowType) - 1 bytes remain for the window.
    std::size_t leave;
  } cases[] = {
      {"no room for the requester", sizeof(RequesterType) - 1},
      {"no room for its window", sizeof(RequesterType) + sizeof(WindowType) - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowType* w = Plain(20, 20, 200, 150);
    ASSERT_NE(w, nullptr);
    const Snapshot before = Snap();
    const std::uint32_t ofs = SaveBackOfs;
    const std::uint8_t nextId = NextWindowID;
    song::SMF_MemError = false;
    Freezes().clear();
    // Takes the rest of the heap as a single block, so the free memory has to be in one piece
    // here.
    void* hog = machine_->heap().Allocate(machine_->heap().TotalFree() - c.leave);
    ASSERT_NE(hog, nullptr);
    EXPECT_EQ(Requester(150, 100, 240, 120), nullptr);
    EXPECT_TRUE(song::SMF_MemError);
    EXPECT_EQ(DeskTop.FirstRequester, nullptr);
    EXPECT_EQ(DeskTop.FirstWindow, w);
    EXPECT_TRUE(w->Flags & WIN_ACTIVE);
    EXPECT_EQ(DeskTop.Flags & DT_ACTIVE, DT_ACTIVE);
    EXPECT_EQ(SaveBackOfs, ofs);
    EXPECT_EQ(NextWindowID, nextId);
    // Freeze, if it was set, is clear again.
    EXPECT_TRUE(Freezes().empty() || Freezes().back() == false);
    EXPECT_TRUE(Snap() == before);
    EXPECT_FALSE(Busy);
    machine_->heap().Free(hog);
    CloseWindow(w);
  }
  // With the hog and the window freed in each round, anything still in use was left behind by a
  // failed opening.
  EXPECT_EQ(machine_->heap().Used(), heap_at_start_);
}

TEST_F(Requesters, TheFirstClearsTheKeyboardDisplayBeforeItIsLinked) {
  // Static because the hook is a lambda without captures; cleared by hand since it outlives a run
  // of the test.
  static std::vector<bool> linked;
  linked.clear();
  SetDesktopHooks({.clear_klaver = [] { linked.push_back(DeskTop.FirstRequester != nullptr); }});
  ASSERT_NE(Requester(150, 100, 240, 120), nullptr);
  ASSERT_NE(Requester(160, 110, 240, 120), nullptr);
  // One entry means the second requester did not clear the display again, and false means the
  // first was not yet linked when the hook ran.
  EXPECT_EQ(linked, std::vector<bool>{false});
}

}  // namespace
}  // namespace gui
