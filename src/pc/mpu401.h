// MPU-401-style MIDI interface card, and the Wavecard that adds a control
// register to it.
//
//   port     read                                  write
//   base+0   data: next received byte (FIFO)       data: in UART mode the byte
//                                                  goes out on MIDI OUT
//   base+1   status: bit 6 set = cannot accept a   command: FF reset, 3F UART
//            byte, bit 7 set = nothing to read;    mode, AC version (intelligent
//            bits 0..5 read 0                      mode only)
//   base+6/7 Wavecard only: 16-bit control register, read back as written
//            (power-on value 0)
//
// After power-on and after every reset the card is in intelligent mode: each
// command it knows is acknowledged with FE in the data register; AC answers
// FE, then the version byte. 3F switches to UART mode, where data writes go
// out on MIDI OUT and bytes from MIDI IN become readable; in UART mode only
// reset is understood (and acknowledged). Every byte that becomes readable
// raises the card's IRQ. MIDI input that arrives in intelligent mode is not
// taken. The receive FIFO is bounded: when input arrives faster than the
// program reads, the oldest bytes are dropped and counted.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "pc/machine.h"
#include "pc/midi_link.h"

namespace pc {

class Mpu401 : public Device, public MidiReceiver {
 public:
  static constexpr std::uint8_t kStatusCannotWrite = 0x40;
  static constexpr std::uint8_t kStatusNothingToRead = 0x80;
  static constexpr std::uint8_t kCommandReset = 0xFF;
  static constexpr std::uint8_t kCommandUartMode = 0x3F;
  static constexpr std::uint8_t kCommandVersion = 0xAC;
  static constexpr std::uint8_t kAcknowledge = 0xFE;
  static constexpr std::uint8_t kVersion = 0x15;
  static constexpr std::size_t kFifoCapacity = 1024;

  Mpu401(Machine& machine, std::uint16_t base, int irq);
  Mpu401(const Mpu401&) = delete;
  Mpu401& operator=(const Mpu401&) = delete;

  std::uint16_t base() const { return base_; }
  int irq() const { return irq_; }
  bool uart_mode() const { return uart_mode_; }
  MidiPort& midi() { return midi_; }

  // Input bytes lost because the FIFO was full (oldest first).
  std::uint64_t dropped_input() const { return dropped_; }
  std::size_t pending_input() const { return fifo_.size(); }

  // MIDI IN (interrupts disabled).
  void ReceiveMidi(std::uint8_t byte) override;

 protected:
  Machine& machine() { return machine_; }

 private:
  std::uint8_t ReadData();
  std::uint8_t ReadStatus() const;
  void WriteData(std::uint8_t value);
  void WriteCommand(std::uint8_t value);
  void Readable(std::uint8_t byte);

  Machine& machine_;
  std::uint16_t base_;
  int irq_;
  MidiPort midi_;
  bool uart_mode_ = false;
  std::deque<std::uint8_t> fifo_;
  std::uint8_t last_read_ = 0xFF;
  std::uint64_t dropped_ = 0;
  PortBus::Claim data_port_;
  PortBus::Claim status_port_;
};

class Wavecard : public Mpu401 {
 public:
  static constexpr std::uint16_t kControlOffset = 6;

  Wavecard(Machine& machine, std::uint16_t base, int irq);

  std::uint16_t control() const { return control_; }

 private:
  std::uint16_t control_ = 0;
  PortBus::Claim control_ports_;
};

// Port names in logs: "mpu401@330".
std::string Mpu401PortName(std::uint16_t base);

}  // namespace pc
