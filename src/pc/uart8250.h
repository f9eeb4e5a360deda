// 8250/16450 UARTs at COM1..COM4.
//
//   offset  DLAB=0 read        DLAB=0 write         DLAB=1
//   0       receive buffer     transmit holding     divisor latch low
//   1       interrupt enable   interrupt enable     divisor latch high
//   2       interrupt ident    (FIFO control: none on a 16450, ignored)
//   3       line control (bit 7 = DLAB)
//   4       modem control: 0 DTR, 1 RTS, 2 OUT1, 3 OUT2 (gates the IRQ), 4 loop
//   5       line status: 0 data ready, 1 overrun, 5 THR empty, 6 transmitter empty
//   6       modem status: CTS, DSR and DCD read as asserted (loop: from MCR)
//   7       scratch
//
// Interrupt enable: 0 received data, 1 THR empty, 2 line status, 3 modem
// status. Identification (highest first): 06 line status, 04 received data,
// 02 THR empty, 01 none pending; reading it clears a reported THR-empty.
//
// A transmitted byte leaves at once (the line is faster than any pacing the
// drivers use), so THR-empty and transmitter-empty always read set. Received
// bytes wait in a bounded FIFO behind the receive buffer; the next one moves
// up when the buffer is read and raises the IRQ again, as back-to-back bytes
// do on a real line. When the FIFO is full the oldest byte is dropped,
// counted, and the overrun bit is set. The IRQ reaches the PIC only while
// OUT2 is set.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "pc/midi_link.h"

namespace pc {

class Uart8250 : public MidiReceiver {
 public:
  static constexpr std::uint32_t kBaseClock = 115200;  // 1.8432 MHz / 16
  static constexpr std::size_t kFifoCapacity = 1024;

  enum Register : std::uint16_t { kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6, kScratch = 7 };
  static constexpr std::uint8_t kLcrDlab = 0x80;
  static constexpr std::uint8_t kMcrOut2 = 0x08;
  static constexpr std::uint8_t kMcrLoop = 0x10;
  static constexpr std::uint8_t kLsrDataReady = 0x01;
  static constexpr std::uint8_t kLsrOverrun = 0x02;
  static constexpr std::uint8_t kLsrThrEmpty = 0x20;
  static constexpr std::uint8_t kLsrTxEmpty = 0x40;

  Uart8250(Machine& machine, std::uint16_t base, int irq, std::string name);
  Uart8250(const Uart8250&) = delete;
  Uart8250& operator=(const Uart8250&) = delete;

  std::uint16_t base() const { return base_; }
  int irq() const { return irq_; }
  MidiPort& midi() { return midi_; }
  std::uint16_t divisor() const { return static_cast<std::uint16_t>(dll_ | (dlm_ << 8)); }
  // Bit rate the divisor latch programs; 0 while the latch holds 0.
  std::uint32_t bit_rate() const { return divisor() ? kBaseClock / divisor() : 0; }
  std::uint8_t line_control() const { return lcr_; }
  std::uint8_t modem_control() const { return mcr_; }
  std::uint64_t dropped_input() const { return dropped_; }

  void ReceiveMidi(std::uint8_t byte) override;

 private:
  std::uint8_t Read(std::uint16_t offset);
  void Write(std::uint16_t offset, std::uint8_t value);
  std::uint8_t Identify() const;
  bool Pending() const;
  // Re-evaluates the interrupt output; `event` marks a new cause (a byte
  // moved into the receive buffer, the THR emptied) that is a fresh edge.
  void UpdateIrq(bool event);

  Machine& machine_;
  std::uint16_t base_;
  int irq_;
  MidiPort midi_;
  std::uint8_t rbr_ = 0;
  bool data_ready_ = false;
  bool overrun_ = false;
  bool thr_interrupt_ = false;
  std::uint8_t ier_ = 0;
  std::uint8_t lcr_ = 0;
  std::uint8_t mcr_ = 0;
  std::uint8_t dll_ = 0;
  std::uint8_t dlm_ = 0;
  std::uint8_t scratch_ = 0;
  bool line_ = false;
  std::deque<std::uint8_t> fifo_;
  std::uint64_t dropped_ = 0;
  PortBus::Claim ports_;
};

// The machine's serial ports (those the configuration marks present).
class ComPorts : public Device {
 public:
  explicit ComPorts(Machine& machine);
  // COM1 = 0; nullptr when that port is absent.
  Uart8250* Port(int index) { return index >= 0 && index < 4 ? ports_[index].get() : nullptr; }

 private:
  std::array<std::unique_ptr<Uart8250>, 4> ports_;
};

}  // namespace pc
