// The mouse driving gadgets, from the mouse driver's event routine through
// MouseEvent, ChangeGadget and the kinds' handlers to the queued actions, on
// the 80 Hz time base stepped by hand.
#include <gtest/gtest.h>

#include "gadget_fixture.h"
#include "gui/text_edit.h"

namespace gui {
namespace {

// Both pictures fill the same 74 x 27 block, so BlockMismatches over that block tells which of the
// two is on the screen. The gadget is returned by value with a null NextGadget; the test that
// holds it links it into a chain.
GadgetType OkButton(int x, int y, SysType action, std::uint16_t flags = 0) {
  GadgetType g = MakeGadget(x, y, 74, 27, GADGET_BOOL, flags, nullptr, action);
  g.GadgetRender = kOkNormal;
  g.SelectRender = kOkPressed;
  return g;
}

class GadgetInput : public GadgetTest {
 protected:
  // Puts a chain on the desktop and draws it.
  void OnDesktop(std::initializer_list<GadgetType*> gadgets) {
    // Links the gadgets through NextGadget in the order given, which is also the numbering that
    // MutualExclude masks refer to. The list must not be empty, since its first element is read
    // unconditionally. The desktop keeps plain pointers, so the gadgets have to stay alive as long
    // as mouse input may reach them.
    GadgetType* prev = nullptr;
    for (GadgetType* g : gadgets) {
      if (prev) prev->NextGadget = g;
      prev = g;
    }
    DeskTop.FirstGadget = *gadgets.begin();
    PrintGadgets(0, 0, DeskTop.FirstGadget, nullptr);
  }
  // One letter per action run, in running order, so a single comparison checks which actions ran,
  // how often and in what sequence.
  std::string Names() const {
    std::string s;
    for (const ActionRecord& a : Actions()) s += a.name;
    return s;
  }
  // Times are relative to start, so the expected lists do not depend on where SliceTime stood when
  // the test began.
  std::vector<std::uint32_t> TicksOfCalls(std::uint32_t start) const {
    std::vector<std::uint32_t> t;
    for (const ActionRecord& a : Actions()) t.push_back(a.tick - start);
    return t;
  }
};

// The picture follows the pointer while the button stays down: pressed inside, normal outside,
// pressed again on return. Only the place of the release decides about the action. The click at
// the end proves that the abandoned press left nothing behind that would block the next one.
TEST_F(GadgetInput, APressDraggedOutAndReleasedOutsideQueuesNothingAndRestoresThePicture) {
  GadgetType ok = OkButton(100, 100, &ActionA);
  OnDesktop({&ok});
  Down(120, 110);
  EXPECT_EQ(BlockMismatches(100, 100, 74, 27, kOkPressed), 0);
  Move(300, 300);
  EXPECT_EQ(BlockMismatches(100, 100, 74, 27, kOkNormal), 0);
  Move(130, 112);
  EXPECT_EQ(BlockMismatches(100, 100, 74, 27, kOkPressed), 0);
  Move(300, 300);
  Up(300, 300);
  EXPECT_EQ(BlockMismatches(100, 100, 74, 27, kOkNormal), 0);
  EXPECT_EQ(ok.Flags, 0);
  EXPECT_EQ(Names(), "");
  EXPECT_FALSE(Tracking);

  Click(120, 110);
  ASSERT_EQ(Names(), "A");
  EXPECT_EQ(Actions()[0].data, DAT_SINGLE);
  EXPECT_EQ(ok.Flags, 0);  // the pending mark is gone once the action ran
  EXPECT_EQ(BlockMismatches(100, 100, 74, 27, kOkNormal), 0);
}

// All three buttons share one rectangle, and the two that must be skipped come first in the chain
// with ActionB. If either took the click, a B or a missing A would show it. With x = 100 and a
// width of 74, columns 100 and 174 are both outside, while 101 is inside.
TEST_F(GadgetInput, TheHitTestIsStrictAndSkipsInactiveAndInvisibleGadgets) {
  GadgetType inactive = OkButton(100, 100, &ActionB, GAD_INACTIVE);
  GadgetType invisible = OkButton(100, 100, &ActionB, GAD_INVISIBLE);
  GadgetType ok = OkButton(100, 100, &ActionA);
  OnDesktop({&inactive, &invisible, &ok});
  Click(100, 110);  // the left edge is no part of it
  Click(174, 110);  // nor the right one
  EXPECT_EQ(Names(), "");
  Click(101, 101);
  EXPECT_EQ(Names(), "A");
}

TEST_F(GadgetInput, ARepeatButtonActsAtOnceThenAfter40ThenEvery5Ticks) {
  GadgetType rep = OkButton(100, 100, &ActionA, GAD_REPEAT);
  OnDesktop({&rep});
  const std::uint32_t start = SliceTime;
  Down(120, 110);
  Ticks(80);
  // The first call comes with the press itself, at tick 0. After the delay of 40 ticks, the calls
  // from 45 to 80 add eight more, which makes the 10 counted after the release.
  EXPECT_EQ(TicksOfCalls(start), (std::vector<std::uint32_t>{0, 40, 45, 50, 55, 60, 65, 70, 75, 80}));
  EXPECT_EQ(SysJobsQueued(), 0);  // called directly, not queued
  Up(120, 110);
  Ticks(20);
  EXPECT_EQ(Actions().size(), 10u);  // and the release queues no action of its own
}

// Calls come at 0 and 40, and the pointer leaves at tick 42, before the one due at 45. It returns
// at 42 + 20 = 62, and the 5 ticks count from there: 67 and 72. Had the old rhythm run on outside,
// the calls would fall on 65 and 70 instead. Missed calls are not made up.
TEST_F(GadgetInput, ARepeatPausesOutsideAndResumesFiveTicksAfterReturning) {
  GadgetType rep = OkButton(100, 100, &ActionA, GAD_REPEAT);
  OnDesktop({&rep});
  const std::uint32_t start = SliceTime;
  Down(120, 110);
  Ticks(42);
  Move(300, 300);
  Ticks(20);
  Move(120, 110);
  Ticks(10);
  Up(120, 110);
  Ticks(20);
  EXPECT_EQ(TicksOfCalls(start), (std::vector<std::uint32_t>{0, 40, 67, 72}));
}

TEST_F(GadgetInput, ARepeatReleasedBeforeItsFirstJobDoesNothing) {
  GadgetType rep = OkButton(100, 100, &ActionA, GAD_REPEAT);
  OnDesktop({&rep});
  // Both events are posted before the main loop runs, unlike with Down and Up, which empty the
  // queue after each event. The release is thus already waiting when the press is handled.
  MouEventHandler(2, 1, 120, 110);
  MouEventHandler(4, 0, 120, 110);
  RunQueue();
  Ticks(60);
  EXPECT_EQ(Names(), "");
}

// The drivers' port radios: four three-state buttons whose masks name the
// other three (bit k = the k-th gadget of the chain), then an OK button.
class DriverRadios : public GadgetInput {
 protected:
  void SetUp() override {
    GadgetInput::SetUp();
    // Each mask leaves out its own bit: 0x0D is binary 1101, so the second button excludes the
    // first, third and fourth. Bit 4, the OK button, is in none of them.
    const std::uint32_t masks[4] = {0x0E, 0x0D, 0x0B, 0x07};
    for (int i = 0; i < 4; ++i) {
      // Status 0 means chosen and 1 not chosen, so the second radio starts as the chosen one. The
      // pictures stored here are the unchosen pair; the chosen pair goes into the gadget itself
      // below.
      info_[i] = ThreeStateInfoType{kRadioOff, kRadioOffSelect, static_cast<std::uint8_t>(i == 1 ? 0 : 1)};
      radio_[i] = MakeGadget(32, 30 + 15 * i, 24, 15, GADGET_BOOL, GAD_THREESTATE, &info_[i], &ActionA);
      radio_[i].GadgetRender = kRadioOn;
      radio_[i].SelectRender = kRadioOnSelect;
      radio_[i].MutualExclude = masks[i];
      // The address of ok_ can be taken before its contents are assigned, because the member
      // itself does not move. OkButton gives it a null NextGadget, which ends the chain of five.
      radio_[i].NextGadget = i < 3 ? &radio_[i + 1] : &ok_;
    }
    ok_ = OkButton(28, 118, &ActionB);
    request_ = OpenRequester(200, 80, 140, 190, &radio_[0], nullptr, PatternColour(10), nullptr, 1, nullptr, nullptr);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use request_
    // without checking it again.
    ASSERT_NE(request_, nullptr);
  }
  // Gadget coordinates count from the window's corner while the mouse and GetPix use screen
  // coordinates, so the window's position is added at each call.
  int X(int i) const { return request_->Window->UpperLeftX + radio_[i].X; }
  int Y(int i) const { return request_->Window->UpperLeftY + radio_[i].Y; }

  ThreeStateInfoType info_[4];
  GadgetType radio_[4];
  GadgetType ok_;
  RequesterType* request_ = nullptr;
};

TEST_F(DriverRadios, AClickChoosesOneAndRedrawsOnlyTheMembersThatChanged) {
  // Without this step a needless redraw of the first or fourth radio would paint the pixels
  // already there, and Changed could not notice it.
  Scramble();
  const Snapshot scrambled = Snap();
  Click(X(2) + 5, Y(2) + 5);
  EXPECT_EQ(info_[0].Status, 1);
  EXPECT_EQ(info_[1].Status, 1);
  EXPECT_EQ(info_[2].Status, 0);
  EXPECT_EQ(info_[3].Status, 1);
  EXPECT_EQ(BlockMismatches(X(2), Y(2), 24, 15, kRadioOn), 0);
  EXPECT_EQ(BlockMismatches(X(1), Y(1), 24, 15, kRadioOff), 0);
  for (auto p : Changed(scrambled, Snap())) {
    EXPECT_TRUE(InRect(p, X(1), Y(1), 24, 15) || InRect(p, X(2), Y(2), 24, 15)) << p.first << "," << p.second;
  }
  ASSERT_EQ(Names(), "A");
  EXPECT_EQ(Actions()[0].data, DAT_SINGLE);
  EXPECT_EQ(radio_[2].Flags, GAD_THREESTATE);

  Actions().clear();
  // Paints the whole group afresh over the scrambled screen. The second half needs a proper
  // picture to start from, since it expects the abandoned press to bring back exactly these
  // pixels.
  PrintGadgets(request_->Window->UpperLeftX, request_->Window->UpperLeftY, &radio_[0], request_->Window);
  const Snapshot chosen = Snap();
  Down(X(0) + 5, Y(0) + 5);
  EXPECT_EQ(BlockMismatches(X(0), Y(0), 24, 15, kRadioOffSelect), 0);  // pressed look of the unchosen pair
  Move(X(0) + 100, Y(0) + 5);
  Up(X(0) + 100, Y(0) + 5);
  EXPECT_EQ(info_[0].Status, 1);
  EXPECT_EQ(info_[2].Status, 0);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(Changed(chosen, Snap()).size(), 0u);
}

// The first click hits a desktop button but no gadget of the requester, so nothing runs. Then a
// radio is laid over the same rectangle, and the same click gives A and not B.
TEST_F(DriverRadios, WithARequesterOpenClicksAnywhereAreTestedAgainstItsGadgets) {
  GadgetType desk = OkButton(10, 10, &ActionB);
  DeskTop.FirstGadget = &desk;
  Click(20, 20);
  EXPECT_EQ(Names(), "");
  // A requester gadget reaching outside the requester's window still takes
  // the click there.
  radio_[0].X = static_cast<std::int16_t>(10 - request_->Window->UpperLeftX);
  radio_[0].Y = static_cast<std::int16_t>(10 - request_->Window->UpperLeftY);
  radio_[0].Wide = 74;
  radio_[0].Heigh = 27;
  Click(20, 20);
  EXPECT_EQ(Names(), "A");
  EXPECT_EQ(info_[0].Status, 0);
}

// Two ways for a press to be lost: its message waits while a requester opens, or it comes between
// MakeBusy and MakeNotBusy. In both cases the later release finds no press to complete and must
// not run the action. The last click shows that the button still works.
TEST_F(GadgetInput, StaleMessagesAndPressesMadeWhileBusyAreDropped) {
  GadgetType ok = OkButton(100, 100, &ActionA);
  OnDesktop({&ok});
  // Stamped before a requester opened: it never reaches a gadget.
  MouEventHandler(2, 1, 120, 110);
  RequesterType* r =
      OpenRequester(300, 200, 200, 100, nullptr, nullptr, PatternColour(10), nullptr, 1, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  RunQueue();
  Up(120, 110);
  CloseRequester();
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(ok.Flags, 0);

  MakeBusy();
  Down(120, 110);
  MakeNotBusy();
  Up(120, 110);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(BlockMismatches(100, 100, 74, 27, kOkNormal), 0);
  Click(120, 110);
  EXPECT_EQ(Names(), "A");
}

// The press is stopped halfway, after the capture but before its job has run. As the window has
// closed again by then, comparing the front window ID alone would find a match and let the press
// through, so the job must be recognised as outdated in another way.
TEST_F(GadgetInput, APressWhoseWindowArrangementCameAndWentReachesNothing) {
  GadgetType ok = OkButton(100, 100, &ActionA);
  OnDesktop({&ok});
  MouEventHandler(2, 1, 120, 110);
  ASSERT_TRUE(PeekMsg());  // MouseEvent: the capture starts and the press is queued
  ASSERT_TRUE(Tracking);
  WindowType* w = OpenWindow(300, 200, 100, 80, 0, nullptr, nullptr, PatternColour(10), nullptr, 1);
  ASSERT_NE(w, nullptr);
  CloseWindow(w);  // the front window ID is the desktop's again
  RunQueue();
  Up(120, 110);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(ok.Flags, 0);
}

TEST_F(GadgetInput, ClosingARequesterEndsTheRepeatOfItsButton) {
  GadgetType rep = OkButton(10, 10, &ActionA, GAD_REPEAT);
  RequesterType* r = OpenRequester(200, 80, 200, 100, &rep, nullptr, PatternColour(10), nullptr, 1, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  Down(r->Window->UpperLeftX + 20, r->Window->UpperLeftY + 20);
  Ticks(45);
  // Ticks 0, 40 and 45. Without the end of the repeat, the next 50 ticks would add ten more calls.
  EXPECT_EQ(Actions().size(), 3u);
  CloseRequester();  // as Esc would
  Ticks(50);
  EXPECT_EQ(Actions().size(), 3u);
  Up(0, 0);
  EXPECT_FALSE(Tracking);
}

TEST_F(GadgetInput, OpeningAWindowEndsARepeatOnTheDesktop) {
  GadgetType rep = OkButton(100, 100, &ActionA, GAD_REPEAT);
  OnDesktop({&rep});
  Down(120, 110);
  ASSERT_EQ(Actions().size(), 1u);
  ASSERT_NE(OpenWindow(300, 200, 100, 80, 0, nullptr, nullptr, PatternColour(10), nullptr, 1), nullptr);
  // Only the call at tick 0 has been made. A repeat still alive would add five here, at 40, 45,
  // 50, 55 and 60.
  Ticks(60);
  EXPECT_EQ(Actions().size(), 1u);
}

TEST_F(GadgetInput, MouseHoldLastsFromPressToReleaseWhateverMoves) {
  GadgetType ok = OkButton(100, 100, &ActionA);
  OnDesktop({&ok});
  Down(120, 110);
  EXPECT_TRUE(MouseHold);
  Move(125, 112);
  EXPECT_TRUE(MouseHold);
  Move(400, 300);
  EXPECT_TRUE(MouseHold);
  Up(400, 300);
  EXPECT_FALSE(MouseHold);
}

// Leaves no record, so Names shows only ActionA and ActionB. The test queues it ahead of ActionB
// without a gadget, so it marks no button as pending.
void Nothing() {}

// A job for the held button (a shortcut key) is still pending at the
// release: the release keeps its pending mark, so the button lives on.
TEST_F(GadgetInput, AReleaseKeepsThePendingMarkOfAJobQueuedWhileHeld) {
  GadgetType ok = OkButton(100, 100, &ActionA);
  OnDesktop({&ok});
  Down(120, 110);
  PutSys(&Nothing, nullptr, DAT_UNDEF);
  PutSys(&ActionB, &ok, DAT_UNDEF);
  // PutSys with a gadget sets GAD_INACTIVE as the pending mark, the same flag that makes the hit
  // test skip a gadget. If it outlived the job, the button would never react again, which the
  // click at the end would reveal.
  ASSERT_TRUE(ok.Flags & GAD_INACTIVE);
  Up(120, 110);
  // The release adds no A, since the button already has a job pending.
  EXPECT_EQ(Names(), "B");
  EXPECT_EQ(ok.Flags, 0);
  Click(120, 110);
  EXPECT_EQ(Names(), "BA");
}

TEST_F(GadgetInput, ToggleButtonsAndToggleRadioGroups) {
  GadgetType a = OkButton(10, 10, &ActionA, GAD_TOGGLE | GAD_RADIO);
  GadgetType b = OkButton(10, 50, &ActionB, GAD_TOGGLE | GAD_RADIO | GAD_SELECT);
  GadgetType c = OkButton(10, 90, &ActionB, GAD_TOGGLE);
  // Bit 1 names b and bit 0 names a, by their places in the chain. The third button is a plain
  // toggle outside the group.
  a.MutualExclude = 0x2;
  b.MutualExclude = 0x1;
  OnDesktop({&a, &b, &c});
  Click(20, 20);
  EXPECT_TRUE(a.Flags & GAD_SELECT);
  EXPECT_FALSE(b.Flags & GAD_SELECT);
  EXPECT_EQ(BlockMismatches(10, 10, 74, 27, kOkPressed), 0);
  EXPECT_EQ(BlockMismatches(10, 50, 74, 27, kOkNormal), 0);
  Click(20, 20);  // a chosen radio stays chosen
  EXPECT_TRUE(a.Flags & GAD_SELECT);
  Click(20, 100);
  EXPECT_TRUE(c.Flags & GAD_SELECT);
  Click(20, 100);
  EXPECT_FALSE(c.Flags & GAD_SELECT);
  Down(20, 100);
  Move(300, 300);
  Up(300, 300);
  EXPECT_FALSE(c.Flags & GAD_SELECT);
  // The second click on a runs its action again although the selection does not change. Both Bs
  // come from c, as b is never clicked, and the press dragged off c adds none.
  EXPECT_EQ(Names(), "AABB");
}

// The gadget points at the info in the same object, so a copied Slider would still work on the
// original's info. Build it in place. The four colours differ, so one pixel tells the track (8),
// the lit page area (11), the knob (12) and the held knob (13) apart.
struct Slider {
  PropInfoType info{};
  GadgetType g{};
  Slider(std::uint16_t flags, std::uint16_t pot, std::uint16_t body, std::uint16_t step, SysType action) {
    info.Flags = flags;
    info.Pot = pot;
    info.Body = body;
    info.Step = step;
    info.BodyCol = 8;
    info.BodySelCol = 11;
    info.KnopCol = 12;
    info.KnopSelCol = 13;
    info.Wide = 40;
    info.Heigh = 13;
    g = MakeGadget(100, 100, 200, 13, GADGET_PROP, 0, &info, action);
    g.GadgetRender = RenderType{GFX_TempoBut, 0, 0, 10};
    g.SelectRender = RenderType{GFX_TempoBut, 5, 0, 10};
  }
};

TEST_F(GadgetInput, PageClicksStepPotAtTheReleaseClampedExactly) {
  struct Case {
    const char* name;
    std::uint16_t flags, pot, body, step;
    int clickX;
    std::uint16_t expected;
  };
  // A drawn knob limits Pot to 65535 - Body: 55000 + 5000 = 60000 is cut to 65535 - 6553 = 58982.
  // Towards the start, 3000 - 5000 stops at 0. With a picture knob the limit is 65535; 65000 +
  // 1000 = 66000 would wrap to 464 in 16 bits, so the sum has to be wider.
  const Case cases[] = {
      {"drawn, to the end", 0, 55000, 6553, 5000, 295, 58982},
      {"drawn, towards the start", 0, 30000, 6553, 5000, 101, 25000},
      {"drawn, to the start", 0, 3000, 6553, 5000, 101, 0},
      {"picture, to the end in 32 bits", PROP_GFX, 65000, 0, 1000, 299, 65535},
      {"picture, step equal to Pot", PROP_GFX, 40000, 0, 40000, 101, 0},
  };
  for (const Case& c : cases) {
    Actions().clear();
    Slider s(c.flags, c.pot, c.body, c.step, &ActionA);
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, kDeskTopColour);
    OnDesktop({&s.g});
    // Read after OnDesktop, because drawing works out KnopPos from Pot; before that it is still
    // zero.
    const int knop0 = s.info.KnopPos;
    Down(c.clickX, 106);
    // The page area beside the knob lights up until the release.
    const int litX = c.clickX > 100 + knop0 ? 100 + knop0 + s.info.KnopSize + 1 : 101;
    EXPECT_EQ(GetPix(litX, 106), 11) << c.name;
    // The press only lights the area. Pot moves at the release.
    EXPECT_EQ(s.info.Pot, c.pot) << c.name;
    Up(c.clickX, 106);
    EXPECT_EQ(s.info.Pot, c.expected) << c.name;
    // A picture knob 40 wide leaves 200 - 40 = 160 pixels of travel. For a drawn one, Pot 58982
    // gives 201 * 58982 / 65535 = 180, which puts the knob of 20 pixels flush with the end of the
    // track.
    const int span = (c.flags & PROP_GFX) ? 160 : 201;
    EXPECT_EQ(s.info.KnopPos, span * c.expected / 65535) << c.name;
    EXPECT_EQ(Names(), "A") << c.name;
  }
}

TEST_F(GadgetInput, APageClickReleasedOutsideItsAreaOnlyPutsTheTrackBack) {
  Slider s(0, 30000, 6553, 5000, &ActionA);
  OnDesktop({&s.g});
  Down(290, 106);
  EXPECT_EQ(GetPix(290, 106), 11);
  Move(290, 160);
  EXPECT_EQ(GetPix(290, 106), 8);
  Move(291, 106);
  EXPECT_EQ(GetPix(290, 106), 11);
  // The pointer was last seen inside, with the area lit, and no move comes before this release.
  // The release therefore has to test its own position and not rely on the last one.
  Up(150, 160);
  EXPECT_EQ(GetPix(290, 106), 8);
  EXPECT_EQ(s.info.Pot, 30000);
  EXPECT_EQ(Names(), "");
}

// Actions take no arguments, so the job finds the slider through this pointer. It must be set
// before the first event and is valid only as long as that test's Slider lives.
PropInfoType* watched = nullptr;
std::vector<bool> knob_held_at_job;
void RecordKnobHeld() { knob_held_at_job.push_back(watched->Flags & PROP_KNOPHIT); }

TEST_F(GadgetInput, DraggingTheKnobMovesPotAndTheReleaseLetsItGoBeforeItsJobRuns) {
  Slider s(0, 0, 6553, 5000, &RecordKnobHeld);
  watched = &s.info;
  knob_held_at_job.clear();
  OnDesktop({&s.g});
  Down(105, 106);  // 5 px into the knob
  EXPECT_TRUE(s.g.Flags & GAD_SELECT);
  EXPECT_EQ(GetPix(103, 103), 13);  // held colour inside the bevel
  // The grab offset of 5 is kept: 155 - 100 - 5 = 50.
  Move(155, 106);
  EXPECT_EQ(s.info.KnopPos, 50);
  // The division gives 16383 and the added 1 makes it 16384. Scaled back over 200 pixels, 16384
  // gives position 50, whereas 16383 would give only 49.
  EXPECT_EQ(s.info.Pot, 50 * 65535 / 200 + 1);
  Move(900, 106);
  EXPECT_EQ(s.info.KnopPos, 180);  // W - KnopSize
  Up(900, 106);
  EXPECT_FALSE(s.g.Flags & GAD_SELECT);
  EXPECT_FALSE(s.info.Flags & PROP_KNOPHIT);
  EXPECT_EQ(GetPix(100 + 180 + 3, 103), 12);
  // One job each for the press, the two moves and the release. The last sees the knob already
  // free, so an action can tell the final value from the ones during the drag.
  EXPECT_EQ(knob_held_at_job, (std::vector<bool>{true, true, true, false}));
}

// With Body 0 the knob has no width, yet a press exactly on its position must grab it. At the end
// of the track the usual rounding would give 200 * 65535 / 200 + 1 = 65536, which wraps to 0 in 16
// bits, so Pot has to stop at 65535.
TEST_F(GadgetInput, ADrawnKnobOfLengthZeroDraggedToTheEndGivesPot65535) {
  Slider s(0, 30000, 0, 0, &ActionA);
  OnDesktop({&s.g});
  ASSERT_EQ(s.info.KnopSize, 0);
  ASSERT_EQ(s.info.KnopPos, 91);
  Down(100 + 91, 106);
  ASSERT_TRUE(s.info.Flags & PROP_KNOPHIT);
  Move(600, 106);
  EXPECT_EQ(s.info.Pot, 65535);
  Up(600, 106);
}

TEST_F(GadgetInput, ADoubleClickOnAKnobWithGadDoubleQueuesDatDoubleAndEndsTracking) {
  Slider s(0, 0, 6553, 5000, &ActionA);
  s.g.Flags = GAD_DOUBLE;
  OnDesktop({&s.g});
  Click(105, 106);
  Ticks(10);
  Down(105, 106);
  EXPECT_FALSE(Tracking);
  Move(150, 106);
  Up(150, 106);
  std::vector<int> data;
  for (const ActionRecord& a : Actions()) data.push_back(a.data);
  // The first click queues one job at the press and one at the release. The second press queues
  // only DAT_DOUBLE and drops the capture, so the move and release after it change nothing.
  EXPECT_EQ(data, (std::vector<int>{DAT_SINGLE, DAT_SINGLE, DAT_DOUBLE}));
  EXPECT_EQ(s.info.Pot, 0);
  EXPECT_FALSE(s.info.Flags & PROP_KNOPHIT);
}

TEST_F(GadgetInput, AClickOnAnotherGadgetThenOnAGadDoubleKnobIsADoubleClickOnlyAfterAGadDoubleGadget) {
  struct Case {
    std::uint16_t firstFlags;
    int ticksBetween;
    std::uint8_t expected;
  };
  const Case cases[] = {{GAD_DOUBLE, 10, DAT_DOUBLE}, {0, 10, DAT_SINGLE}, {GAD_DOUBLE, 70, DAT_SINGLE}};
  for (const Case& c : cases) {
    // Forgets the clicks of the previous case, which could otherwise count as the first half of a
    // double click.
    ResetGadgetInputState();
    LSecondClick = 1;
    Actions().clear();
    GadgetType a = OkButton(10, 10, &ActionB, c.firstFlags);
    Slider s(0, 0, 6553, 5000, &ActionA);
    s.g.Flags = GAD_DOUBLE;
    OnDesktop({&a, &s.g});
    Click(20, 20);
    Ticks(c.ticksBetween);
    Down(105, 106);
    Up(105, 106);
    // Entry 0 is the OK button's action and entry 1 the knob's press, so both must exist before
    // they are indexed.
    ASSERT_GE(Actions().size(), 2u);
    EXPECT_EQ(Actions()[1].name, 'A');
    EXPECT_EQ(Actions()[1].data, c.expected) << c.firstFlags << " " << c.ticksBetween;
  }
}

TEST_F(GadgetInput, ARotaryKnobTurnsOnePositionPerSensitivityPixels) {
  struct Case {
    std::uint8_t sensitivity;
    int drag;
    std::int8_t expected;
  };
  // Steps are whole multiples of the sensitivity, cut towards zero from the centre position 7: -3
  // / 4 moves nothing, -4 / 4 gives 6, and 11 / 4 = 2 gives 9. Long drags stop at 0 and 14.
  // Sensitivity 0 must not be divided by and leaves the knob where it is.
  const Case cases[] = {{4, 500, 14}, {4, -500, 0}, {4, -3, 7}, {4, -4, 6}, {4, 11, 9}, {0, 200, 7}};
  for (const Case& c : cases) {
    Actions().clear();
    ScrewInfoType info{0, SCREW_CENTER, c.sensitivity, 0, 0};
    GadgetType g = MakeGadget(290, 100, 23, 17, GADGET_SCREW, 0, &info, &ActionA);
    g.GadgetRender = RenderType{GFX_SkrueBut, 0, 0, 6};
    g.SelectRender = RenderType{GFX_SkrueBut, 3, 0, 6};
    OnDesktop({&g});
    Down(300, 108);
    EXPECT_TRUE(g.Flags & GAD_SELECT);
    // The pictures for the positions lie 16 rows apart in the bitmap, so position 7 starts 112
    // rows down.
    EXPECT_EQ(BlockMismatches(290, 100, 23, 17, g.SelectRender, 16 * SCREW_CENTER), 0);
    Move(300 + c.drag, 108);
    EXPECT_EQ(info.ScrewPos, c.expected) << int(c.sensitivity) << " " << c.drag;
    Up(300 + c.drag, 108);
    EXPECT_FALSE(g.Flags & GAD_SELECT);
    EXPECT_EQ(BlockMismatches(290, 100, 23, 17, g.GadgetRender, 16 * c.expected), 0);
    EXPECT_EQ(Names(), "A");
  }
}

TEST_F(GadgetInput, AFaderJumpsToAPressBesideItsKnobAndKeepsItsGrabOffsetWhileDragged) {
  struct Case {
    int pressY;
    int knopAfterPress;
    const char* actions;
  };
  // Fader at (100, 100), 17 x 98, knob 18 high at KnopPos 40: rows 140..157.
  const Case cases[] = {{120, 60, "A"}, {190, 8, "A"}, {143, 40, ""}};
  for (const Case& c : cases) {
    Actions().clear();
    VolInfoType info{0, 6, 40, 17, 18};
    GadgetType g = MakeGadget(100, 100, 17, 98, GADGET_VOLUME, 0, &info, &ActionA);
    g.GadgetRender = kFaderKnob;
    OnDesktop({&g});
    Down(108, c.pressY);
    EXPECT_EQ(info.KnopPos, c.knopAfterPress) << c.pressY;
    EXPECT_EQ(Names(), c.actions) << c.pressY;
    EXPECT_EQ(BlockMismatches(100, 198 - 18 - info.KnopPos, 17, 18, kFaderKnob), 0);
    Up(108, c.pressY);
  }
  VolInfoType info{0, 6, 40, 17, 18};
  GadgetType g = MakeGadget(100, 100, 17, 98, GADGET_VOLUME, 0, &info, &ActionA);
  g.GadgetRender = kFaderKnob;
  OnDesktop({&g});
  Down(108, 143);  // 3 px below the knob's top
  Move(108, 123);
  EXPECT_EQ(info.KnopPos, 60);  // top at 120 = 123 - 3
  Move(108, 50);
  // The travel is 98 - 18 = 80 rows, so the drag stops there however far the pointer goes.
  EXPECT_EQ(info.KnopPos, 80);
  Move(108, 300);
  EXPECT_EQ(info.KnopPos, 0);
  Up(108, 300);
}

std::vector<std::pair<char, int>> check_calls;
void Pressed(MsgPtrType m) { check_calls.push_back({'P', m->LButton}); }
void Held(MsgPtrType m) { check_calls.push_back({'H', m->X}); }
void Slipped(MsgPtrType m) { check_calls.push_back({'S', m->LButton}); }

TEST_F(GadgetInput, ACheckAreaHandsPressDragAndReleaseToItsThreeRoutines) {
  check_calls.clear();
  CheckAreaInfoType info{&Pressed, &Held, &Slipped};
  GadgetType area = MakeGadget(100, 100, 50, 20, GADGET_CHECKAREA, 0, &info, &ActionA);
  OnDesktop({&area});
  Down(110, 110);
  Move(300, 110);
  Up(300, 110);
  // The drag and the release arrive although the pointer is far outside the area. LButton is 1 at
  // the press and -1 at the release. The gadget's own ActionA is not used.
  EXPECT_EQ(check_calls, (std::vector<std::pair<char, int>>{{'P', 1}, {'H', 300}, {'S', -1}}));
  EXPECT_EQ(Names(), "");
}

int shuffle_ends = 0;

TEST_F(GadgetInput, APressEndsTextInputUnlessOnATextFieldAndEveryGadgetMessageEndsShuffle) {
  shuffle_ends = 0;
  SetGadgetInputHooks({.end_shuffle = [] { ++shuffle_ends; }});
  StringInfoType text{};
  GadgetType field = MakeGadget(10, 10, 80, 12, GADGET_STRING, 0, &text);
  GadgetType ok = OkButton(100, 100, &ActionA);
  OnDesktop({&field, &ok});
  // Puts the field into the state of running text input by hand, so the test needs no keyboard.
  const auto startInput = [&] {
    NoInput = false;
    field.Flags |= GAD_SELECT;
    DeskTop.InputChannel = &field;
  };
  startInput();
  Click(20, 15);
  EXPECT_EQ(DeskTop.InputChannel, &field);
  Click(120, 110);
  EXPECT_EQ(DeskTop.InputChannel, nullptr);
  EXPECT_FALSE(field.Flags & GAD_SELECT);
  // Two clicks with a press and a release each, the ones on the text field included.
  EXPECT_EQ(shuffle_ends, 4);
}

int popup_closes = 0;

TEST_F(GadgetInput, AnOpenPopUpTakesThePressesInsideItAndAPressOutsideClosesIt) {
  check_calls.clear();
  popup_closes = 0;
  GadgetCalls calls = ToolkitGadgetCalls();
  calls.close_popup = [] {
    ++popup_closes;
    PrimaryAreaActive = false;
  };
  SetGadgetCalls(calls);
  CheckAreaInfoType info{&Pressed, &Held, &Slipped};
  GadgetType chooser = MakeGadget(100, 100, 40, 12, GADGET_CHECKAREA, 0, &info);
  GadgetType under = OkButton(100, 150, &ActionA);
  OnDesktop({&chooser, &under});
  // A list of 8 entries of 10 rows each, over the button below the chooser.
  PrimaryAreaActive = true;
  // The area covers columns 100 to 139 and rows 100 to 179. Unlike a gadget's hit test it includes
  // its top and left edges.
  PrimaryAreaX = 100;
  PrimaryAreaY = 100;
  PrimaryAreaW = 40;
  PrimaryAreaH = 80;
  PrimaryAdress = &chooser;
  CurrentGadget = &chooser;
  Click(120, 160);  // inside, over the button: the pop-up's
  Click(100, 100);  // its top-left pixel belongs to it
  // Moving without a button over the covered button must not make that one the current gadget.
  Move(120, 155);
  EXPECT_EQ(CurrentGadget, &chooser);
  EXPECT_EQ(Names(), "");
  EXPECT_EQ(popup_closes, 0);
  Click(120, 180);  // the row below the last entry does not
  EXPECT_EQ(popup_closes, 1);
  EXPECT_EQ(check_calls, (std::vector<std::pair<char, int>>{{'P', 1}, {'S', -1}, {'P', 1}, {'S', -1}}));
  EXPECT_EQ(Names(), "");
  Click(120, 160);
  EXPECT_EQ(Names(), "A");
}

}  // namespace
}  // namespace gui
