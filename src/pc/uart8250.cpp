/*
 * Emulates the UART's registers between the port bus and a MIDI port. Bus accesses reach Read and
 * Write as offsets from the base; a data byte written goes out through midi_, or back into
 * ReceiveMidi in loop mode. Received bytes fill rbr_ first and then queue in fifo_. Changes to an
 * interrupt cause or its enable bits are followed by UpdateIrq, which turns the resulting level
 * into requests to the PIC.
 */
#include "pc/uart8250.h"

namespace pc {

Uart8250::Uart8250(Machine& machine, std::uint16_t base, int irq, std::string name)
    : machine_(machine), base_(base), irq_(irq), midi_(std::move(name), *this) {
  // ports_ is the last member declared and so the first destroyed, which withdraws these handlers
  // while the registers they use still exist.
  ports_ = machine_.ports().Map(
      base_, 8, [this](std::uint16_t port) { return Read(static_cast<std::uint16_t>(port - base_)); },
      [this](std::uint16_t port, std::uint8_t v) { Write(static_cast<std::uint16_t>(port - base_), v); });
}

bool Uart8250::Pending() const { return Identify() != 0x01; }

std::uint8_t Uart8250::Identify() const {
  if ((ier_ & 0x04) && overrun_) return 0x06;
  if ((ier_ & 0x01) && data_ready_) return 0x04;
  if ((ier_ & 0x02) && thr_interrupt_) return 0x02;
  return 0x01;
}

void Uart8250::UpdateIrq(bool event) {
  const bool level = (mcr_ & kMcrOut2) && Pending();
  // The PIC latches edges, so a level that stays high needs a new Raise for each new cause. With
  // two bytes waiting, reading the first keeps the level high, and only `event` announces the
  // second.
  if (level && (!line_ || event)) machine_.pic().Raise(irq_);
  line_ = level;
}

std::uint8_t Uart8250::Read(std::uint16_t offset) {
  const bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case kData: {
      if (dlab) return dll_;
      const std::uint8_t value = rbr_;
      data_ready_ = false;
      bool moved = false;
      if (!fifo_.empty()) {
        rbr_ = fifo_.front();
        fifo_.pop_front();
        data_ready_ = true;
        moved = (ier_ & 0x01) != 0;
      }
      UpdateIrq(moved);
      return value;
    }
    case kIer:
      return dlab ? dlm_ : ier_;
    case kIir: {
      const std::uint8_t id = Identify();
      // THR-empty is cleared only when it is the cause reported; if received data outranks it, it
      // stays pending for a later read.
      if (id == 0x02) {
        thr_interrupt_ = false;
        UpdateIrq(false);
      }
      return id;
    }
    case kLcr:
      return lcr_;
    case kMcr:
      return mcr_;
    case kLsr: {
      const std::uint8_t status = static_cast<std::uint8_t>((data_ready_ ? kLsrDataReady : 0) |
                                                            (overrun_ ? kLsrOverrun : 0) | kLsrThrEmpty | kLsrTxEmpty);
      // The status was built before this, so an overrun is seen by one read and then gone.
      overrun_ = false;
      UpdateIrq(false);
      return status;
    }
    case kMsr:
      // MCR 1Bh (loop, OUT2, RTS, DTR) gives 10h + 20h + 80h = B0h, the same as the fixed value
      // outside loop mode.
      if (mcr_ & kMcrLoop) {
        // CTS = RTS, DSR = DTR, RI = OUT1, DCD = OUT2.
        return static_cast<std::uint8_t>(((mcr_ & 0x02) << 3) | ((mcr_ & 0x01) << 5) | ((mcr_ & 0x04) << 4) |
                                         ((mcr_ & 0x08) << 4));
      }
      return 0xB0;
    default:
      return scratch_;
  }
}

void Uart8250::Write(std::uint16_t offset, std::uint8_t value) {
  const bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case kData:
      if (dlab) {
        dll_ = value;
        return;
      }
      if (mcr_ & kMcrLoop) {
        ReceiveMidi(value);
      } else {
        midi_.Transmit(machine_.Now(), value);
      }
      // The byte has already left, so the THR is empty again at once and counts as a new event if
      // that interrupt is enabled.
      thr_interrupt_ = true;
      UpdateIrq((ier_ & 0x02) != 0);
      return;
    case kIer:
      if (dlab) {
        dlm_ = value;
        return;
      }
      // Enabling the THR-empty interrupt while the THR is empty (always, here)
      // raises it, as on the real part.
      if ((value & 0x02) && !(ier_ & 0x02)) thr_interrupt_ = true;
      ier_ = value & 0x0F;
      UpdateIrq(false);
      return;
    case kIir:
      return;  // FIFO control of later parts
    case kLcr:
      lcr_ = value;
      return;
    case kMcr:
      mcr_ = value & 0x1F;
      // Setting OUT2 with a cause already pending raises the IRQ here; clearing it drops the
      // level.
      UpdateIrq(false);
      return;
    case kLsr:
    case kMsr:
      return;
    default:
      scratch_ = value;
      return;
  }
}

void Uart8250::ReceiveMidi(std::uint8_t byte) {
  // fifo_ holds bytes only while rbr_ is full, so this shortcut can't overtake queued ones.
  if (!data_ready_) {
    rbr_ = byte;
    data_ready_ = true;
    UpdateIrq((ier_ & 0x01) != 0);
    return;
  }
  bool lost = false;
  // With 1024 bytes queued and one in rbr_, the next pushes out the oldest queued byte; rbr_ is
  // untouched.
  if (fifo_.size() >= kFifoCapacity) {
    fifo_.pop_front();
    ++dropped_;
    overrun_ = lost = true;
  }
  fifo_.push_back(byte);
  // A byte that merely queues raises nothing; Read does that when it moves up.
  UpdateIrq(lost && (ier_ & 0x04));
}

ComPorts::ComPorts(Machine& machine) {
  for (int i = 0; i < 4; ++i) {
    // An absent port leaves its slot null, so the others keep their COM numbers as indexes.
    if (!machine.config().com[i].present) continue;
    ports_[i] = std::make_unique<Uart8250>(machine, kComBase[i], kComIrq[i], "com" + std::to_string(i + 1));
  }
}

}  // namespace pc
