/*
 * Tests the path of an interrupt from the timer chip through the interrupt controllers to a
 * handler hooked in the vector table. Most tests run on a simulated clock, where time moves only
 * through waits, so handlers run at exact clock counts that can be compared. A handler has to
 * acknowledge the controller before the next request on its line gets in. The last test repeats
 * the basics on the real clock, where only a minimum number of interrupts can be expected.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// Records the PIT clock of every timer interrupt; acknowledges unless told
// not to.
struct TimerProbe {
  Machine* machine = nullptr;
  std::vector<std::int64_t> clocks;
  bool acknowledge = true;

  // A vector holds a plain function and a context pointer, so the probe passes itself through the
  // context.
  static void Handler(void* context) {
    auto* probe = static_cast<TimerProbe*>(context);
    probe->clocks.push_back(NsToClocks(probe->machine->Now()));
    // 0x20 is the end-of-interrupt command. Without it the line stays in service and further timer
    // requests wait.
    if (probe->acknowledge) probe->machine->ports().Out(Pic::kMasterCommand, 0x20);
  }
};

class SimulatedInterrupts : public ::testing::Test {
 protected:
  SimulatedInterrupts() : machine_(MachineConfig::Defaults(), ClockMode::kSimulated) {
    probe_.machine = &machine_;
    machine_.vectors().Set(Machine::kTimerVector, InterruptVector{&TimerProbe::Handler, &probe_});
  }

  // Control word 0x36 selects channel 0 with the low byte first and then the high byte, so the
  // order of the two writes is fixed. 6214 is 0x1846 and goes out as 0x46, 0x18.
  void ProgramPit(std::uint16_t count) {
    machine_.ports().Out(Pit::kControl, 0x36);
    machine_.ports().Out(Pit::kChannel0, count & 0xFF);
    machine_.ports().Out(Pit::kChannel0, count >> 8);
  }

  // The target is computed in whole clocks and converted once, so that repeated short runs do not
  // add up rounding errors of the nanosecond clock.
  void RunFor(std::int64_t clocks) { machine_.WaitUntil(ClocksToNs(NsToClocks(machine_.Now()) + clocks)); }

  Machine machine_;
  TimerProbe probe_;
};

TEST_F(SimulatedInterrupts, TimerInterruptsFallAtExactMultiplesOfTheCount) {
  for (const std::uint16_t count : {std::uint16_t{6214}, std::uint16_t{1300}, std::uint16_t{0}}) {
    probe_.clocks.clear();
    ProgramPit(count);
    const std::int64_t start = NsToClocks(machine_.Now());
    // The 16-bit counter takes a count of 0 as 65536, its longest period.
    const std::int64_t period = count == 0 ? 65536 : count;
    RunFor(period * 50);
    // The fiftieth expiry falls exactly on the end of the run, so an event at the deadline itself
    // is still delivered.
    ASSERT_EQ(probe_.clocks.size(), 50u) << count;
    for (std::size_t i = 0; i < probe_.clocks.size(); ++i) {
      EXPECT_EQ(probe_.clocks[i], start + period * static_cast<std::int64_t>(i + 1)) << count << " #" << i;
    }
  }
}

TEST_F(SimulatedInterrupts, CountWrittenInTheHandlerAppliesToThePeriodJustBegun) {
  ProgramPit(1000);
  RunFor(1000);  // first expiry
  ASSERT_EQ(probe_.clocks.size(), 1u);
  const std::int64_t first = probe_.clocks[0];
  // As a timer handler does: new count without a control word.
  RunFor(10);
  machine_.ports().Out(Pit::kChannel0, 500 & 0xFF);
  machine_.ports().Out(Pit::kChannel0, 500 >> 8);
  // The new count is measured from the last expiry and not from the write 10 clocks later, so the
  // next interrupts come at 500 and 1000 clocks after the first.
  RunFor(2000);
  ASSERT_GE(probe_.clocks.size(), 3u);
  EXPECT_EQ(probe_.clocks[1], first + 500);
  EXPECT_EQ(probe_.clocks[2], first + 1000);
}

TEST_F(SimulatedInterrupts, MaskedInterruptWaitsUntilUnmasked) {
  ProgramPit(1000);
  const std::uint8_t mask = machine_.ports().In(Pic::kMasterData);
  machine_.ports().Out(Pic::kMasterData, mask | 0x01);
  // Five periods expire while the line is masked, but the controller remembers only one request.
  // It is delivered inside the port write that clears the mask, so its clock equals the moment of
  // unmasking.
  RunFor(5500);
  EXPECT_TRUE(probe_.clocks.empty());
  const std::int64_t unmasked_at = NsToClocks(machine_.Now());
  machine_.ports().Out(Pic::kMasterData, mask);
  ASSERT_EQ(probe_.clocks.size(), 1u);  // the latched request, once
  EXPECT_EQ(probe_.clocks[0], unmasked_at);
}

TEST_F(SimulatedInterrupts, NoSecondDeliveryBeforeEndOfInterrupt) {
  ProgramPit(1000);
  probe_.acknowledge = false;
  RunFor(5000);
  ASSERT_EQ(probe_.clocks.size(), 1u);
  EXPECT_TRUE(machine_.pic().InService(0));
  // The probe must acknowledge again before the late command is sent, because the waiting request
  // is delivered within that write. After that, 3000 clocks bring three more, which makes five.
  probe_.acknowledge = true;
  machine_.ports().Out(Pic::kMasterCommand, 0x20);  // the late EOI lets the latched request in
  EXPECT_EQ(probe_.clocks.size(), 2u);
  RunFor(3000);
  EXPECT_EQ(probe_.clocks.size(), 5u);
}

// Disabling nests, so each disable needs its own enable. The three expiries in 3500 clocks leave a
// single request, delivered when the outermost enable is reached.
TEST_F(SimulatedInterrupts, DisabledInterruptsKeepHandlersOutUntilEnabled) {
  ProgramPit(1000);
  machine_.cpu().DisableInterrupts();
  machine_.cpu().DisableInterrupts();  // nested
  RunFor(3500);
  EXPECT_TRUE(probe_.clocks.empty());
  machine_.cpu().EnableInterrupts();
  EXPECT_TRUE(probe_.clocks.empty());  // still inside the outer disable
  machine_.cpu().EnableInterrupts();
  EXPECT_EQ(probe_.clocks.size(), 1u);
}

TEST_F(SimulatedInterrupts, WaitsAdvanceTheClockToTheNextEvent) {
  ProgramPit(2000);
  const PcTime before = machine_.Now();
  machine_.Wait();
  EXPECT_EQ(NsToClocks(machine_.Now()) - NsToClocks(before), 2000);
  EXPECT_EQ(probe_.clocks.size(), 1u);
  // Timer interrupts keep falling due during the delay, but they do not lengthen it: the clock
  // ends exactly 100 ms later.
  machine_.Delay(MsToNs(100));
  EXPECT_EQ(machine_.Now(), before + ClocksToNs(2000) + MsToNs(100));
}

TEST_F(SimulatedInterrupts, SlaveControllerLinesCascade) {
  int calls = 0;
  struct Context {
    Machine* machine;
    int* calls;
  } context{&machine_, &calls};
  machine_.vectors().Set(0x70 + 2, InterruptVector{[](void* c) {
                                                     auto* ctx = static_cast<Context*>(c);
                                                     ++*ctx->calls;
                                                     ctx->machine->ports().Out(Pic::kSlaveCommand, 0x20);
                                                     ctx->machine->ports().Out(Pic::kMasterCommand, 0x20);
                                                   },
                                                   &context});
  machine_.ports().Out(Pic::kSlaveData, 0xFF & ~(1 << 2));
  machine_.pic().Raise(10);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(machine_.pic().InService(10));
  EXPECT_FALSE(machine_.pic().InService(2));
}

TEST_F(SimulatedInterrupts, IrqTwoCardsReachVectorTenThroughTheBios) {
  int calls = 0;
  struct Context {
    Machine* machine;
    int* calls;
  } context{&machine_, &calls};
  // Software for IRQ 2 hooks vector 0Ah and acknowledges the first controller.
  machine_.vectors().Set(0x0A, InterruptVector{[](void* c) {
                                                 auto* ctx = static_cast<Context*>(c);
                                                 ++*ctx->calls;
                                                 ctx->machine->ports().Out(Pic::kMasterCommand, 0x20);
                                               },
                                               &context});
  machine_.ports().Out(Pic::kSlaveData, 0xFF & ~(1 << 1));
  machine_.pic().Raise(2);
  EXPECT_EQ(calls, 1);
  // The handler acknowledged only the first controller, so the second was taken care of before it
  // was called. Otherwise the next raise would not get through.
  EXPECT_FALSE(machine_.pic().InService(9));
  EXPECT_FALSE(machine_.pic().InService(2));
  machine_.pic().Raise(2);
  EXPECT_EQ(calls, 2);
}

TEST(BiosClock, TicksAt18Point2HzAfterPowerOn) {
  Machine machine(MachineConfig::Defaults(), ClockMode::kSimulated);
  machine.WaitUntil(MsToNs(10'000));
  // 10 s at 1193180 / 65536 Hz.
  EXPECT_EQ(machine.bios().TickCount(), 182u);
}

TEST(RealClock, TimerInterruptsArrive) {
  Machine machine(MachineConfig::Defaults(), ClockMode::kReal);
  std::atomic<int> calls{0};
  struct Context {
    Machine* machine;
    std::atomic<int>* calls;
  } context{&machine, &calls};
  machine.vectors().Set(Machine::kTimerVector, InterruptVector{[](void* c) {
                                                                 auto* ctx = static_cast<Context*>(c);
                                                                 ++*ctx->calls;
                                                                 ctx->machine->ports().Out(0x20, 0x20);
                                                               },
                                                               &context});
  machine.ports().Out(Pit::kControl, 0x36);
  machine.ports().Out(Pit::kChannel0, 1193 & 0xFF);  // about 1 ms
  machine.ports().Out(Pit::kChannel0, 1193 >> 8);
  // The vector and the timer are set up before the start, so the first interrupt already finds the
  // handler.
  machine.Start();
  // Ten interrupts take about 10 ms; the deadline only keeps a failing run from waiting forever.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (calls.load() < 10 && std::chrono::steady_clock::now() < deadline) machine.Wait();
  // The machine is declared first and thus destroyed last, so it must be stopped while the counter
  // and the context used by the handler still exist.
  machine.Stop();
  EXPECT_GE(calls.load(), 10);
}

}  // namespace
}  // namespace pc
