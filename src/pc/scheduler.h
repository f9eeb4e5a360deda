// The one scheduler for everything timed in the PC, kept in PC time.
// Under the real clock PC time follows the host's monotonic clock; under the
// simulated clock it moves only when the machine advances it, so runs are
// deterministic.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "pc/pc_time.h"

namespace pc {

enum class ClockMode { kReal, kSimulated };

class Scheduler {
 public:
  using EventId = std::uint64_t;
  using Action = std::function<void()>;

  explicit Scheduler(ClockMode mode);

  ClockMode Mode() const { return mode_; }
  PcTime Now() const;

  // Events due at the same instant run in the order they were scheduled.
  EventId Schedule(PcTime when, Action action);
  bool Cancel(EventId id);
  std::optional<PcTime> NextEventTime() const;
  // Removes and returns the earliest event due at or before `limit`.
  std::optional<Action> TakeDue(PcTime limit);

  // Simulated clock only: moves PC time forward (never back).
  void AdvanceTo(PcTime when);

  // Real clock: blocks the interrupt thread until the next event is due, an
  // earlier one is scheduled, Wake is called or `stop` turns true.
  void SleepUntilDue(const bool& stop);
  void Wake();

  // Host steady-clock instant of a PC time (real clock).
  std::chrono::steady_clock::time_point HostTimeOf(PcTime when) const;

 private:
  using Key = std::pair<PcTime, EventId>;

  ClockMode mode_;
  std::chrono::steady_clock::time_point power_on_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, Action> events_;
  std::map<EventId, PcTime> times_;
  EventId next_id_ = 1;
  PcTime sim_now_ = 0;
  bool woken_ = false;
};

}  // namespace pc
