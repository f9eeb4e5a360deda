/*
 * Holds timed actions in order of due time and hands them out one at a time, with one mutex
 * guarding the queue. events_ is sorted by time and id, while times_ finds the time for an id so
 * that Cancel can rebuild the key; both maps must change together. TakeDue returns the action
 * instead of running it, so the lock is free again when the action calls Schedule or Cancel.
 */
#include "pc/scheduler.h"

namespace pc {

Scheduler::Scheduler(ClockMode mode) : mode_(mode), power_on_(std::chrono::steady_clock::now()) {}

PcTime Scheduler::Now() const {
  if (mode_ == ClockMode::kSimulated) {
    std::lock_guard lock(mutex_);
    return sim_now_;
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - power_on_)
      .count();
}

Scheduler::EventId Scheduler::Schedule(PcTime when, Action action) {
  std::lock_guard lock(mutex_);
  const EventId id = next_id_++;
  // Only a new front entry shortens the sleep. Ids grow, so an event due at the same time as the
  // front sorts behind it and wakes nobody.
  const bool earliest = events_.empty() || Key{when, id} < events_.begin()->first;
  events_.emplace(Key{when, id}, std::move(action));
  times_[id] = when;
  if (earliest) {
    woken_ = true;
    changed_.notify_all();
  }
  return id;
}

bool Scheduler::Cancel(EventId id) {
  std::lock_guard lock(mutex_);
  const auto it = times_.find(id);
  if (it == times_.end()) return false;
  events_.erase(Key{it->second, id});
  times_.erase(it);
  return true;
}

std::optional<PcTime> Scheduler::NextEventTime() const {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first.first;
}

std::optional<Scheduler::Action> Scheduler::TakeDue(PcTime limit) {
  std::lock_guard lock(mutex_);
  if (events_.empty() || events_.begin()->first.first > limit) return std::nullopt;
  auto node = events_.extract(events_.begin());
  times_.erase(node.key().second);
  return std::move(node.mapped());
}

void Scheduler::AdvanceTo(PcTime when) {
  std::lock_guard lock(mutex_);
  if (when > sim_now_) sim_now_ = when;
}

std::chrono::steady_clock::time_point Scheduler::HostTimeOf(PcTime when) const {
  return power_on_ + std::chrono::nanoseconds(when);
}

void Scheduler::SleepUntilDue(const bool& stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // woken_ is set under the mutex and stays set, so a Wake that comes before the wait isn't
    // lost. Changing `stop` notifies nobody by itself; Wake does that.
    if (stop || woken_) break;
    if (events_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto deadline = HostTimeOf(events_.begin()->first.first);
    if (std::chrono::steady_clock::now() >= deadline) break;
    // The loop then looks at the front again, as that event may have been cancelled during the
    // wait.
    changed_.wait_until(lock, deadline);
  }
  woken_ = false;
}

void Scheduler::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  changed_.notify_all();
}

}  // namespace pc
