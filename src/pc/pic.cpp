/*
 * Models the two cascaded interrupt controllers. Raise records a request, Deliverable weighs
 * requests against masks and lines in service, and Acknowledge turns the winner into a vector and
 * marks it in service until an end-of-interrupt command clears it. Steps that can make a line
 * deliverable, such as a new request, a mask change or an EOI, end in NotifyRequest, which runs
 * the callback if something is waiting.
 */
#include "pc/pic.h"

#include "pc/port_bus.h"

namespace pc {

Pic::Pic(PortBus& bus) {
  // The BIOS leaves the master at vector 08h and the slave at 70h, with only
  // the timer, keyboard and cascade lines open.
  chips_[0].vector_base = 0x08;
  chips_[1].vector_base = 0x70;
  // A set bit masks its line, so the three named here are open.
  chips_[0].imr = static_cast<std::uint8_t>(~((1 << 0) | (1 << 1) | (1 << kCascadeIrq)));
  chips_[1].imr = 0xFF;
  for (int chip = 0; chip < 2; ++chip) {
    const std::uint16_t command = chip == 0 ? kMasterCommand : kSlaveCommand;
    ports_[2 * chip] = bus.Map(
        command, 1, [this, chip](std::uint16_t) { return ReadCommand(chip); },
        [this, chip](std::uint16_t, std::uint8_t v) { WriteCommand(chip, v); });
    ports_[2 * chip + 1] = bus.Map(
        static_cast<std::uint16_t>(command + 1), 1, [this, chip](std::uint16_t) { return chips_[chip].imr; },
        [this, chip](std::uint16_t, std::uint8_t v) { WriteData(chip, v); });
  }
}

int Pic::HighestBit(std::uint8_t bits) {
  for (int line = 0; line < 8; ++line) {
    if (bits & (1 << line)) return line;
  }
  return -1;
}

int Pic::Deliverable(int chip) const {
  const Chip& c = chips_[chip];
  std::uint8_t requests = static_cast<std::uint8_t>(c.irr & ~c.imr);
  // The slave's request is derived here each time and not stored in the master's irr. The
  // recursion ends at once, since chip 1 never enters this branch.
  if (chip == 0 && Deliverable(1) >= 0 && !(c.imr & (1 << kCascadeIrq))) {
    requests |= 1 << kCascadeIrq;
  }
  const int wanted = HighestBit(requests);
  if (wanted < 0) return -1;
  const int busy = HighestBit(c.isr);
  if (busy >= 0 && busy <= wanted) return -1;
  return wanted;
}

bool Pic::HasDeliverable() const { return Deliverable(0) >= 0; }

int Pic::Acknowledge() {
  const int line = Deliverable(0);
  if (line < 0) return -1;
  Chip& master = chips_[0];
  master.isr |= static_cast<std::uint8_t>(1 << line);
  if (line == kCascadeIrq) {
    Chip& slave = chips_[1];
    const int slave_line = Deliverable(1);
    if (slave_line >= 0) {
      slave.isr |= static_cast<std::uint8_t>(1 << slave_line);
      slave.irr &= static_cast<std::uint8_t>(~(1 << slave_line));
      return slave.vector_base + slave_line;
    }
  }
  master.irr &= static_cast<std::uint8_t>(~(1 << line));
  return master.vector_base + line;
}

void Pic::Raise(int irq) {
  if (irq < 0 || irq > 15) return;
  if (irq == kCascadeIrq) irq = 9;  // the AT redirects the bus's IRQ 2 to IRQ 9
  // A request is a single bit, so raising a line again before it is acknowledged adds nothing.
  chips_[irq / 8].irr |= static_cast<std::uint8_t>(1 << (irq % 8));
  NotifyRequest();
}

bool Pic::InService(int irq) const {
  if (irq < 0 || irq > 15) return false;
  return chips_[irq / 8].isr & (1 << (irq % 8));
}

void Pic::WriteCommand(int chip, std::uint8_t value) {
  Chip& c = chips_[chip];
  if (value & 0x10) {  // ICW1 starts re-initialisation
    c.imr = 0;
    c.isr = 0;
    c.irr = 0;
    c.read_isr = false;
    c.expect_icw4 = value & 0x01;
    // The next data writes are taken as initialisation words, not as a mask.
    c.init_step = 2;
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3
    // The register choice changes only when bit 1 is set, and it stays in force for later reads.
    if (value & 0x02) c.read_isr = value & 0x01;
    return;
  }
  // OCW2: only the end-of-interrupt forms matter here.
  const int command = value >> 5;
  if (command == 1) {  // non-specific EOI
    // Clears the highest-priority line in service. If IRQ 1 interrupted the handler of IRQ 4, the
    // first EOI ends IRQ 1 and the second IRQ 4.
    const int line = HighestBit(c.isr);
    if (line >= 0) c.isr &= static_cast<std::uint8_t>(~(1 << line));
  } else if (command == 3) {  // specific EOI
    c.isr &= static_cast<std::uint8_t>(~(1 << (value & 7)));
  }
  NotifyRequest();
}

void Pic::WriteData(int chip, std::uint8_t value) {
  Chip& c = chips_[chip];
  if (c.init_step == 2) {
    // The low three bits are dropped because the line number fills them.
    c.vector_base = value & 0xF8;
    c.init_step = 3;
    return;
  }
  if (c.init_step == 3) {
    // The cascade word is consumed without effect; a fourth word is awaited only if ICW1 announced
    // one.
    c.init_step = c.expect_icw4 ? 4 : 0;
    return;
  }
  if (c.init_step == 4) {
    c.init_step = 0;
    return;
  }
  c.imr = value;
  // Unmasking may release a request that was held in irr.
  NotifyRequest();
}

std::uint8_t Pic::ReadCommand(int chip) const {
  const Chip& c = chips_[chip];
  return c.read_isr ? c.isr : c.irr;
}

// The callback can run more than once for the same request, since it is called whenever anything
// is deliverable at this point.
void Pic::NotifyRequest() {
  if (on_request_ && HasDeliverable()) on_request_();
}

}  // namespace pc
