/*
 * The owner is written only while the lock is held, so no thread can erase another's claim.
 */
#include "pc/cpu.h"

namespace pc {

void Cpu::DisableInterrupts() {
  lock_.lock();
  if (depth_++ == 0) owner_.store(std::this_thread::get_id());
}

void Cpu::EnableInterrupts() {
  const bool outermost = (--depth_ == 0);
  if (outermost) owner_.store(std::thread::id{});
  lock_.unlock();
  if (outermost && on_enabled_) on_enabled_();
}

}  // namespace pc
