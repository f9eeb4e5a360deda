// How late timer interrupts arrive under the real clock: each delivery's
// error against its ideal instant, idle and with every core busy.
//
//   bench_pit_latency [seconds=10]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "pc/machine.h"

namespace {

struct Probe {
  pc::Machine* machine = nullptr;
  std::vector<double> late_us;

  // Runs as the timer interrupt; the vector's context pointer carries the probe.
  static void Handler(void* context) {
    auto* probe = static_cast<Probe*>(context);
    pc::Machine& m = *probe->machine;
    // The next expiry less one period is the instant this interrupt was due: with a count of 6214
    // and the next expiry at 12428, that is 6214.
    const std::int64_t due_clocks = m.pit().NextExpiryClocks() - m.pit().PeriodClocks();
    const pc::PcTime late = m.Now() - pc::ClocksToNs(due_clocks);
    probe->late_us.push_back(static_cast<double>(late) / 1000.0);
    // End of interrupt: until it is sent, the interrupt controller holds back further timer
    // interrupts.
    m.ports().Out(pc::Pic::kMasterCommand, 0x20);
  }
};

// Takes a copy because it sorts. The rank is rounded down, so 0.5 of 101 values picks index 50;
// the list must not be empty.
double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  return values[index];
}

void Measure(std::uint16_t count, int seconds, bool loaded) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> burners;
  if (loaded) {
    for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
      burners.emplace_back([&] {
        volatile std::uint64_t x = 0;
        while (!stop.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
      });
    }
  }
  pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kReal);
  Probe probe;
  probe.machine = &machine;
  // Room for 1000 deliveries a second, above the 918 of the faster count, so the handler does not
  // allocate while being measured.
  probe.late_us.reserve(static_cast<std::size_t>(seconds) * 1000);
  machine.vectors().Set(pc::Machine::kTimerVector, pc::InterruptVector{&Probe::Handler, &probe});
  machine.Start();
  // Channel 0, low byte then high byte, square wave; the two writes must keep that order.
  machine.ports().Out(pc::Pit::kControl, 0x36);
  machine.ports().Out(pc::Pit::kChannel0, count & 0xFF);
  machine.ports().Out(pc::Pit::kChannel0, count >> 8);
  machine.Delay(pc::MsToNs(seconds * 1000LL));
  machine.Stop();
  // The load ends only after the machine has stopped, so it covers every delivery.
  stop = true;
  for (auto& t : burners) t.join();

  std::vector<double> late;
  {
    pc::InterruptsOff off(machine.cpu());
    late = probe.late_us;
  }
  if (late.size() > 1) late.erase(late.begin());  // the first period began mid-programming
  std::printf("count %5u  %-6s  deliveries %7zu  late p50 %7.1f us  p99 %7.1f us  max %8.1f us\n", count,
              loaded ? "loaded" : "idle", late.size(), Percentile(late, 0.5), Percentile(late, 0.99),
              *std::max_element(late.begin(), late.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  for (const bool loaded : {false, true}) {
    // About 192 and 918 interrupts a second.
    for (const std::uint16_t count : {std::uint16_t{6214}, std::uint16_t{1300}}) Measure(count, seconds, loaded);
  }
}
