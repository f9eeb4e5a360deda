// The CPU's interrupt flag. "Interrupts disabled" means holding one
// process-wide recursive lock; every interrupt handler runs entirely with it
// held, as on a single CPU with interrupts off.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace pc {

class Cpu {
 public:
  // CLI / STI. Nesting is safe: interrupts come back with the outermost
  // EnableInterrupts, and that is when waiting interrupts are taken.
  void DisableInterrupts();
  void EnableInterrupts();

  // True while the calling thread has interrupts disabled (or runs a handler).
  bool InterruptsDisabledHere() const { return owner_.load() == std::this_thread::get_id(); }

  // Called after the outermost EnableInterrupts, outside the lock; the machine
  // uses it to deliver interrupts that became deliverable meanwhile.
  void SetOnInterruptsEnabled(std::function<void()> hook) { on_enabled_ = std::move(hook); }

 private:
  std::recursive_mutex lock_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // valid for the owner only
  std::function<void()> on_enabled_;
};

// Scope with interrupts disabled.
class InterruptsOff {
 public:
  explicit InterruptsOff(Cpu& cpu) : cpu_(cpu) { cpu_.DisableInterrupts(); }
  ~InterruptsOff() { cpu_.EnableInterrupts(); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  Cpu& cpu_;
};

}  // namespace pc
