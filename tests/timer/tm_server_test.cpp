#include "playback/tm_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "pc/machine.h"

namespace playback {
namespace {

using pc::ClocksToNs;
using pc::NsToClocks;

// Each routine logs the PIT clock it ran at; the clock probe stands in for
// the BIOS handler on vector 8 so that the chain slot's calls are seen too.
struct Log {
  pc::Machine* machine = nullptr;
  std::map<int, std::vector<std::int64_t>> runs;  // routine id -> clocks
  std::vector<int> order;                         // ids in call order
  std::vector<std::int64_t> interrupts;           // clocks of every timer interrupt
  int modify_slot = 0;
  std::uint32_t modify_to = 0;
};
Log g_log;

std::int64_t Clock() { return NsToClocks(g_log.machine->Now()); }

template <int Id>
void Routine() {
  g_log.runs[Id].push_back(Clock());
  g_log.order.push_back(Id);
}

// Changes its own period once, as the sequencer does on a tempo event.
void SelfModifying() {
  g_log.runs[9].push_back(Clock());
  if (g_log.modify_to != 0) {
    Modify_Timer(static_cast<std::uint8_t>(g_log.modify_slot), g_log.modify_to);
    g_log.modify_to = 0;
  }
}

void ClockProbe(void* context) {
  auto* machine = static_cast<pc::Machine*>(context);
  g_log.runs[0].push_back(Clock());
  g_log.order.push_back(0);
  machine->bios().TimerTick();
  machine->ports().Out(pc::Pic::kMasterCommand, 0x20);
}

// Every timer interrupt, seen in front of the server's routine.
struct Spy {
  pc::InterruptVector inner{};
  static void Handler(void* context) {
    g_log.interrupts.push_back(Clock());
    static_cast<Spy*>(context)->inner.Call();
  }
};

class TimerServer : public ::testing::Test {
 protected:
  TimerServer() : machine_(pc::MachineConfig::Defaults(), pc::ClockMode::kSimulated) {
    g_log = Log{};
    g_log.machine = &machine_;
    machine_.vectors().Set(Tm_Level, pc::InterruptVector{&ClockProbe, &machine_});
    TmServerAttach(machine_);
  }
  ~TimerServer() override { TmServerDetach(); }

  // Puts the spy in front of whatever vector 8 holds now.
  void SpyOnInterrupts() {
    spy_.inner = machine_.vectors().Set(Tm_Level, pc::InterruptVector{&Spy::Handler, &spy_});
  }
  void RunFor(std::int64_t clocks) { machine_.WaitUntil(ClocksToNs(Clock() + clocks)); }

  static std::vector<std::int64_t> Intervals(const std::vector<std::int64_t>& times) {
    std::vector<std::int64_t> out;
    for (std::size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
    return out;
  }
  // Largest distance of the runs from the ideal schedule first + k * period.
  static std::int64_t ScheduleError(const std::vector<std::int64_t>& runs, std::int64_t period) {
    std::int64_t worst = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const std::int64_t ideal = runs.front() + static_cast<std::int64_t>(k) * period;
      worst = std::max(worst, std::abs(runs[k] - ideal));
    }
    return worst;
  }

  pc::Machine machine_;
  Spy spy_;
};

TEST_F(TimerServer, OnlyTheChainSlotTicksTheBiosClockEvery65535Clocks) {
  Init_Timer();
  EXPECT_TRUE(Tm_Initialized());
  EXPECT_EQ(Tm_ActiveCount(), 1);
  RunFor(65536 + 65535 * 20);
  const auto& chain = g_log.runs[0];
  ASSERT_EQ(chain.size(), 21u);
  for (const std::int64_t interval : Intervals(chain)) EXPECT_EQ(interval, 65535);
  EXPECT_EQ(machine_.pit().PeriodClocks(), 65535u);
  EXPECT_EQ(machine_.bios().TickCount(), 21u);
}

TEST_F(TimerServer, ProgrammedIntervalsFollowTheNearestDueSlot) {
  ASSERT_EQ(Add_Timer(&Routine<1>, 14914), 2);
  SpyOnInterrupts();
  RunFor(65536 + 65535 * 10);
  // After the first interrupt: four mouse ticks, then the rest of the chain's
  // period, then the mouse tick that was left over.
  const std::vector<std::int64_t> first{14914, 14914, 14914, 14914, 5879, 9035};
  const auto intervals = Intervals(g_log.interrupts);
  ASSERT_GE(intervals.size(), first.size());
  EXPECT_EQ(std::vector<std::int64_t>(intervals.begin(), intervals.begin() + 6), first);
  for (const std::int64_t interval : intervals) EXPECT_LE(interval, 65535);
  EXPECT_LE(ScheduleError(g_log.runs[0], 65535), 300);
  EXPECT_LE(ScheduleError(g_log.runs[1], 14914), 300);
  // Due together at the first interrupt: slot order.
  ASSERT_GE(g_log.order.size(), 2u);
  EXPECT_EQ(g_log.order[0], 0);
  EXPECT_EQ(g_log.order[1], 1);
}

// With the drain, the 80 Hz tick and the chain running, an early run used to
// restart the slot's period from the early instant, so the sequencer ran fast.
TEST_F(TimerServer, EverySlotKeepsItsOwnMeanPeriodOverAMinute) {
  ASSERT_EQ(Add_Timer(&Routine<1>, 14914), 2);
  ASSERT_EQ(Add_Timer(&Routine<2>, 1300), 3);
  ASSERT_EQ(Add_Timer(&Routine<3>, 4100), 4);
  RunFor(60 * Tm_SysClock);
  const std::map<int, std::int64_t> periods{{0, 65535}, {1, 14914}, {2, 1300}, {3, 4100}};
  for (const auto& [id, period] : periods) {
    const auto& runs = g_log.runs[id];
    ASSERT_GT(runs.size(), 100u) << id;
    const double mean = static_cast<double>(runs.back() - runs.front()) / static_cast<double>(runs.size() - 1);
    EXPECT_NEAR(mean, static_cast<double>(period), period * 1e-4) << "slot of " << period;
    EXPECT_LE(ScheduleError(runs, period), 300) << "slot of " << period;
  }
  // No run lost or added on the way.
  const auto& runs = g_log.runs[3];
  EXPECT_EQ(static_cast<std::int64_t>(runs.size()), (Clock() - runs.front()) / 4100 + 1);
}

// Below about 12 BPM the sequencer's period no longer fits 16 bits.
TEST_F(TimerServer, PeriodsAbove65535WaitAcrossSeveralInterrupts) {
  constexpr std::uint32_t eight_bpm = Tm_SysClock * 60 / (8 * 96);  // 93217 clocks a tick
  ASSERT_EQ(Add_Timer(&Routine<1>, eight_bpm), 2);
  ASSERT_EQ(Add_Timer(&Routine<2>, 250000), 3);
  SpyOnInterrupts();
  RunFor(30 * Tm_SysClock);
  for (const std::int64_t interval : Intervals(g_log.interrupts)) EXPECT_LE(interval, 65535);
  for (const auto& [id, period] : std::map<int, std::int64_t>{{1, eight_bpm}, {2, 250000}}) {
    const auto& runs = g_log.runs[id];
    ASSERT_GT(runs.size(), 10u) << id;
    for (const std::int64_t interval : Intervals(runs)) EXPECT_NEAR(interval, period, 300) << period;
    EXPECT_LE(ScheduleError(runs, period), 300) << period;
  }
  EXPECT_LE(ScheduleError(g_log.runs[0], 65535), 300);
}

TEST_F(TimerServer, AFifthSlotIsRefusedAndChangesNothing) {
  ASSERT_EQ(Add_Timer(&Routine<1>, 1000), 2);
  ASSERT_EQ(Add_Timer(&Routine<2>, 2000), 3);
  ASSERT_EQ(Add_Timer(&Routine<3>, 3000), 4);
  std::vector<Tm_TimerType> before;
  for (int s = 1; s <= Tm_MaxTimers; ++s) before.push_back(Tm_Slot(s));
  EXPECT_EQ(Add_Timer(&Routine<4>, 4000), 0);
  EXPECT_EQ(Tm_ActiveCount(), 4);
  for (int s = 1; s <= Tm_MaxTimers; ++s) {
    EXPECT_EQ(Tm_Slot(s).Routine, before[s - 1].Routine);
    EXPECT_EQ(Tm_Slot(s).Speed, before[s - 1].Speed);
    EXPECT_EQ(Tm_Slot(s).Count, before[s - 1].Count);
  }
  RunFor(200000);
  EXPECT_TRUE(g_log.runs[4].empty());
}

TEST_F(TimerServer, RemovingASlotTwiceCountsOnceAndTheLastRemovalResetsThePit) {
  const std::uint8_t slot = Add_Timer(&Routine<1>, 3000);
  RunFor(100000);
  Remove_Timer(slot);
  Remove_Timer(slot);
  EXPECT_EQ(Tm_ActiveCount(), 1);
  const std::size_t runs = g_log.runs[1].size();
  RunFor(100000);
  EXPECT_EQ(g_log.runs[1].size(), runs);
  // A freed slot is taken again.
  EXPECT_EQ(Add_Timer(&Routine<2>, 3000), slot);
  Remove_Timer(slot);
  Remove_Timer(1);
  EXPECT_EQ(Tm_ActiveCount(), 0);
  EXPECT_EQ(Tm_CurrentInterval(), 0u);
  EXPECT_EQ(machine_.pit().PeriodClocks(), 65536u);
  // Slot numbers that no Add_Timer gave (a driver ignoring a 0 result).
  Remove_Timer(0);
  Remove_Timer(5);
  Modify_Timer(0, 100);
  EXPECT_EQ(Tm_ActiveCount(), 0);
}

TEST_F(TimerServer, StopBeforeAnyAddDoesNothing) {
  const pc::InterruptVector before = machine_.vectors().Get(Tm_Level);
  machine_.ports().Out(0x43, 0x36);
  machine_.ports().Out(0x40, 1000 & 0xFF);
  machine_.ports().Out(0x40, 1000 >> 8);
  Stop_Timer();
  Restart_Timer();
  EXPECT_FALSE(Tm_Initialized());
  EXPECT_EQ(machine_.vectors().Get(Tm_Level), before);
  EXPECT_EQ(machine_.pit().PeriodClocks(), 1000u);
}

TEST_F(TimerServer, StopAndRestartResumeEverySlotWithItsRemainingCount) {
  ASSERT_EQ(Add_Timer(&Routine<1>, 14914), 2);
  ASSERT_EQ(Add_Timer(&Routine<2>, 40000), 3);
  RunFor(65536 + 100000);
  const pc::InterruptVector ours = machine_.vectors().Get(Tm_Level);
  std::vector<std::int64_t> counts;
  for (int s = 1; s <= 3; ++s) counts.push_back(Tm_Slot(s).Count);
  const std::uint32_t interval = Tm_CurrentInterval();

  Stop_Timer();
  EXPECT_EQ(machine_.vectors().Get(Tm_Level).routine, &ClockProbe);
  EXPECT_EQ(machine_.pit().PeriodClocks(), 65536u);
  const std::size_t runs1 = g_log.runs[1].size();
  const std::size_t ticks = g_log.runs[0].size();
  RunFor(65536 * 3);
  EXPECT_EQ(g_log.runs[1].size(), runs1);
  EXPECT_EQ(g_log.runs[0].size(), ticks + 3);  // the system clock runs by itself

  Restart_Timer();
  Restart_Timer();  // a second one must not make the chain call itself
  EXPECT_EQ(machine_.vectors().Get(Tm_Level), ours);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(Tm_Slot(s).Count, counts[s - 1]) << s;
  EXPECT_EQ(Tm_CurrentInterval(), interval);
  const std::int64_t restarted = Clock();
  g_log.order.clear();
  RunFor(interval);
  // The first interrupt falls one current interval after the restart and
  // runs the slots whose remaining count it covers.
  for (int s = 1; s <= 3; ++s) {
    const bool due = counts[s - 1] - static_cast<std::int64_t>(interval) <= Tm_MinCount;
    const int id = s - 1;
    const auto& runs = g_log.runs[id];
    EXPECT_EQ(!runs.empty() && runs.back() == restarted + interval, due) << "slot " << s;
  }
  RunFor(65536 * 4);
  EXPECT_GT(g_log.runs[1].size(), runs1 + 10);
  EXPECT_GT(machine_.bios().TickCount(), 0u);
}

TEST_F(TimerServer, ASlotAddedDuringALongIntervalFirstRunsAtTheNextInterrupt) {
  Init_Timer();
  RunFor(65536 + 10000);  // inside a 65535-clock period
  const std::int64_t next_interrupt = g_log.runs[0].back() + 65535;
  ASSERT_EQ(Add_Timer(&Routine<1>, 1300), 2);
  RunFor(next_interrupt - Clock() + 1300 * 5);
  const auto& runs = g_log.runs[1];
  ASSERT_GE(runs.size(), 5u);
  EXPECT_EQ(runs[0], next_interrupt);
  for (const std::int64_t interval : Intervals(runs)) EXPECT_NEAR(interval, 1300, 300);
}

TEST_F(TimerServer, ARoutineMayChangeItsOwnPeriod) {
  g_log.modify_slot = Add_Timer(&SelfModifying, 3000);
  ASSERT_EQ(g_log.modify_slot, 2);
  g_log.modify_to = 2000;
  RunFor(65536 + 3000 * 20);
  const auto& runs = g_log.runs[9];
  ASSERT_GT(runs.size(), 10u);
  // The new period counts from no earlier than the end of the interval
  // already programmed (3000 here), then holds.
  const auto intervals = Intervals(runs);
  EXPECT_EQ(intervals[0], 3000);
  for (std::size_t i = 1; i < intervals.size(); ++i) EXPECT_NEAR(intervals[i], 2000, 300) << i;
  EXPECT_EQ(Tm_Slot(2).Speed, 2000u);
}

}  // namespace
}  // namespace playback
