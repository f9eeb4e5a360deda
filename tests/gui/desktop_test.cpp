#include <gtest/gtest.h>

#include "pc/process.h"
#include "window_fixture.h"

namespace gui {
namespace {

struct Recorded {
  int startUps = 0;
  std::vector<std::pair<GadgetType*, WindowType*>> printed;
  std::vector<std::pair<int, int>> origins;
  std::vector<Msgtype> gadgetMessages;
};
Recorded* recorded = nullptr;

FillBoxType barFill{0, 0, 640, 22, 7};
GFXLayerType barChain{nullptr, LAYER_FILLBOX, &barFill};
RectType mixerFrame{0, 22, 640, 306, 10};
GFXLayerType mixerChain{nullptr, LAYER_RECT, &mixerFrame};

class DeskTopTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RestoreOldMode();  // the desktop starts from text mode
    recorded_ = Recorded{};
    recorded = &recorded_;
    SetDesktopHooks({.start_application = [] { ++recorded->startUps; },
                     .button_bar_layer = [] { return &barChain; },
                     .mixer_layer = [] { return &mixerChain; }});
    SetGadgetCalls({.print_gadget =
                        [](int x, int y, GadgetType* g, WindowType* w) {
                          recorded->printed.emplace_back(g, w);
                          recorded->origins.emplace_back(x, y);
                        },
                    .change_gadget = [](MsgPtrType msg) { recorded->gadgetMessages.push_back(*msg); }});
    first_.NextGadget = &second_;
    first_.X = 10;
    first_.Y = 10;
    first_.Wide = 40;
    first_.Heigh = 20;
    second_.X = 100;
    second_.Y = 10;
    second_.Wide = 40;
    second_.Heigh = 20;
    heapBefore_ = machine_->heap().Used();
  }
  void TearDown() override {
    CloseDeskTop();
    recorded = nullptr;
    WindowTest::TearDown();
  }
  // A mouse message as the pointer unit stamps it.
  static Msgtype Mouse(int x, int y, std::int8_t button) {
    Msgtype m;
    m.X = static_cast<std::int16_t>(x);
    m.Y = static_cast<std::int16_t>(y);
    m.LButton = button;
    const int id = MouseFirstWindowID();
    m.ID = static_cast<std::uint8_t>(id < 0 ? 0 : id);
    return m;
  }
  static void Send(Msgtype m) { MouseEvent(&m); }

  Recorded recorded_;
  GadgetType first_{};
  GadgetType second_{};
  std::size_t heapBefore_ = 0;
};

TEST_F(DeskTopTest, OpensWithItsDecorationsAndStartState) {
  CurrentGadget = &first_;
  LastHelpText = 17;
  Tracking = true;
  C_AutoShuffleTime = 77;
  OpenDeskTop(&first_);
  EXPECT_TRUE(DeskTopOpen());
  EXPECT_TRUE(vga_->GraphicsMode());
  // Away from the pointer, which starts in the top-left corner.
  EXPECT_EQ(GetPix(600, 5), 7);     // the bar chain
  EXPECT_EQ(GetPix(0, 200), 10);    // the mixer chain
  EXPECT_EQ(GetPix(100, 100), 9);   // the desktop colour
  EXPECT_EQ(DeskTop.Flags, DT_ACTIVE);
  EXPECT_EQ(DeskTop.Font, 1);
  EXPECT_EQ(DeskTop.FirstGadget, &first_);
  EXPECT_EQ(DeskTop.FirstWindow, nullptr);
  EXPECT_EQ(LastHelpText, kNoHelpText);
  EXPECT_FALSE(Tracking);
  EXPECT_EQ(C_AutoShuffleTime, 0u);
  EXPECT_EQ(MouseHandler, &MouseEvent);
  EXPECT_TRUE(MouseActive);
  EXPECT_EQ(recorded_.startUps, 1);
  ASSERT_EQ(recorded_.printed.size(), 2u);
  EXPECT_EQ(recorded_.printed[0], (std::pair<GadgetType*, WindowType*>{&first_, nullptr}));
  EXPECT_EQ(recorded_.origins[1], (std::pair<int, int>{0, 0}));
  EXPECT_FALSE(Busy);
  // The pointer unit learns the front window's ID from the desktop.
  EXPECT_EQ(MouseFirstWindowID(), -1);
  WindowType* w = OpenWindow(50, 50, 200, 100, 0, &second_, nullptr, PatternColour(15), nullptr, 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(MouseFirstWindowID(), w->ID);
  EXPECT_EQ(recorded_.printed.back(), (std::pair<GadgetType*, WindowType*>{&second_, w}));
  EXPECT_EQ(recorded_.origins.back(), (std::pair<int, int>{62, 86}));
}

TEST_F(DeskTopTest, ClosingClosesRequestersAndWindowsAndGivesEverythingBack) {
  OpenDeskTop(nullptr);
  ASSERT_NE(Plain(50, 50, 200, 100), nullptr);
  ASSERT_NE(Plain(100, 80, 200, 100), nullptr);
  ASSERT_NE(Requester(150, 100, 240, 120), nullptr);
  DeskTop.Flags |= 0x40;
  CloseDeskTop();
  EXPECT_FALSE(DeskTopOpen());
  EXPECT_EQ(DeskTop.FirstRequester, nullptr);
  EXPECT_EQ(DeskTop.FirstWindow, nullptr);
  EXPECT_EQ(DeskTop.Flags, DT_ACTIVE);
  EXPECT_EQ(SaveBackOfs, kSaveBackStart);
  EXPECT_FALSE(MouseActive);
  EXPECT_FALSE(GFXQueueCreated());
  EXPECT_FALSE(vga_->GraphicsMode());
  // The message pool was the fixture's only allocation.
  EXPECT_EQ(machine_->heap().Used(), 0u);
}

// The exit handler closes the desktop after a run-time error; a start broken
// off after the mode switch must still get its text mode back.
TEST_F(DeskTopTest, ARunTimeErrorHalfWayThroughOpeningStillRestoresTextMode) {
  SetDesktopHooks({.start_application = [] { shell::Pc().process().RunError(204); }});
  EXPECT_THROW(OpenDeskTop(nullptr), pc::ProgramExit);
  EXPECT_TRUE(vga_->GraphicsMode());
  EXPECT_FALSE(DeskTopOpen());
  CloseDeskTop();
  EXPECT_FALSE(vga_->GraphicsMode());
  EXPECT_FALSE(MouseActive);
  EXPECT_FALSE(GFXQueueCreated());
}

TEST_F(DeskTopTest, MouseMessagesGoToTheWindowUnderThePointerFrontFirst) {
  OpenDeskTop(&first_);
  GadgetType inA{}, inB{};
  inA.X = inB.X = 10;
  inA.Y = inB.Y = 10;
  inA.Wide = inB.Wide = 50;
  inA.Heigh = inB.Heigh = 20;
  WindowType* a = OpenWindow(200, 100, 200, 100, WIN_BARLESS, &inA, nullptr, PatternColour(15), nullptr, 1);
  WindowType* b = OpenWindow(300, 150, 200, 100, WIN_BARLESS, &inB, nullptr, PatternColour(15), nullptr, 1);
  ASSERT_TRUE(a && b);
  struct Case {
    int x, y;
    WindowType* window;
    GadgetType* gadget;
  } cases[] = {
      {230, 130, a, &inA},     // A's gadget at (222..271, 124..143)
      {330, 180, b, &inB},     // B's gadget, B lies in front
      {350, 160, b, nullptr},  // A and B overlap: B is in front
      {25, 20, nullptr, &first_},
      {222, 130, a, nullptr},  // on the gadget's edge: strictly inside only
      {600, 10, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Send(Mouse(c.x, c.y, 0));
    EXPECT_EQ(TrackWin, c.window);
    EXPECT_EQ(TrackGad, c.gadget);
    EXPECT_EQ(CurrentGadget, c.gadget);
  }
  // A press is tracked and its drag and release go to the pressed gadget.
  Send(Mouse(230, 130, 1));
  EXPECT_TRUE(Tracking);
  EXPECT_TRUE(MouseHold);
  Send(Mouse(600, 10, 0));
  Send(Mouse(600, 10, -1));
  EXPECT_FALSE(Tracking);
  RunQueue();
  ASSERT_EQ(recorded_.gadgetMessages.size(), 3u);
  for (const Msgtype& m : recorded_.gadgetMessages) {
    EXPECT_EQ(m.ActualGad, &inA);
    EXPECT_EQ(m.ActualWin, a);
    EXPECT_EQ(m.ID, b->ID);
  }
  EXPECT_EQ(recorded_.gadgetMessages[0].LButton, 1);
  EXPECT_EQ(recorded_.gadgetMessages[2].LButton, -1);
}

TEST_F(DeskTopTest, ARequesterTakesEveryMessageAndStaleOnesGoNowhere) {
  OpenDeskTop(&first_);
  GadgetType ok{};
  ok.X = 10;
  ok.Y = 10;
  ok.Wide = 60;
  ok.Heigh = 20;
  WindowType* w = Plain(300, 150, 200, 100);
  ASSERT_NE(w, nullptr);
  const Msgtype stale = Mouse(25, 20, 1);  // stamped before the requester opened
  RequesterType* r = OpenRequester(100, 100, 200, 100, &ok, nullptr, PatternColour(15), nullptr, 1, &ok, nullptr);
  ASSERT_NE(r, nullptr);
  Send(stale);
  EXPECT_FALSE(Tracking);
  RunQueue();
  EXPECT_TRUE(recorded_.gadgetMessages.empty());
  // Over the window behind, over the desktop's gadget: the requester's window
  // is the target, and it has no gadget there.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{350, 200}, {25, 20}}) {
    Send(Mouse(x, y, 0));
    EXPECT_EQ(TrackWin, r->Window);
    EXPECT_EQ(TrackGad, nullptr);
  }
  Send(Mouse(r->Window->UpperLeftX + 20, r->Window->UpperLeftY + 15, 0));
  EXPECT_EQ(TrackGad, &ok);
  // A press while the program was busy is dropped.
  Msgtype busy = Mouse(r->Window->UpperLeftX + 20, r->Window->UpperLeftY + 15, 1);
  busy.Hold = true;
  Send(busy);
  EXPECT_FALSE(Tracking);
  CloseRequester();
  // The desktop has the focus again.
  Send(Mouse(25, 20, 0));
  EXPECT_EQ(TrackWin, nullptr);
  EXPECT_EQ(TrackGad, &first_);
}

}  // namespace
}  // namespace gui
