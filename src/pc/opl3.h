// OPL3 FM synthesizer chip.
//
//   port    read                         write
//   base+0  status                       register address, bank 0
//   base+1  0xFF                         data to the addressed register
//   base+2  status                       register address, bank 1
//   base+3  0xFF                         data to the addressed register
//
// The chip has one address latch: an address write picks the bank by its
// port, and the next data write (at either data port) goes to that bank's
// register. Status: bit 7 = a timer expired, bit 6 = timer 1, bit 5 =
// timer 2; bits 0..4 read 0 (an OPL3, not an OPL2). Programs read the status
// as a short delay after an address write. Timers (bank 0): register 2 =
// timer 1 count (80 us steps), 3 = timer 2 (320 us), 4 = control (bit 7
// clears the flags; bits 6/5 mask timer 1/2; bits 0/1 start timer 1/2); their
// flags follow PC time, computed when the status is read.
//
// Every data write is handed, with the PC time it happened at, to the
// synthesizer sink, which applies it at the matching sample position.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "pc/machine.h"

namespace pc {

class Opl3Sink {
 public:
  virtual ~Opl3Sink() = default;
  // Called with interrupts disabled.
  virtual void OplWrite(PcTime when, int bank, std::uint8_t reg, std::uint8_t value) = 0;
};

class Opl3 : public Device {
 public:
  Opl3(Machine& machine, std::uint16_t base);
  Opl3(const Opl3&) = delete;
  Opl3& operator=(const Opl3&) = delete;

  std::uint16_t base() const { return base_; }
  // Call with interrupts disabled (or before the machine runs).
  void SetSink(std::shared_ptr<Opl3Sink> sink) { sink_ = std::move(sink); }

  // Last value written to a register (0 after power-on).
  std::uint8_t Register(int bank, std::uint8_t reg) const { return registers_[bank & 1][reg]; }
  std::uint64_t writes() const { return writes_; }

 private:
  struct Timer {
    bool running = false;
    PcTime next_expiry = 0;
    bool flag = false;
  };

  std::uint8_t ReadStatus();
  void WriteData(std::uint8_t value);
  void UpdateTimers(PcTime now);
  PcTime TimerPeriod(int timer) const;

  Machine& machine_;
  std::uint16_t base_;
  int latched_bank_ = 0;
  std::uint8_t latched_reg_ = 0;
  std::array<std::array<std::uint8_t, 256>, 2> registers_{};
  std::array<Timer, 2> timers_{};
  std::uint64_t writes_ = 0;
  std::shared_ptr<Opl3Sink> sink_;
  std::array<PortBus::Claim, 4> ports_;  // address and data port of each bank
};

}  // namespace pc
