#include "gui/mouse.h"

#include <vector>

#include "gui_fixture.h"
#include "pc/mouse_driver.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/vq_cfg.h"

namespace gui {
namespace {

struct Posted {
  std::int8_t button;
  std::int16_t x, y;
  bool hold;
};
std::vector<Posted> g_posted;

// Stands in for the desktop's mouse handler: records the message and, like
// it, gives a handled movement back.
void Record(MsgPtrType msg) {
  g_posted.push_back({msg->LButton, msg->X, msg->Y, msg->Hold});
  if (msg->LButton == 0) MouseMoveHandled();
}

class Pointer : public GuiTest {
 public:
  void SetUp() override {
    GuiTest::SetUp();
    g_posted.clear();
    driver_ = machine_->FindDevice<pc::MouseDriver>();
    ASSERT_NE(driver_, nullptr);
  }
  // Runs every queued message.
  void Drain() {
    while (PeekMsg()) {
    }
  }
  // Waits until the 80 Hz tick has just run.
  void AlignToTick() {
    const std::uint32_t t = SliceTime;
    while (SliceTime == t) machine_->Wait();
  }
  void WaitTicks(double ticks) { machine_->Delay(static_cast<pc::PcTime>(ticks * pc::ClocksToNs(kMouseTickDivisor))); }

  pc::MouseDriver* driver_ = nullptr;

  // The arrow as it must appear at (x, y): 'o' black, 'X' white, else the old pixel.
  void ExpectArrowAt(const Snapshot& under, int x, int y) {
    static const char* const rows[] = {"oo", "oXo", "oXXo", "oXXXo", "oXXXXo", "oXXXXXo", "oXXXXXXo",
                                       "oXXXXXXXo", "oXXXXXXXXo", "oXXXXXXXXXo", "oXXXXXXooooo", "oXXXoXXo",
                                       "oXXooXXo", "oXo..oXXo", "oo...oXXo", "o.....oXXo", "......oXXo",
                                       ".......oXXo", ".......oXXo", "........oo"};
    for (int r = 0; r < 20; ++r)
      for (int i = 0; rows[r][i]; ++i) {
        const char px = rows[r][i];
        if (x + i >= 640 || y + r >= 350) continue;
        const int want = px == 'o' ? 0 : px == 'X' ? 15 : PixelOf(under, x + i, y + r);
        ASSERT_EQ(GetPix(x + i, y + r), want) << "arrow pixel " << i << "," << r << " at " << x << "," << y;
      }
    ASSERT_EQ(GetPix(x + 12, y + 10), PixelOf(under, x + 12, y + 10));
  }
};

TEST_F(Pointer, ArrowIsDrawnPreShiftedAndHidingRestoresEveryByte) {
  Scramble();
  const Snapshot original = Snap();
  ASSERT_TRUE(MouseInit(639, 350));
  EXPECT_EQ(MouseHided, 0);
  ExpectArrowAt(original, 0, 0);
  // Positions at every shift, the right edge (cut) and the bottom (overhang).
  struct Case {
    int x, y;
    int bytes;
  } cases[] = {{3, 7, 5}, {101, 55, 5}, {607, 200, 5}, {608, 100, 4}, {620, 100, 3}, {639, 20, 1}, {300, 340, 5},
               {629, 349, 2}, {0, 0, 5}, {415, 213, 5}};
  for (const Case& c : cases) {
    MouseSetPosition(c.x, c.y);
    EXPECT_EQ(PtrBytes, c.bytes) << c.x;
    EXPECT_EQ(PtrOfs, c.y * 80 + c.x / 8);
    ExpectArrowAt(original, c.x, c.y);
    // Outside the pointer's bytes the visible screen is untouched.
    for (int y = 0; y < 350; ++y)
      for (int xb = 0; xb < 80; ++xb) {
        const bool under = y >= c.y && y < c.y + 32 && xb >= c.x / 8 && xb < c.x / 8 + c.bytes;
        if (under) continue;
        for (int p = 0; p < 4; ++p)
          ASSERT_EQ(vga_->Plane(p)[y * 80 + xb], original[static_cast<std::size_t>(p)][static_cast<std::size_t>(y * 80 + xb)])
              << "byte " << xb << " row " << y << " with the pointer at " << c.x << "," << c.y;
      }
  }
  // At y = 340 the rows below 349 went into the overhang band.
  MouseSetPosition(300, 340);
  bool overhangUsed = false;
  for (int r = 10; r < 32; ++r)
    for (int p = 0; p < 4; ++p)
      overhangUsed |= vga_->Plane(p)[(340 + r) * 80 + 37] != original[static_cast<std::size_t>(p)][static_cast<std::size_t>((340 + r) * 80 + 37)];
  EXPECT_TRUE(overhangUsed);
  Hide_Mouse();
  EXPECT_EQ(Snap(), original);
  // A primitive shows a hidden pointer again; a second hide must not paint
  // the save-under again.
  DrawFillBox(290, 330, 60, 20, 3);
  EXPECT_EQ(MouseHided, 0);
  Hide_Mouse();
  const Snapshot boxed = Snap();
  Hide_Mouse();
  EXPECT_EQ(Snap(), boxed);
}

TEST_F(Pointer, GuardHidesOnlyForOverlappingPrimitivesAndRedrawsOnTop) {
  Scramble();
  ASSERT_TRUE(MouseInit(639, 350));
  MouseSetPosition(200, 100);
  const Snapshot withPointer = Snap();
  // Far away: the pointer is not touched.
  DrawFillBox(400, 250, 100, 50, 7);
  EXPECT_EQ(MouseHided, 0);
  EXPECT_EQ(MouseFreezed, 0);
  for (int y = 100; y < 132; ++y)
    for (int x = 200; x < 240; ++x) {
      ASSERT_EQ(GetPix(x, y), PixelOf(withPointer, x, y));
    }
  // Under the pointer: the box is drawn, the pointer drawn again on top, and
  // removing the pointer shows the whole box.
  DrawFillBox(150, 80, 120, 60, 7);
  EXPECT_EQ(MouseHided, 0);
  EXPECT_EQ(MouseFreezed, 0);
  EXPECT_EQ(GetPix(200, 100), 0);   // the arrow's tip
  EXPECT_EQ(GetPix(201, 102), 15);  // its white body
  Hide_Mouse();
  for (int y = 80; y < 140; ++y)
    for (int x = 150; x < 270; ++x) {
      ASSERT_EQ(GetPix(x, y), 7) << x << "," << y;
    }
}

TEST_F(Pointer, GuardAreasFollowThePrimitive) {
  ASSERT_TRUE(MouseInit(639, 350));
  struct Case {
    int px, py;
    void (*draw)();
    bool hides;
  } cases[] = {
      {100, 100, [] { HoriDrawLine(140, 132, 10, 1, F_REPLACE); }, true},   // x - 40 .. , y - 32
      {100, 100, [] { HoriDrawLine(141, 132, 10, 1, F_REPLACE); }, false},
      {100, 100, [] { HoriDrawLine(140, 133, 10, 1, F_REPLACE); }, false},
      {100, 100, [] { HoriDrawLine(140, 98, 10, 1, F_REPLACE); }, true},    // y + 2
      {100, 100, [] { HoriDrawLine(140, 97, 10, 1, F_REPLACE); }, false},
      {100, 100, [] { HoriDrawLine(74, 110, 10, 1, F_REPLACE); }, true},    // x + w + 16
      {100, 100, [] { HoriDrawLine(73, 110, 10, 1, F_REPLACE); }, false},
      {100, 100, [] { VertDrawLine(130, 132, 5, 1, F_REPLACE); }, false},   // y - 32 < py, strict
      {100, 100, [] { VertDrawLine(130, 131, 5, 1, F_REPLACE); }, true},
      {100, 100, [] { VertDrawLine(82, 95, 5, 1, F_REPLACE); }, false},     // py < y + h, strict
      {100, 100, [] { VertDrawLine(82, 95, 6, 1, F_REPLACE); }, true},
      {100, 100, [] { SetPix(99, 99, 1); }, true},
      {100, 100, [] { SetPix(98, 99, 1); }, false},
      {100, 100, [] { DrawFillBox(140, 132, 5, 5, 1); }, true},
      {100, 100, [] { DrawFillBox(141, 100, 5, 5, 1); }, false},
  };
  for (const Case& c : cases) {
    MouseSetPosition(c.px, c.py);
    // A hide writes the save-under back and the show saves it again, so a
    // changed save-under byte shows on the screen only if the guard hid.
    const std::uint8_t shown = vga_->Plane(0)[PtrOfs];
    PtrSaveUnder[0] = static_cast<std::uint8_t>(PtrSaveUnder[0] ^ 0xFF);
    c.draw();
    EXPECT_EQ(vga_->Plane(0)[PtrOfs] != shown, c.hides) << "case " << (&c - cases);
    // Put the save-under right again for the next case.
    Hide_Mouse();
    DrawFillBox(0, 0, 640, 350, 0);
    Show_Mouse();
  }
}

TEST_F(Pointer, DoubleClicksNeedTheSecondPressWithinSixtyTicks) {
  ASSERT_TRUE(MouseInit(639, 350));
  MouseSetEventHandler(7, &Record);
  const auto clicks = [&](const std::vector<int>& gaps) {
    g_posted.clear();
    WaitTicks(100);
    AlignToTick();
    for (int gap : gaps) {
      driver_->HostButtons(true, false);
      driver_->HostButtons(false, false);
      WaitTicks(gap + 0.5);
    }
    Drain();
    std::vector<std::int8_t> buttons;
    for (const Posted& p : g_posted) buttons.push_back(p.button);
    return buttons;
  };
  EXPECT_EQ(clicks({59, 0}), (std::vector<std::int8_t>{1, -1, 2, -1}));
  EXPECT_EQ(clicks({60, 0}), (std::vector<std::int8_t>{1, -1, 1, -1}));
  EXPECT_EQ(clicks({1, 1, 0}), (std::vector<std::int8_t>{1, -1, 2, -1, 1, -1}));
  EXPECT_EQ(clicks({0, 0, 0, 0}), (std::vector<std::int8_t>{1, -1, 2, -1, 1, -1, 2, -1}));
  // The messages carry the position.
  driver_->HostMove(123, 45);
  driver_->HostButtons(true, false);
  g_posted.clear();
  Drain();
  ASSERT_FALSE(g_posted.empty());
  EXPECT_EQ(g_posted.back().x, 123);
  EXPECT_EQ(g_posted.back().y, 45);
}

TEST_F(Pointer, OnlyThreeMovementMessagesWaitButThePointerFollows) {
  Scramble();
  const Snapshot original = Snap();
  ASSERT_TRUE(MouseInit(639, 350));
  MouseSetEventHandler(7, &Record);
  for (int i = 1; i <= 6; ++i) driver_->HostMove(10 * i, 5 * i);
  EXPECT_EQ(GFXMsgsQueued(), 3);
  EXPECT_EQ(AcMoveEvents, 3);
  EXPECT_EQ(MouseX, 60);
  EXPECT_EQ(MouseY, 30);
  ExpectArrowAt(original, 60, 30);
  ASSERT_TRUE(PeekMsg());
  EXPECT_EQ(AcMoveEvents, 2);
  driver_->HostMove(70, 35);
  EXPECT_EQ(GFXMsgsQueued(), 3);
  // Button changes are always queued.
  driver_->HostButtons(true, false);
  EXPECT_EQ(GFXMsgsQueued(), 4);
  Drain();
  EXPECT_EQ(g_posted.back().button, 1);
  // While a primitive draws the event moves nothing; the primitive's guard
  // catches up afterwards.
  MouseFreezed = 0xFF;
  const Snapshot frozen = Snap();
  driver_->HostMove(300, 200);
  EXPECT_EQ(Snap(), frozen);
  MouseFreezed = 0;
  DrawFillBox(0, 340, 4, 4, 2);
  ExpectArrowAt(original, 300, 200);
}

TEST_F(Pointer, BusyPointerAppearsAfterThirteenTicksOfTheOutermostBusyPeriod) {
  ASSERT_TRUE(MouseInit(639, 350));
  MouseSetEventHandler(7, &Record);
  MouseSetPosition(320, 160);
  WaitTicks(100);
  AlignToTick();
  MakeBusy();
  WaitTicks(12.5);
  EXPECT_EQ(ActualMouseID, 0);
  MakeNotBusy();
  WaitTicks(30);
  EXPECT_EQ(ActualMouseID, 0) << "a short busy period never shows the busy pointer";
  AlignToTick();
  MakeBusy();
  MakeBusy();
  WaitTicks(12.5);
  EXPECT_EQ(ActualMouseID, 0);
  WaitTicks(1);
  EXPECT_EQ(ActualMouseID, 1);
  // The clock face: row 0 starts with four transparent pixels, then black.
  EXPECT_EQ(GetPix(324, 160), 0);
  EXPECT_EQ(GetPix(332, 170), 15);
  driver_->HostButtons(true, false);
  Drain();
  ASSERT_FALSE(g_posted.empty());
  EXPECT_TRUE(g_posted.back().hold);
  MakeNotBusy();
  EXPECT_TRUE(Busy);
  EXPECT_EQ(ActualMouseID, 1);
  MakeNotBusy();
  EXPECT_FALSE(Busy);
  EXPECT_EQ(ActualMouseID, 0);
  EXPECT_EQ(BusyCount, 0);
  MakeNotBusy();
  EXPECT_EQ(BusyCount, 0);
}

TEST_F(Pointer, ShapeChangeWhileFrozenWaitsForTheNextMove) {
  Scramble();
  const Snapshot original = Snap();
  ASSERT_TRUE(MouseInit(639, 350));
  MouseSetPosition(100, 100);
  const Snapshot arrow = Snap();
  MouseFreezed = 0xFF;
  MouseDefCursor(1);
  EXPECT_TRUE(MouseCurChg);
  EXPECT_EQ(Snap(), arrow);
  Move_Mouse();
  EXPECT_FALSE(MouseCurChg);
  EXPECT_NE(Snap(), arrow);
  EXPECT_EQ(GetPix(104, 100), 0);
  EXPECT_EQ(GetPix(100, 100), PixelOf(original, 100, 100));
  MouseFreezed = 0;
  Hide_Mouse();
  EXPECT_EQ(Snap(), original);
}

TEST_F(Pointer, InitRegistersTheEightyHertzTickAndEndHidesThePointer) {
  Scramble();
  const Snapshot original = Snap();
  ASSERT_TRUE(MouseInit(639, 350));
  bool found = false;
  for (int slot = 1; slot <= playback::Tm_MaxTimers; ++slot) {
    const auto& t = playback::Tm_Slot(slot);
    if (t.Active && t.Routine == &MouseTick) {
      found = true;
      EXPECT_EQ(t.Speed, 14914u);
    }
  }
  EXPECT_TRUE(found);
  // The slot first runs at the end of the period running when it was added.
  WaitTicks(10);
  const std::uint32_t start = SliceTime;
  WaitTicks(80 * 3);
  EXPECT_NEAR(static_cast<double>(SliceTime - start), 240.0, 1.0);
  MouseEnd();
  EXPECT_FALSE(MouseActive);
  EXPECT_EQ(MouseHided, 1);
  EXPECT_EQ(Snap(), original);
}

TEST(PointerWithoutMouse, InitFails) {
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.mouse_present = false;
  config.audio_device = "none";
  pc::Machine machine(config, pc::ClockMode::kSimulated);
  shell::MachineBinding binding(machine);
  ConGraphAttach(machine);
  MouseActive = false;
  MouseHided = 1;
  EXPECT_FALSE(MouseInit(639, 350));
  EXPECT_FALSE(MouseActive);
  ConGraphDetach();
}

TEST_F(Pointer, WithoutShufflePlayToAskTheCountdownNeverRuns) {
  shell::CfgData.AutoShuffle = true;
  shell::AutoShuffleTime = 2;
  for (int t = 0; t < 5; ++t) MouseTick();
  EXPECT_EQ(C_AutoShuffleTime, 0u);
  EXPECT_EQ(SysJobsQueued(), 0);
  shell::AutoShuffleTime = 0;
}

// The tick with shuffle play's answers, as the application wires them.
TEST_F(Pointer, AutoShuffleCountsOnlyWhileNothingElseRunsAndQueuesTheSearch) {
  SetAutoShuffleHooks({.may_run = &playback::AutoShuffleMayRun, .run = &playback::SearchShuffle});
  shell::CfgData.AutoShuffle = true;
  shell::AutoShuffleTime = 100;
  playback::Shuffling = false;
  playback::PLAYING = false;
  playback::Freeze = false;
  struct Stop {
    bool* flag;
  } stops[] = {{&playback::Shuffling}, {&playback::PLAYING}, {&playback::Freeze}, {&MouseHold},
               {&shell::CfgData.AutoShuffle}};
  for (const Stop& s : stops) {
    MouseTick();
    EXPECT_GT(C_AutoShuffleTime, 0u);
    *s.flag = !*s.flag;
    MouseTick();
    EXPECT_EQ(C_AutoShuffleTime, 0u);
    *s.flag = !*s.flag;
  }
  static int windowId = -1;
  SetMouseWindowHooks({.first_window_id = [] { return windowId; }});
  windowId = 3;
  MouseTick();
  EXPECT_EQ(C_AutoShuffleTime, 0u);
  windowId = -1;
  for (int t = 0; t < 99; ++t) MouseTick();
  EXPECT_EQ(SysJobsQueued(), 0);
  EXPECT_FALSE(Busy);
  MouseTick();
  ASSERT_EQ(SysJobsQueued(), 1);
  EXPECT_TRUE(Busy);
  EXPECT_EQ(C_AutoShuffleTime, 0u);
  SysType job = nullptr;
  GadgetType* response = nullptr;
  std::uint8_t data = 0;
  DeSysQueue(job, response, data);
  EXPECT_EQ(job, &playback::SearchShuffle);
  shell::AutoShuffleTime = 0;
}

}  // namespace
}  // namespace gui
