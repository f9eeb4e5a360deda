// 8253/8254 programmable interval timer, channel 0, input clock 1 193 180 Hz.
//
//   port 43h  write: control word  bits 7-6 channel, 5-4 access (00 latch,
//                    11 low byte then high byte), 3-1 mode
//   port 40h  read/write: channel 0 count, low byte then high byte; 0 = 65536
//   ports 41h, 42h: channels 1 and 2 are accepted and have no effect here
//
// Each expiry raises IRQ 0. A count written after a control word starts a
// period at once. A count written without one (what an interrupt handler
// does to set the next period) applies to the period that began at the last
// expiry, so handler latency never adds up into drift.
#pragma once

#include <cstdint>

#include "pc/port_bus.h"
#include "pc/scheduler.h"

namespace pc {

class Pic;

class Pit {
 public:
  static constexpr std::uint16_t kChannel0 = 0x40;
  static constexpr std::uint16_t kControl = 0x43;
  static constexpr int kIrq = 0;

  Pit(PortBus& bus, Scheduler& scheduler, Pic& pic);
  ~Pit();
  Pit(const Pit&) = delete;
  Pit& operator=(const Pit&) = delete;

  std::uint32_t PeriodClocks() const { return count_; }
  std::int64_t Expiries() const { return expiries_; }
  std::int64_t NextExpiryClocks() const { return last_expiry_clocks_ + count_; }

 private:
  void WriteControl(std::uint8_t value);
  void WriteCount(std::uint8_t value);
  std::uint8_t ReadCount();
  void Reschedule();
  void Expire();

  Scheduler& scheduler_;
  Pic& pic_;
  std::uint32_t count_ = 65536;
  std::int64_t last_expiry_clocks_ = 0;
  std::int64_t expiries_ = 0;
  Scheduler::EventId event_ = 0;
  bool low_byte_next_ = true;
  bool started_by_control_ = false;
  std::uint8_t pending_low_ = 0;
  std::uint16_t latched_ = 0;
  bool latch_valid_ = false;
  bool read_low_next_ = true;
  PortBus::Claim counter_ports_;
  PortBus::Claim control_port_;
};

}  // namespace pc
