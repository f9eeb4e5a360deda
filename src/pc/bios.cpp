/*
 * Keyboard ring and tick count are plain members changed without a lock, so threads sharing them
 * must hold off interrupts first.
 */
#include "pc/bios.h"

#include <algorithm>

namespace pc {
namespace {
// 1,573,040 ticks, one day at about 18.2 ticks a second.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
}

Bios::Bios(int floppy_drives, int serial_ports)
    : floppy_drives_(std::clamp(floppy_drives, 0, 2)), serial_ports_(std::clamp(serial_ports, 0, 4)) {}

std::uint16_t Bios::EquipmentWord() const {
  std::uint16_t word = 0x0020;  // 80 x 25 colour text at start
  // Two drives add 0x0041; two serial ports then add 0x0400, so the whole word is 0x0461.
  if (floppy_drives_ > 0) word |= 0x0001 | static_cast<std::uint16_t>((floppy_drives_ - 1) << 6);
  word |= static_cast<std::uint16_t>(serial_ports_ << 9);
  return word;
}

bool Bios::PushKey(KeyCode key) {
  const int next = (tail_ + 1) % kKeyBufferSlots;
  if (next == head_) return false;
  keys_[tail_] = key;
  tail_ = next;
  return true;
}

bool Bios::PeekKey(KeyCode& key) const {
  if (head_ == tail_) return false;
  key = keys_[head_];
  return true;
}

bool Bios::ReadKey(KeyCode& key) {
  if (!PeekKey(key)) return false;
  head_ = (head_ + 1) % kKeyBufferSlots;
  return true;
}

void Bios::TimerTick() {
  if (++ticks_ >= kTicksPerDay) ticks_ = 0;
}

}  // namespace pc
