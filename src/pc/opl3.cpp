/*
 * Models the chip's registers and timers, while sound generation is left to the sink. An address
 * write sets the latch that the following data writes use, and a data write is stored, counted and
 * passed on with its time. No timer runs in the background: expiries are worked out from PC time
 * when the status is read or the control register is written.
 */
#include "pc/opl3.h"

namespace pc {

Opl3::Opl3(Machine& machine, std::uint16_t base) : machine_(machine), base_(base) {
  for (int bank = 0; bank < 2; ++bank) {
    const auto address = static_cast<std::uint16_t>(base_ + 2 * bank);
    ports_[2 * bank] = machine_.ports().Map(
        address, 1, [this](std::uint16_t) { return ReadStatus(); },
        [this, bank](std::uint16_t, std::uint8_t v) {
          latched_bank_ = bank;
          latched_reg_ = v;
        });
    ports_[2 * bank + 1] = machine_.ports().Map(
        static_cast<std::uint16_t>(address + 1), 1, [](std::uint16_t) { return std::uint8_t{0xFF}; },
        [this](std::uint16_t, std::uint8_t v) { WriteData(v); });
  }
}

// The count runs up from the register value to 256: for timer 1, 0 gives 256 * 80 us = 20.48 ms
// and FFh gives 80 us. It is never zero, so UpdateTimers can divide by it.
PcTime Opl3::TimerPeriod(int timer) const {
  const int count = 256 - registers_[0][timer == 0 ? 2 : 3];
  return static_cast<PcTime>(count) * (timer == 0 ? 80 : 320) * kNsPerUs;
}

void Opl3::UpdateTimers(PcTime now) {
  const std::uint8_t control = registers_[0][4];
  for (int t = 0; t < 2; ++t) {
    Timer& timer = timers_[t];
    if (!timer.running || now < timer.next_expiry) continue;
    // The counter reloads at each overflow; a masked timer keeps counting
    // without raising its flag.
    const PcTime period = TimerPeriod(t);
    // Moves the expiry past `now` in one step, however many overflows were missed. With a period
    // of 80 us, an expiry at 100 us and now at 270 us, it becomes 100 + 3 * 80 = 340 us.
    timer.next_expiry += ((now - timer.next_expiry) / period + 1) * period;
    if (!(control & (t == 0 ? 0x40 : 0x20))) timer.flag = true;
  }
}

std::uint8_t Opl3::ReadStatus() {
  UpdateTimers(machine_.Now());
  std::uint8_t status = 0;
  if (timers_[0].flag) status |= 0x40;
  if (timers_[1].flag) status |= 0x20;
  if (status) status |= 0x80;
  return status;
}

void Opl3::WriteData(std::uint8_t value) {
  const PcTime now = machine_.Now();
  const int bank = latched_bank_;
  const std::uint8_t reg = latched_reg_;
  if (bank == 0 && reg == 4) {
    // Overflows up to now are settled under the old mask and start bits before the new ones apply.
    UpdateTimers(now);
    if (value & 0x80) {
      // Clears the flags; the other bits are not taken.
      timers_[0].flag = timers_[1].flag = false;
      // The register keeps its former content, and the sink is given that value too.
      value = registers_[0][4];
    } else {
      for (int t = 0; t < 2; ++t) {
        const bool start = value & (1 << t);
        // Writing the start bit again to a running timer does not restart its period.
        if (start && !timers_[t].running) timers_[t].next_expiry = now + TimerPeriod(t);
        timers_[t].running = start;
      }
    }
  }
  registers_[bank][reg] = value;
  ++writes_;
  if (sink_) sink_->OplWrite(now, bank, reg, value);
}

}  // namespace pc
