/*
 * Drives the mouse driver through its register interface and through injected host input, and
 * compares the returned registers and delivered events with fixed values. Call makes one service
 * request, Subscribe installs Recorder::Routine with function 000Ch, and FromHost moves the
 * pointer or changes buttons from a second thread. The events collect in recorder_, which the
 * tests read after that thread has ended. A reset drops the routine, so tests reset first and
 * subscribe afterwards.
 */
#include "pc/mouse_driver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pc {
namespace {

struct Event {
  std::uint16_t events, buttons;
  std::int16_t x, y;
  bool locked;
};

struct Recorder {
  Machine* machine = nullptr;
  std::vector<Event> events;
  static void Routine(void* context, std::uint16_t events, std::uint16_t buttons, std::int16_t x, std::int16_t y) {
    auto* self = static_cast<Recorder*>(context);
    // The lock state is sampled inside the callback, since only at this moment does it tell
    // whether the event is delivered with interrupts disabled.
    self->events.push_back(Event{events, buttons, x, y, self->machine->cpu().InterruptsDisabledHere()});
  }
};

MouseRegs Call(MouseDriver& mouse, std::uint16_t ax, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  MouseRegs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  mouse.MouseService(r);
  return r;
}

class MouseDriverTest : public ::testing::Test {
 protected:
  explicit MouseDriverTest(MachineConfig config = MachineConfig::Defaults())
      : machine_(config, ClockMode::kSimulated), mouse_(*machine_.FindDevice<MouseDriver>()) {
    recorder_.machine = &machine_;
  }
  void Subscribe(std::uint16_t mask) {
    MouseRegs r;
    r.ax = 0x000C;
    r.cx = mask;
    r.routine = &Recorder::Routine;
    r.context = &recorder_;
    mouse_.MouseService(r);
  }
  // Host input arrives on another thread, as from the window.
  void FromHost(const std::function<void()>& action) {
    // The join makes the call synchronous: once FromHost returns, the action has run and what that
    // thread wrote to recorder_ is visible to the test without a lock.
    std::thread host([&] { machine_.RunAsHardware(action); });
    host.join();
  }

  // Must stay above mouse_: members are initialised in declaration order, and mouse_ refers to a
  // device looked up in this machine.
  Machine machine_;
  MouseDriver& mouse_;
  Recorder recorder_;
};

TEST_F(MouseDriverTest, ResetFindsTheMouseAndVersionReportsTheConfiguredIrq) {
  const MouseRegs reset = Call(mouse_, 0x0000);
  EXPECT_EQ(reset.ax, 0xFFFF);
  EXPECT_EQ(reset.bx, 2);
  const MouseRegs version = Call(mouse_, 0x0024);
  EXPECT_EQ(version.cx & 0xFF, 0) << "PS/2 mouse: IRQ 0";
  EXPECT_EQ(version.cx >> 8, 4) << "PS/2 type";
  EXPECT_GE(version.bx >> 8, 6);

  MachineConfig serial = MachineConfig::Defaults();
  serial.mouse_irq = 4;
  Machine machine(serial, ClockMode::kSimulated);
  const MouseRegs on_com1 = Call(*machine.FindDevice<MouseDriver>(), 0x0024);
  EXPECT_EQ(on_com1.cx & 0xFF, 4);
  EXPECT_EQ(on_com1.cx >> 8, 2);
}

TEST(MouseDriverAbsent, ResetReportsNoMouseAndNothingElseAnswers) {
  MachineConfig config = MachineConfig::Defaults();
  config.mouse_present = false;
  Machine machine(config, ClockMode::kSimulated);
  MouseDriver& mouse = *machine.FindDevice<MouseDriver>();
  EXPECT_EQ(Call(mouse, 0x0000).ax, 0);
  // Nonzero markers show that the registers were left alone; with zeros an answer of zero would
  // look the same.
  const MouseRegs version = Call(mouse, 0x0024, 0x1111, 0x2222);
  EXPECT_EQ(version.cx, 0x1111);
  EXPECT_EQ(version.dx, 0x2222);
}

TEST_F(MouseDriverTest, SubscribedEventsReachTheRoutineWithTheCpuLockHeld) {
  Call(mouse_, 0x0000);
  Subscribe(kMouseMoved | kMouseLeftDown | kMouseLeftUp);
  FromHost([&] { mouse_.HostMove(100, 200); });
  FromHost([&] { mouse_.HostButtons(true, false); });
  FromHost([&] { mouse_.HostButtons(true, true); });  // right: not subscribed
  // Left is released while right is still down, so the event carries button value 2 although the
  // right press itself was not reported.
  FromHost([&] { mouse_.HostButtons(false, true); });
  FromHost([&] { mouse_.HostMove(100, 200); });  // no movement: no event
  ASSERT_EQ(recorder_.events.size(), 3u);
  const Event expected[] = {{kMouseMoved, 0, 100, 200, true},
                            {kMouseLeftDown, 1, 100, 200, true},
                            {kMouseLeftUp, 2, 100, 200, true}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recorder_.events[i].events, expected[i].events) << i;
    EXPECT_EQ(recorder_.events[i].buttons, expected[i].buttons) << i;
    EXPECT_EQ(recorder_.events[i].x, expected[i].x) << i;
    EXPECT_EQ(recorder_.events[i].y, expected[i].y) << i;
    EXPECT_TRUE(recorder_.events[i].locked) << i;
  }
  // Reset removes the routine.
  Call(mouse_, 0x0000);
  FromHost([&] { mouse_.HostMove(5, 5); });
  EXPECT_EQ(recorder_.events.size(), 3u);
}

TEST_F(MouseDriverTest, RangesClampHostPositionsAndSetPositionMovesSilently) {
  Call(mouse_, 0x0000);
  Call(mouse_, 0x0008, 349, 10);  // the driver sorts the bounds
  Call(mouse_, 0x0007, 20, 600);
  Subscribe(kMouseMoved);
  // (0, 0) lies outside both ranges, so the position becomes (20, 10), without an event although
  // movement is subscribed.
  Call(mouse_, 0x0004, 0, 0);
  EXPECT_TRUE(recorder_.events.empty());
  EXPECT_EQ(Call(mouse_, 0x0003).cx, 20);
  EXPECT_EQ(Call(mouse_, 0x0003).dx, 10);
  // X 639 is cut to the bound 600, while Y 349 equals its bound and passes, so the ranges include
  // their ends.
  FromHost([&] { mouse_.HostMove(639, 349); });
  ASSERT_EQ(recorder_.events.size(), 1u);
  EXPECT_EQ(recorder_.events[0].x, 600);
  EXPECT_EQ(recorder_.events[0].y, 349);
  const MouseRegs where = Call(mouse_, 0x0003);
  EXPECT_EQ(where.cx, 600);
  EXPECT_EQ(where.dx, 349);
}

}  // namespace
}  // namespace pc
