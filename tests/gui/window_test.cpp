#include <gtest/gtest.h>

#include "window_fixture.h"

namespace gui {
namespace {

using Windows = WindowTest;

TEST_F(Windows, OriginsFollowTheFrameAndTheTitleBar) {
  struct Case {
    std::uint16_t flags;
    int upperLeftX, upperLeftY;
  } cases[] = {
      {WIN_BARLESS, 62, 64},
      {0, 62, 86},
      {WIN_BARLESS | WIN_BORDERLESS, 57, 59},
      {WIN_BORDERLESS, 57, 81},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    WindowType* w = Plain(50, 50, 100, 60, c.flags);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->UpperLeftX, c.upperLeftX);
    EXPECT_EQ(w->UpperLeftY, c.upperLeftY);
    EXPECT_EQ(w->Flags, c.flags | WIN_ACTIVE);
    CloseWindow(w);
  }
}

// Column x = 100 of a titled 100 x 60 window at (50, 50), worked out from
// the frame rules: border, band, title bar (outline, two three-colour rects,
// fill), body frame (five insets), interior, and back out.
TEST_F(Windows, ATitledWindowHasItsFramePixelByPixel) {
  std::vector<std::uint8_t> column(60, 0xFF);
  const auto set = [&](int from, int to, std::uint8_t col) {
    for (int y = from; y <= to; ++y) column[static_cast<std::size_t>(y - 50)] = col;
  };
  set(50, 50, 0);    // outer border
  set(51, 54, 7);    // active band
  set(55, 55, 0);    // title bar outline
  set(56, 56, 15);   // outer three-colour rect, top
  set(57, 57, 3);    // inner three-colour rect, top
  set(58, 74, 4);    // title bar fill
  set(75, 75, 5);    // inner rect, bottom
  set(76, 76, 5);    // outer rect, bottom
  set(77, 77, 0);    // title outline bottom = body outline top
  set(78, 78, 5);    // inset 1 top
  set(79, 79, 4);    // inset 2
  set(80, 80, 3);    // inset 3 top
  set(81, 81, 0);    // inset 4
  set(82, 99, 15);   // interior, colour 15
  set(100, 100, 0);  // inset 4 bottom
  set(101, 101, 5);  // inset 3 bottom
  set(102, 102, 4);  // inset 2 bottom
  set(103, 103, 3);  // inset 1 bottom
  set(104, 104, 0);  // body outline bottom
  set(105, 108, 7);  // band
  set(109, 109, 0);  // border
  WindowType* w = Plain(50, 50, 100, 60);
  ASSERT_NE(w, nullptr);
  for (int y = 50; y < 110; ++y) EXPECT_EQ(GetPix(100, y), column[static_cast<std::size_t>(y - 50)]) << "y " << y;
  // The title bar's corner pixels.
  EXPECT_EQ(GetPix(56, 75), 3);
  EXPECT_EQ(GetPix(142, 56), 3);
  EXPECT_EQ(GetPix(143, 56), 4);
  EXPECT_EQ(GetPix(57, 75), 4);
  // Nothing outside the rectangle changed.
  EXPECT_EQ(GetPix(49, 80), kDeskTopColour);
  EXPECT_EQ(GetPix(150, 80), kDeskTopColour);
  EXPECT_EQ(GetPix(100, 110), kDeskTopColour);
}

TEST_F(Windows, PatternFifteenFillsAndARealPatternTiles) {
  WindowType* filled = Plain(50, 50, 100, 60, WIN_BARLESS);
  ASSERT_NE(filled, nullptr);
  // Interior of a barless window at (50, 50): (60, 60) to (139, 99).
  for (int y = 60; y < 100; ++y)
    for (int x = 60; x < 140; ++x) ASSERT_EQ(GetPix(x, y), 15) << x << "," << y;
  CloseWindow(filled);

  GFX_Type tile{GFX_Pattern, 0, 0, 32, 32, 0, 0, 4};
  WindowType* tiled = OpenWindow(50, 50, 100, 60, WIN_BARLESS, nullptr, nullptr, &tile, nullptr, 1);
  ASSERT_NE(tiled, nullptr);
  const std::uint8_t* bitmap = GFX_Lib[GFX_Pattern];
  int differing = 0;
  for (int y = 60; y < 100; ++y)
    for (int x = 60; x < 140; ++x) {
      const std::uint8_t expected = BitmapPixel(bitmap, 4, (x - 60) % 32, (y - 60) % 32);
      ASSERT_EQ(GetPix(x, y), expected) << x << "," << y;
      differing += expected != 15;
    }
  EXPECT_GT(differing, 0);
  CloseWindow(tiled);
}

TEST_F(Windows, ClosingInReverseOrderRestoresTheScreenByteForByte) {
  Scramble();
  const Snapshot before = Snap();
  const std::uint32_t start = SaveBackOfs;
  WindowType* a = Plain(40, 30, 300, 200);
  ASSERT_NE(a, nullptr);
  WindowType* b = Plain(200, 100, 250, 150);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(DeskTop.FirstWindow, b);
  EXPECT_EQ(b->Next, a);
  EXPECT_EQ(DeskTop.FirstID, b->ID);
  EXPECT_EQ(SaveBackOfs, start + SaveUnderBytes(300, 200) + SaveUnderBytes(250, 150));
  CloseWindow(b);
  EXPECT_EQ(DeskTop.FirstID, a->ID);
  CloseWindow(a);
  EXPECT_EQ(DeskTop.FirstID, 0);
  EXPECT_EQ(DeskTop.FirstWindow, nullptr);
  EXPECT_EQ(SaveBackOfs, start);
  const Snapshot after = Snap();
  for (int p = 0; p < 4; ++p) {
    // The visible screen; the save-under area keeps what was pushed there.
    EXPECT_TRUE(std::equal(before[p].begin(), before[p].begin() + kVisibleBytes, after[p].begin())) << "plane " << p;
  }
  EXPECT_EQ(machine_->heap().Used(), heap_at_start_);
}

TEST_F(Windows, IdsCycleThroughOneTo255AndSkipOnesInUse) {
  for (int i = 1; i <= 255; ++i) {
    WindowType* w = Plain(10, 10, 40, 40);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->ID, i);
    CloseWindow(w);
  }
  WindowType* again = Plain(10, 10, 40, 40);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ID, 1);
  // The counter comes round to 1 while window 1 is still open.
  NextWindowID = 1;
  WindowType* next = Plain(100, 100, 40, 40);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->ID, 2);
  EXPECT_EQ(NextWindowID, 3);
  CloseWindow(next);
  CloseWindow(again);
}

TEST_F(Windows, OutOfHeapOpensNothing) {
  Scramble();
  const Snapshot before = Snap();
  const std::uint32_t start = SaveBackOfs;
  void* hog = machine_->heap().Allocate(machine_->heap().TotalFree() - sizeof(WindowType) + 1);
  ASSERT_NE(hog, nullptr);
  EXPECT_EQ(Plain(50, 50, 100, 60), nullptr);
  EXPECT_TRUE(song::SMF_MemError);
  EXPECT_EQ(DeskTop.FirstWindow, nullptr);
  EXPECT_EQ(SaveBackOfs, start);
  EXPECT_EQ(NextWindowID, 1);
  EXPECT_TRUE(Snap() == before);
  machine_->heap().Free(hog);
}

TEST_F(Windows, ClosingForgetsThePressedGadgetAndEndsInput) {
  GadgetType field{};
  field.Flags = GAD_SELECT;
  WindowType* w = Plain(50, 50, 100, 60);
  ASSERT_NE(w, nullptr);
  Tracking = true;
  TrackGad = LastPressedGad = &field;
  TrackWin = w;
  NoInput = false;
  DeskTop.InputChannel = &field;
  machine_->bios().PushKey({0x1E, 'a'});
  CloseWindow(w);
  EXPECT_FALSE(Tracking);
  EXPECT_EQ(TrackGad, nullptr);
  EXPECT_EQ(TrackWin, nullptr);
  EXPECT_EQ(LastPressedGad, nullptr);
  EXPECT_TRUE(NoInput);
  EXPECT_EQ(DeskTop.InputChannel, nullptr);
  EXPECT_EQ(field.Flags & GAD_SELECT, 0);
  EXPECT_FALSE(machine_->bios().KeyWaiting());
}

TEST_F(Windows, ANoSaveWindowClosesWithARepaintOfTheDesktop) {
  int shown = 0;
  static int* counter = nullptr;
  counter = &shown;
  SetDesktopHooks({.show_displays = [] { ++*counter; }});
  const std::uint32_t start = SaveBackOfs;
  WindowType* w = Plain(50, 50, 100, 60, WIN_NOSAVE);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SaveBackOfs, start);
  CloseWindow(w);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(GetPix(50, 50), kDeskTopColour);
  EXPECT_EQ(GetPix(148, 108), kDeskTopColour);
}

// The save-under stack holds 34976 bytes a plane; a 240 x 167 requester
// takes 5344. Without a check the seventh ran over the end of the planes.
TEST_F(Windows, StackedRequestersNeverOverflowTheSaveUnderStack) {
  Scramble();
  const Snapshot before = Snap();
  int opened = 0;
  for (int i = 0; i < 10; ++i) {
    song::SMF_MemError = false;
    if (Requester(200, 85, 240, 167)) {
      ++opened;
      EXPECT_FALSE(song::SMF_MemError);
    } else {
      EXPECT_TRUE(song::SMF_MemError);
    }
    ASSERT_LE(SaveBackOfs, kPlaneBytes);
  }
  // Five fit beside the room kept for the memory message.
  EXPECT_EQ(opened, 5);
  EXPECT_GE(kPlaneBytes - SaveBackOfs, kMemErrorSaveBytes);
  // The memory message itself still opens.
  MemReqOpen = true;
  RequesterType* memory = Requester(174, 81, 290, 168);
  EXPECT_NE(memory, nullptr);
  CloseRequester();
  MemReqOpen = false;
  for (int i = 0; i < opened; ++i) CloseRequester();
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(SaveBackOfs, kSaveBackStart);
  const Snapshot after = Snap();
  for (int p = 0; p < 4; ++p)
    EXPECT_TRUE(std::equal(before[p].begin(), before[p].begin() + kVisibleBytes, after[p].begin())) << "plane " << p;
  EXPECT_EQ(machine_->heap().Used(), heap_at_start_);
}

}  // namespace
}  // namespace gui
