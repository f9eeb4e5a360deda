/*
 * Emulates the card's two ports on top of a single receive queue. Command answers and MIDI input
 * both enter that queue through Readable, which raises the IRQ, and the program drains it through
 * the data port. The mode flag decides whether data writes and MIDI input pass at all. Wavecard
 * reuses all of this and adds a register of its own.
 */
#include "pc/mpu401.h"

#include <cstdio>

namespace pc {

std::string Mpu401PortName(std::uint16_t base) {
  char name[16];
  // The longest result, "mpu401@ffff", takes 12 bytes with its terminator.
  std::snprintf(name, sizeof name, "mpu401@%x", static_cast<unsigned>(base));
  return name;
}

Mpu401::Mpu401(Machine& machine, std::uint16_t base, int irq)
    : machine_(machine), base_(base), irq_(irq), midi_(Mpu401PortName(base), *this) {
  // The handlers capture `this`, so the card must stay at one address while the ports are mapped.
  data_port_ = machine_.ports().Map(
      base_, 1, [this](std::uint16_t) { return ReadData(); }, [this](std::uint16_t, std::uint8_t v) { WriteData(v); });
  status_port_ = machine_.ports().Map(
      static_cast<std::uint16_t>(base_ + 1), 1, [this](std::uint16_t) { return ReadStatus(); },
      [this](std::uint16_t, std::uint8_t v) { WriteCommand(v); });
}

std::uint8_t Mpu401::ReadStatus() const {
  // Output is taken at once, so the card can always accept a byte.
  return fifo_.empty() ? kStatusNothingToRead : 0x00;
}

std::uint8_t Mpu401::ReadData() {
  // With nothing waiting the data register keeps showing the last byte.
  if (!fifo_.empty()) {
    last_read_ = fifo_.front();
    fifo_.pop_front();
  }
  return last_read_;
}

void Mpu401::WriteData(std::uint8_t value) {
  // In intelligent mode data writes would be command parameters; none of the
  // commands understood here takes one.
  if (uart_mode_) midi_.Transmit(machine_.Now(), value);
}

void Mpu401::WriteCommand(std::uint8_t value) {
  if (value == kCommandReset) {
    uart_mode_ = false;
    // Emptied before the acknowledge is queued, so FE is the next byte the program reads and no
    // stale input precedes it.
    fifo_.clear();
    Readable(kAcknowledge);
    return;
  }
  if (uart_mode_) return;
  switch (value) {
    case kCommandUartMode:
      uart_mode_ = true;
      Readable(kAcknowledge);
      break;
    case kCommandVersion:
      Readable(kAcknowledge);
      // Queued after the acknowledge: the program reads FE, then 15, and the IRQ is raised for
      // each.
      Readable(kVersion);
      break;
    default:
      break;  // not understood: no acknowledge
  }
}

// With 1024 bytes waiting, the oldest makes room and the size stays at 1024. The IRQ is raised
// after the push, so a handler finds the byte already there.
void Mpu401::Readable(std::uint8_t byte) {
  if (fifo_.size() >= kFifoCapacity) {
    fifo_.pop_front();
    ++dropped_;
  }
  fifo_.push_back(byte);
  machine_.pic().Raise(irq_);
}

void Mpu401::ReceiveMidi(std::uint8_t byte) {
  if (uart_mode_) Readable(byte);
}

Wavecard::Wavecard(Machine& machine, std::uint16_t base, int irq) : Mpu401(machine, base, irq) {
  const auto port = static_cast<std::uint16_t>(base + kControlOffset);
  // `this->` is needed because the constructor's parameter hides the accessor. Each port replaces
  // one half of the register: 34h written to the lower port and 12h to the upper give 1234h.
  control_ports_ = this->machine().ports().Map(
      port, 2,
      [this, port](std::uint16_t p) { return static_cast<std::uint8_t>(p == port ? control_ & 0xFF : control_ >> 8); },
      [this, port](std::uint16_t p, std::uint8_t v) {
        control_ = p == port ? static_cast<std::uint16_t>((control_ & 0xFF00) | v)
                             : static_cast<std::uint16_t>((control_ & 0x00FF) | (v << 8));
      });
}

}  // namespace pc
