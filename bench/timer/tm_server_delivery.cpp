// How far from its own schedule each timer-server routine runs under the
// real clock, with the system clock chain, an 80 Hz slot, a 192 Hz slot and
// a 1300-count slot together. Two figures per slot:
//  - late: PC time of the run minus the PIT expiry it came from (the host's
//    interrupt delivery delay);
//  - drift: the expiry minus the slot's ideal instant (first run + k
//    periods). On the simulated clock it stays within the 300-clock
//    tolerance; under the real clock a host stall longer than the programmed
//    interval restarts the PIT period at the stall's end, and the server,
//    which counts programmed intervals, falls behind by the stall.
//
//   bench_tm_server [seconds=10]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/machine.h"
#include "playback/tm_server.h"

namespace {

pc::Machine* g_machine = nullptr;

struct SlotRecord {
  const char* name = "";
  std::uint32_t period = 0;
  std::vector<std::int64_t> expiry_clocks;  // the interrupt each run came from
  std::vector<pc::PcTime> ran_at;
};
std::array<SlotRecord, 4> g_slots;

void Record(SlotRecord& r) {
  const pc::Pit& pit = g_machine->pit();
  r.expiry_clocks.push_back(pit.NextExpiryClocks() - pit.PeriodClocks());
  r.ran_at.push_back(g_machine->Now());
}

template <int I>
void Routine() {
  Record(g_slots[I]);
}

// Stands in for the BIOS clock behind the chain slot.
void ClockHandler(void*) {
  Record(g_slots[0]);
  g_machine->ports().Out(pc::Pic::kMasterCommand, 0x20);
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void Report(const SlotRecord& r) {
  if (r.ran_at.size() < 3) {
    std::printf("%-12s too few runs\n", r.name);
    return;
  }
  std::vector<double> late_us;
  std::vector<double> drift_us;
  const std::int64_t anchor = r.expiry_clocks.front();
  for (std::size_t k = 1; k < r.ran_at.size(); ++k) {
    const std::int64_t ideal = anchor + static_cast<std::int64_t>(k) * r.period;
    late_us.push_back(static_cast<double>(r.ran_at[k] - pc::ClocksToNs(r.expiry_clocks[k])) / 1000.0);
    drift_us.push_back(std::abs(static_cast<double>(pc::ClocksToNs(r.expiry_clocks[k]) - pc::ClocksToNs(ideal))) /
                       1000.0);
  }
  const double span = static_cast<double>(r.expiry_clocks.back() - anchor);
  std::printf("%-10s period %5u  runs %5zu  mean period %9.2f  late p50 %6.1f p99 %7.1f max %8.1f us"
              "  |drift| p50 %8.1f p99 %8.1f max %8.1f us\n",
              r.name, r.period, r.ran_at.size(), span / static_cast<double>(r.ran_at.size() - 1),
              Percentile(late_us, 0.5), Percentile(late_us, 0.99), *std::max_element(late_us.begin(), late_us.end()),
              Percentile(drift_us, 0.5), Percentile(drift_us, 0.99),
              *std::max_element(drift_us.begin(), drift_us.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kReal);
  g_machine = &machine;
  g_slots[0] = {"chain", 0xFFFF, {}, {}};
  g_slots[1] = {"80 Hz", 14914, {}, {}};
  g_slots[2] = {"192 Hz", 6214, {}, {}};
  g_slots[3] = {"1300 count", 1300, {}, {}};
  for (auto& s : g_slots) {
    s.expiry_clocks.reserve(static_cast<std::size_t>(seconds) * 1000);
    s.ran_at.reserve(static_cast<std::size_t>(seconds) * 1000);
  }
  machine.vectors().Set(pc::Machine::kTimerVector, pc::InterruptVector{&ClockHandler, nullptr});
  machine.Start();
  playback::TmServerAttach(machine);
  playback::Add_Timer(&Routine<1>, 14914);
  playback::Add_Timer(&Routine<2>, 6214);
  playback::Add_Timer(&Routine<3>, 1300);
  machine.Delay(pc::MsToNs(seconds * 1000LL));
  {
    pc::InterruptsOff off(machine.cpu());
    playback::TmServerDetach();
  }
  machine.Stop();
  std::printf("timer server, real clock, %d s\n", seconds);
  for (const auto& s : g_slots) Report(s);
}
