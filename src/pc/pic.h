// Two cascaded 8259A interrupt controllers, as wired in a PC/AT.
//
//   port 20h  write: OCW2 (20h non-specific EOI, 60h+n specific EOI),
//                    OCW3 (0Ah select IRR, 0Bh select ISR), ICW1 (bit 4 set)
//             read:  IRR or ISR, as selected by OCW3
//   port 21h  read/write: interrupt mask register (IMR), bit n masks IRQ n;
//                    after ICW1 takes ICW2..ICW4
//   port A0h/A1h   the same for the slave, IRQ 8..15, cascaded on IRQ 2
//
// Lines are edge-triggered: Raise latches a request in IRR. A request is
// delivered when it is unmasked and of higher priority than everything in
// service, so an IRQ is never delivered again before its EOI.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "pc/port_bus.h"

namespace pc {

class Pic {
 public:
  static constexpr std::uint16_t kMasterCommand = 0x20;
  static constexpr std::uint16_t kMasterData = 0x21;
  static constexpr std::uint16_t kSlaveCommand = 0xA0;
  static constexpr std::uint16_t kSlaveData = 0xA1;
  static constexpr int kCascadeIrq = 2;

  explicit Pic(PortBus& bus);

  // Called whenever a request may have become deliverable.
  void SetOnRequest(std::function<void()> hook) { on_request_ = std::move(hook); }

  void Raise(int irq);
  // Takes the highest-priority deliverable request into service and returns
  // its interrupt vector, or -1 when nothing is deliverable.
  int Acknowledge();
  bool HasDeliverable() const;

  std::uint8_t MasterMask() const { return chips_[0].imr; }
  std::uint8_t SlaveMask() const { return chips_[1].imr; }
  bool InService(int irq) const;

 private:
  struct Chip {
    std::uint8_t irr = 0;
    std::uint8_t isr = 0;
    std::uint8_t imr = 0xFF;
    std::uint8_t vector_base = 0;
    bool read_isr = false;
    int init_step = 0;  // ICWs still expected on the data port
    bool expect_icw4 = false;
  };

  static int HighestBit(std::uint8_t bits);
  int Deliverable(int chip) const;  // line number on that chip, or -1
  void WriteCommand(int chip, std::uint8_t value);
  void WriteData(int chip, std::uint8_t value);
  std::uint8_t ReadCommand(int chip) const;
  void NotifyRequest();

  std::array<Chip, 2> chips_{};
  std::function<void()> on_request_;
  std::array<PortBus::Claim, 4> ports_;  // command and data port of each chip
};

}  // namespace pc
