// The MIDI cards, serial UARTs and OPL3 as a program sees them on the port
// bus, under the simulated clock.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "pc/midi_link.h"
#include "pc/mpu401.h"
#include "pc/opl3.h"
#include "pc/uart8250.h"

namespace pc {
namespace {

// Times are nanoseconds of simulated time. The defaulted equality lets a test compare a whole
// recorded vector with a literal, so a wrong byte, stamp, order or count fails the same check.
struct Recorded {
  PcTime when;
  std::uint8_t byte;
  bool operator==(const Recorded&) const = default;
};

// Connect takes a shared pointer and the test keeps its own, so the bytes can still be read after
// the card has been given the sink.
class RecordingSink : public MidiOutSink {
 public:
  void MidiOut(PcTime when, std::uint8_t byte) override { bytes.push_back({when, byte}); }
  std::vector<Recorded> bytes;
};

// The command protocol the UART MIDI drivers use: wait for "can accept",
// write the command, wait for "something to read", expect FE.
bool SendCommand(Machine& m, std::uint16_t base, std::uint8_t command) {
  // Interrupts stay off until the function returns. Otherwise a handler installed on the card's
  // line could read the FE before the last statement does, and a good card would look absent.
  InterruptsOff off(m.cpu());
  int tries = 0;
  // Bit 6 set means the card can't take a command. An absent card reads FF, so the bit never
  // clears and the loop gives up after 65535 tries; that is how the tests without a card get
  // false.
  while (m.ports().In(base + 1) & 0x40) {
    if (++tries == 65535) return false;
  }
  m.ports().Out(base + 1, command);
  // The second wait gets a full budget of its own, whatever the first one used up.
  tries = 0;
  while (m.ports().In(base + 1) & 0x80) {
    if (++tries == 65535) return false;
  }
  // Takes just one byte off the card. After a version command the version byte is still waiting
  // when this returns.
  return m.ports().In(base) == 0xFE;
}

// Installs `routine` on an IRQ line and unmasks it.
void InstallIrq(Machine& m, int irq, void (*routine)(void*), void* context) {
  // The first interrupt controller's lines use vectors 8 to 0F and the second's 70 to 77, so IRQ 5
  // gives 0D and IRQ 9 gives 71.
  const std::uint8_t vector = static_cast<std::uint8_t>(irq < 8 ? 8 + irq : 0x70 + irq - 8);
  // The vector has to be in place before the line is unmasked, because a request latched earlier
  // may be delivered as soon as the mask bit clears.
  m.vectors().Set(vector, InterruptVector{routine, context});
  if (irq < 8) {
    // Read, clear one bit, write back: the other lines keep their masks. For IRQ 5 the bit cleared
    // is 20.
    m.ports().Out(0x21, m.ports().In(0x21) & ~(1 << irq));
  } else {
    m.ports().Out(0x21, m.ports().In(0x21) & ~0x04);
    m.ports().Out(0xA1, m.ports().In(0xA1) & ~(1 << (irq - 8)));
  }
}

void Eoi(Machine& m, int irq) {
  if (irq >= 8) m.ports().Out(0xA0, 0x20);
  m.ports().Out(0x20, 0x20);
}

MachineConfig Config() { return MachineConfig::Defaults(); }

// ---- MPU-401 ----

struct PortStep {
  enum Kind { kOut, kIn } kind;
  std::uint16_t offset;
  std::uint8_t value;  // written, or expected
};

// Offset 0 is the data register and offset 1 takes commands and gives status. A status of 80 means
// ready with nothing to read, and 00 means ready with a byte waiting.
TEST(Mpu401, CommandsAndAcknowledgements) {
  using S = PortStep;
  const struct {
    const char* name;
    std::vector<PortStep> steps;
  } cases[] = {
      {"power-on: nothing to read, ready", {{S::kIn, 1, 0x80}}},
      {"reset acknowledged", {{S::kOut, 1, 0xFF}, {S::kIn, 1, 0x00}, {S::kIn, 0, 0xFE}, {S::kIn, 1, 0x80}}},
      {"version: ack then version byte",
       {{S::kOut, 1, 0xAC}, {S::kIn, 0, 0xFE}, {S::kIn, 1, 0x00}, {S::kIn, 0, 0x15}, {S::kIn, 1, 0x80}}},
      {"UART mode acknowledged, then commands other than reset ignored",
       {{S::kOut, 1, 0x3F}, {S::kIn, 0, 0xFE}, {S::kOut, 1, 0xAC}, {S::kIn, 1, 0x80}, {S::kOut, 1, 0x3F},
        {S::kIn, 1, 0x80}}},
      {"reset leaves UART mode and flushes waiting bytes",
       {{S::kOut, 1, 0x3F}, {S::kOut, 1, 0xFF}, {S::kIn, 0, 0xFE}, {S::kIn, 1, 0x80}, {S::kOut, 1, 0xAC},
        {S::kIn, 0, 0xFE}}},
      {"unknown command not acknowledged", {{S::kOut, 1, 0x12}, {S::kIn, 1, 0x80}}},
      {"data register repeats the last byte when empty", {{S::kOut, 1, 0xFF}, {S::kIn, 0, 0xFE}, {S::kIn, 0, 0xFE}}},
  };
  for (const auto& c : cases) {
    // Each case starts from a newly powered machine, so neither UART mode nor a waiting byte
    // carries over from the case before.
    Machine m(Config(), ClockMode::kSimulated);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const PortStep& s = c.steps[i];
      const auto port = static_cast<std::uint16_t>(0x330 + s.offset);
      if (s.kind == PortStep::kOut) {
        m.ports().Out(port, s.value);
      } else {
        EXPECT_EQ(m.ports().In(port), s.value) << c.name << ", step " << i;
      }
    }
  }
}

TEST(Mpu401, DriverOpenSequenceSucceedsOnACardAndFailsWithoutOne) {
  for (const bool present : {true, false}) {
    MachineConfig config = Config();
    config.mpu401.present = present;
    Machine m(config, ClockMode::kSimulated);
    EXPECT_EQ(SendCommand(m, 0x330, 0xFF), present);
    EXPECT_EQ(SendCommand(m, 0x330, 0xFF), present);
    EXPECT_EQ(SendCommand(m, 0x330, 0x3F), present);
    // SendCommand has already taken the acknowledgement, so the card's data register is empty and
    // repeats its last byte, FE. The same read without a card gives FF.
    EXPECT_EQ(m.ports().In(0x330), present ? 0xFE : 0xFF);
    EXPECT_EQ(m.ports().In(0x331), present ? 0x80 : 0xFF);
    // Another base has no card either way.
    EXPECT_FALSE(SendCommand(m, 0x300, 0xFF));
  }
}

TEST(Mpu401, DataGoesOutOnlyInUartModeWithItsPcTime) {
  Machine m(Config(), ClockMode::kSimulated);
  auto sink = std::make_shared<RecordingSink>();
  auto* card = m.FindDevice<Mpu401>();
  ASSERT_NE(card, nullptr);
  card->midi().Connect(sink);
  EXPECT_EQ(card->midi().name(), "mpu401@330");
  m.ports().Out(0x330, 0x90);  // intelligent mode: not sent
  ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
  m.Delay(1500 * kNsPerUs);
  m.ports().Out(0x330, 0x90);
  m.Delay(320 * kNsPerUs);
  m.ports().Out(0x330, 0x3C);
  // 1500 us is 1,500,000 ns, and 320 us more makes 1,820,000. The stamps match exactly only
  // because the port accesses, SendCommand's included, use up no simulated time.
  EXPECT_EQ(sink->bytes, (std::vector<Recorded>{{1'500'000, 0x90}, {1'820'000, 0x3C}}));
}

// The UART MIDI drivers' input handler: read while bit 7 is clear, then EOI.
struct InputHandler {
  InputHandler(Machine* machine, std::uint16_t port, int line) : m(machine), base(port), irq(line) {}
  Machine* m;
  std::uint16_t base;
  int irq;
  // Counts runs, not bytes: a run that finds nothing to read counts too, so tests compare it with
  // an earlier value.
  int calls = 0;
  std::vector<std::uint8_t> bytes;
  // A vector holds a plain function pointer and a context pointer, so the handler is static and
  // gets its object back from the context.
  static void Run(void* context) {
    auto* h = static_cast<InputHandler*>(context);
    ++h->calls;
    while (!(h->m->ports().In(h->base + 1) & 0x80)) h->bytes.push_back(h->m->ports().In(h->base));
    Eoi(*h->m, h->irq);
  }
};

TEST(Mpu401, ReceivedBytesRaiseTheIrqInUartModeOnly) {
  // One line on each interrupt controller: IRQ 9 also exercises the cascade and the double end of
  // interrupt.
  for (const int irq : {5, 9}) {
    MachineConfig config = Config();
    config.mpu401.irq = irq;
    Machine m(config, ClockMode::kSimulated);
    auto* card = m.FindDevice<Mpu401>();
    InputHandler handler{&m, 0x330, irq};
    ASSERT_TRUE(SendCommand(m, 0x330, 0xFF));
    const std::uint8_t note[] = {0x90, 0x3C, 0x40};
    FeedMidiInput(m, card->midi(), note, 3);  // intelligent mode: not taken
    EXPECT_EQ(card->pending_input(), 0u);
    ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
    InstallIrq(m, irq, &InputHandler::Run, &handler);
    const int before = handler.calls;  // the acks' requests, latched while masked
    FeedMidiInput(m, card->midi(), note, 3);
    // The number of runs is left open because the handler reads until the card is empty, so one
    // run may take several of the three bytes.
    EXPECT_GT(handler.calls, before) << irq;
    EXPECT_EQ(handler.bytes, (std::vector<std::uint8_t>{0x90, 0x3C, 0x40})) << irq;
    EXPECT_FALSE(m.pic().InService(irq)) << irq;
    // After the EOI the next byte interrupts again.
    const int calls = handler.calls;
    const std::uint8_t more[] = {0x3C};
    FeedMidiInput(m, card->midi(), more, 1);
    EXPECT_EQ(handler.calls, calls + 1) << irq;
    EXPECT_EQ(handler.bytes.back(), 0x3C) << irq;
  }
}

// The drivers' interrupt test: probe handler, version command, poll a flag.
struct Probe {
  Machine* m = nullptr;
  bool hit = false;
  static void Run(void* context) {
    auto* p = static_cast<Probe*>(context);
    // A run counts as a hit only if the card has a byte waiting; a stale request that finds the
    // card empty leaves the flag alone.
    if (!(p->m->ports().In(0x331) & 0x80)) {
      p->m->ports().In(0x330);
      p->hit = true;
    }
    Eoi(*p->m, 5);
  }
};

TEST(Mpu401, VersionCommandProvokesAnInterruptOnTheConfiguredLineOnly) {
  for (const int probed : {5, 7}) {
    Machine m(Config(), ClockMode::kSimulated);
    Probe probe{&m};
    ASSERT_TRUE(SendCommand(m, 0x330, 0xFF));
    InstallIrq(m, probed, &Probe::Run, &probe);
    // Unmasking may already have run the probe for the reset's latched request. Clearing the flag
    // here leaves only what the version command causes.
    probe.hit = false;
    // SendCommand takes the FE while interrupts are off. The version byte stays behind, and that
    // is what the probe finds once interrupts are on again.
    SendCommand(m, 0x330, 0xAC);
    EXPECT_EQ(probe.hit, probed == 5) << probed;
  }
}

TEST(Mpu401, InputFasterThanReadDropsTheOldestBytesAndCountsThem) {
  Machine m(Config(), ClockMode::kSimulated);
  auto* card = m.FindDevice<Mpu401>();
  ASSERT_TRUE(SendCommand(m, 0x330, 0x3F));
  // No handler is installed, so nothing drains the card and exactly 100 bytes are too many.
  std::vector<std::uint8_t> flood(Mpu401::kFifoCapacity + 100);
  for (std::size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<std::uint8_t>(i & 0x7F);
  FeedMidiInput(m, card->midi(), flood.data(), flood.size());
  EXPECT_EQ(card->pending_input(), Mpu401::kFifoCapacity);
  EXPECT_EQ(card->dropped_input(), 100u);
  // Bytes 0 to 99 were dropped, so the first one left is the byte at index 100, whose value is
  // also 100.
  EXPECT_EQ(m.ports().In(0x330), 100 & 0x7F);
}

TEST(Wavecard, ControlRegisterAtBasePlusSixBesideItsUart) {
  MachineConfig config = Config();
  config.wavecard = MidiCardConfig{true, 0x240, 11, "none", "none"};
  Machine m(config, ClockMode::kSimulated);
  ASSERT_NE(m.FindDevice<Wavecard>(), nullptr);
  EXPECT_EQ(m.ports().InWord(0x246), 0x0000);
  // Written and read as a 16-bit word; the later A51C has bits in both halves, so a register that
  // kept only one byte would fail.
  m.ports().OutWord(0x246, 0x0040);
  EXPECT_EQ(m.ports().InWord(0x246), 0x0040);
  m.ports().OutWord(0x246, 0xA51C);
  EXPECT_EQ(m.FindDevice<Wavecard>()->control(), 0xA51C);
  EXPECT_TRUE(SendCommand(m, 0x240, 0xFF));
  EXPECT_TRUE(SendCommand(m, 0x240, 0x3F));
  EXPECT_TRUE(SendCommand(m, 0x330, 0xFF));  // the first card is still there
  EXPECT_EQ(m.FindDevice<Wavecard>()->midi().name(), "mpu401@240");
  // Without the card nothing answers at base+6.
  Machine plain(Config(), ClockMode::kSimulated);
  EXPECT_EQ(plain.FindDevice<Wavecard>(), nullptr);
  EXPECT_EQ(plain.ports().InWord(0x306), 0xFFFF);
}

// ---- 8250 ----

// The serial driver's open sequence, as it programs the UART.
void OpenSerial(Machine& m, std::uint16_t base) {
  InterruptsOff off(m.cpu());
  // Bit 7 of line control (DLAB) turns the first two registers into the divisor latch, so it must
  // be set before the divisor is written and cleared before data or interrupt enable is used.
  m.ports().Out(base + 3, 0x80);
  // 115200 / 3 = 38400 bits per second.
  m.ports().Out(base + 0, 3);
  m.ports().Out(base + 1, 0);
  m.ports().Out(base + 3, 0x03);
  m.ports().Out(base + 4, 0x01);
  m.ports().In(base + 5);
  // Adds RTS and OUT2 to DTR. OUT2 gates the interrupt line, so without it the enable written at
  // the end would have no effect.
  m.ports().Out(base + 4, 0x0B);
  // This read and the next discard a stale byte and old line status before receive interrupts are
  // enabled.
  m.ports().In(base + 0);
  m.ports().In(base + 5);
  m.ports().Out(base + 1, 0x01);
}

TEST(Uart8250, OpenSequenceProgramsDivisorAndLineControl) {
  for (int i = 0; i < 2; ++i) {
    Machine m(Config(), ClockMode::kSimulated);
    const std::uint16_t base = kComBase[i];
    OpenSerial(m, base);
    Uart8250* uart = m.FindDevice<ComPorts>()->Port(i);
    ASSERT_NE(uart, nullptr);
    EXPECT_EQ(uart->divisor(), 3);
    EXPECT_EQ(uart->bit_rate(), 38400u);
    EXPECT_EQ(uart->line_control(), 0x03);
    EXPECT_EQ(uart->modem_control(), 0x0B);
    EXPECT_EQ(m.ports().In(base + 1), 0x01);  // IER, not the latch, with DLAB clear
    EXPECT_EQ(m.ports().In(base + 2), 0x01);  // nothing pending
    EXPECT_EQ(m.ports().In(base + 5), 0x60);  // transmitter empty, no data
    // The same line format with DLAB set again, so the next accesses reach the divisor latch.
    m.ports().Out(base + 3, 0x83);
    EXPECT_EQ(m.ports().In(base + 0), 3);
    EXPECT_EQ(m.ports().In(base + 1), 0);
    m.ports().Out(base + 1, 0x00);  // divisor latch high, not IER
    m.ports().Out(base + 0, 12);
    // 115200 / 12 = 9600: the rate follows the latch at once, while DLAB is still set.
    EXPECT_EQ(uart->bit_rate(), 9600u);
    m.ports().Out(base + 3, 0x03);
    EXPECT_EQ(m.ports().In(base + 1), 0x01);
    m.ports().Out(base + 7, 0x5A);
    EXPECT_EQ(m.ports().In(base + 7), 0x5A);
  }
}

TEST(Uart8250, AbsentPortsReadAsNoCard) {
  Machine m(Config(), ClockMode::kSimulated);  // COM3 and COM4 absent by default
  EXPECT_EQ(m.FindDevice<ComPorts>()->Port(2), nullptr);
  for (int offset = 0; offset < 8; ++offset) {
    EXPECT_EQ(m.ports().In(static_cast<std::uint16_t>(0x3E8 + offset)), 0xFF);
    EXPECT_EQ(m.ports().In(static_cast<std::uint16_t>(0x2E8 + offset)), 0xFF);
  }
}

// The serial driver's handler: IIR, one byte, EOI.
struct SerialHandler {
  explicit SerialHandler(Machine* machine, std::uint16_t port = 0x3F8, int line = 4) : m(machine), base(port), irq(line) {}
  Machine* m;
  std::uint16_t base;
  int irq;
  std::vector<std::uint8_t> iir;
  std::vector<std::uint8_t> bytes;
  static void Run(void* context) {
    auto* h = static_cast<SerialHandler*>(context);
    // The identification must be read before the data: taking the byte clears the receive
    // condition, and the register would no longer show it as the cause.
    h->iir.push_back(h->m->ports().In(h->base + 2));
    h->bytes.push_back(h->m->ports().In(h->base));
    Eoi(*h->m, h->irq);
  }
};

TEST(Uart8250, Out2AndInterruptEnableGateTheReceiveInterrupt) {
  // OUT2 is bit 3 of modem control. The value 08 on its own is enough, which shows that DTR and
  // RTS play no part in the gating.
  const struct {
    std::uint8_t mcr, ier;
    bool interrupts;
  } cases[] = {
      {0x0B, 0x01, true}, {0x03, 0x01, false}, {0x0B, 0x00, false}, {0x08, 0x01, true}, {0x00, 0x00, false},
  };
  for (const auto& c : cases) {
    Machine m(Config(), ClockMode::kSimulated);
    Uart8250* uart = m.FindDevice<ComPorts>()->Port(0);
    SerialHandler h{&m};
    InstallIrq(m, 4, &SerialHandler::Run, &h);
    m.ports().Out(0x3FC, c.mcr);
    m.ports().Out(0x3F9, c.ier);
    const std::uint8_t bytes[] = {0xF8};
    FeedMidiInput(m, uart->midi(), bytes, 1);
    // The braces turn the bytes into int so that a failure prints numbers, not characters.
    EXPECT_EQ(h.bytes.size(), c.interrupts ? 1u : 0u) << int{c.mcr} << "/" << int{c.ier};
    if (c.interrupts) {
      EXPECT_EQ(h.iir[0], 0x04);
    } else {
      EXPECT_EQ(m.ports().In(0x3FD) & 0x01, 0x01);  // waits as data ready
    }
  }
}

TEST(Uart8250, SettingOut2WithDataWaitingDeliversTheInterrupt) {
  Machine m(Config(), ClockMode::kSimulated);
  Uart8250* uart = m.FindDevice<ComPorts>()->Port(1);
  SerialHandler h{&m, 0x2F8, 3};
  InstallIrq(m, 3, &SerialHandler::Run, &h);
  m.ports().Out(0x2F9, 0x01);
  m.ports().Out(0x2FC, 0x03);
  const std::uint8_t bytes[] = {0x42};
  FeedMidiInput(m, uart->midi(), bytes, 1);
  EXPECT_TRUE(h.bytes.empty());
  // OUT2 goes from 0 to 1 with a byte already waiting; the handler must have run by the time the
  // next statement looks at its bytes.
  m.ports().Out(0x2FC, 0x0B);
  EXPECT_EQ(h.bytes, std::vector<std::uint8_t>{0x42});
}

// The handler takes one byte per run without checking for more, so five bytes need five
// interrupts: the UART has to raise its request again after each read.
TEST(Uart8250, OneByteEachInterruptInArrivalOrder) {
  Machine m(Config(), ClockMode::kSimulated);
  OpenSerial(m, 0x3F8);
  SerialHandler h{&m};
  InstallIrq(m, 4, &SerialHandler::Run, &h);
  const std::uint8_t bytes[] = {0x90, 0x3C, 0x40, 0x3C, 0x00};
  FeedMidiInput(m, m.FindDevice<ComPorts>()->Port(0)->midi(), bytes, 5);
  EXPECT_EQ(h.bytes, (std::vector<std::uint8_t>{0x90, 0x3C, 0x40, 0x3C, 0x00}));
  EXPECT_EQ(h.iir, std::vector<std::uint8_t>(5, 0x04));
  EXPECT_EQ(m.ports().In(0x3FA), 0x01);
}

TEST(Uart8250, TransmitHoldingEmptyInterruptIsClearedByReadingTheIdentification) {
  Machine m(Config(), ClockMode::kSimulated);
  m.ports().Out(0x3FC, 0x08);
  // The holding register is already empty, so enabling this interrupt makes it pending at once. No
  // handler is installed, and the test polls the identification register instead.
  m.ports().Out(0x3F9, 0x02);
  EXPECT_EQ(m.ports().In(0x3FA), 0x02);
  EXPECT_EQ(m.ports().In(0x3FA), 0x01);
  m.ports().Out(0x3F8, 0x55);  // the byte leaves, the holding register is free again
  EXPECT_EQ(m.ports().In(0x3FA), 0x02);
  // Received data outranks it.
  m.ports().Out(0x3F8, 0x55);
  m.ports().Out(0x3F9, 0x03);
  const std::uint8_t bytes[] = {0x01};
  FeedMidiInput(m, m.FindDevice<ComPorts>()->Port(0)->midi(), bytes, 1);
  // The transmitter's request is pending as well, but the register reports only the
  // highest-ranking cause, so it reads 04 and not 02.
  EXPECT_EQ(m.ports().In(0x3FA), 0x04);
}

TEST(Uart8250, TransmitGoesOutWithItsPcTimeExceptInLoopback) {
  Machine m(Config(), ClockMode::kSimulated);
  Uart8250* uart = m.FindDevice<ComPorts>()->Port(1);
  auto sink = std::make_shared<RecordingSink>();
  uart->midi().Connect(sink);
  EXPECT_EQ(uart->midi().name(), "com2");
  OpenSerial(m, 0x2F8);
  m.Delay(2 * kNsPerMs);
  m.ports().Out(0x2F8, 0xC0);
  m.ports().Out(0x2F8, 0x05);
  // 1B is the earlier 0B plus bit 4, loopback. The byte written next comes back as received data
  // and never reaches the sink.
  m.ports().Out(0x2FC, 0x1B);  // loopback
  m.ports().Out(0x2F8, 0x77);
  EXPECT_EQ(sink->bytes, (std::vector<Recorded>{{2'000'000, 0xC0}, {2'000'000, 0x05}}));
  EXPECT_EQ(m.ports().In(0x2FD) & 0x01, 0x01);
  EXPECT_EQ(m.ports().In(0x2F8), 0x77);
  // B0 is 80 for DCD, 20 for DSR and 10 for CTS. The ring bit, 40, follows OUT1, which 1B leaves
  // clear.
  EXPECT_EQ(m.ports().In(0x2FE) & 0xF0, 0xB0);  // DCD=OUT2, CTS=RTS, DSR=DTR
}

TEST(Uart8250, InputFloodDropsOldestAndFlagsOverrun) {
  Machine m(Config(), ClockMode::kSimulated);
  Uart8250* uart = m.FindDevice<ComPorts>()->Port(0);
  // The receive buffer holds one byte besides the FIFO, so 7 bytes are too many. Byte 0 sits in
  // the buffer, bytes 1 to 7 are lost from the FIFO, and byte 8 is the next to be read.
  std::vector<std::uint8_t> flood(Uart8250::kFifoCapacity + 1 + 7);
  for (std::size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<std::uint8_t>(i);
  FeedMidiInput(m, uart->midi(), flood.data(), flood.size());
  EXPECT_EQ(uart->dropped_input(), 7u);
  EXPECT_EQ(m.ports().In(0x3FD), 0x63);  // data ready, overrun, THR and TX empty
  EXPECT_EQ(m.ports().In(0x3FD), 0x61);  // overrun clears when read
  EXPECT_EQ(m.ports().In(0x3F8), 0);     // the receive buffer's byte stays
  EXPECT_EQ(m.ports().In(0x3F8), 8);     // then the oldest still in the FIFO
}

// ---- OPL3 ----

struct OplWrite {
  PcTime when;
  int bank;
  std::uint8_t reg, value;
  bool operator==(const OplWrite&) const = default;
};

class RecordingOpl : public Opl3Sink {
 public:
  void OplWrite(PcTime when, int bank, std::uint8_t reg, std::uint8_t value) override {
    writes.push_back({when, bank, reg, value});
  }
  // Inside this class the method's name hides the struct's, so the type has to be written with the
  // struct keyword.
  std::vector<struct OplWrite> writes;
};

TEST(Opl3, BanksByAddressPortAndTimestampedWrites) {
  MachineConfig config = Config();
  config.opl3_base = 0x240;
  Machine m(config, ClockMode::kSimulated);
  auto* opl = m.FindDevice<Opl3>();
  ASSERT_NE(opl, nullptr);
  auto sink = std::make_shared<RecordingOpl>();
  opl->SetSink(sink);
  const struct {
    std::uint16_t address_port, data_port;
    std::uint8_t reg, value;
    int bank;
  } writes[] = {
      {0x240, 0x241, 0x20, 0x01, 0}, {0x242, 0x243, 0x05, 0x01, 1}, {0x242, 0x243, 0xA0, 0x41, 1},
      {0x240, 0x241, 0xB0, 0x32, 0}, {0x242, 0x241, 0xC0, 0x31, 1},  // data port of bank 0, bank 1 latched
  };
  std::vector<OplWrite> expected;
  for (const auto& w : writes) {
    m.Delay(10 * kNsPerUs);
    // The address write picks both register and bank, and the data write goes wherever the last
    // address pointed. In the last row the data goes through 241 but lands in bank 1.
    m.ports().Out(w.address_port, w.reg);
    EXPECT_EQ(m.ports().In(w.address_port), 0x00);  // the delay read: status, no timer flags
    m.ports().Out(w.data_port, w.value);
    // Now() is read after the write yet equals its stamp, because only Delay moves the clock here.
    expected.push_back({m.Now(), w.bank, w.reg, w.value});
    EXPECT_EQ(opl->Register(w.bank, w.reg), w.value);
  }
  EXPECT_EQ(sink->writes, expected);
  EXPECT_EQ(opl->Register(0, 0xA0), 0);  // bank 1's A0 did not touch bank 0
  EXPECT_EQ(m.ports().In(0x241), 0xFF);
  EXPECT_EQ(m.ports().In(0x220), 0xFF);  // nothing at the default base now
}

TEST(Opl3, TimerFlagsFollowPcTimeForChipDetection) {
  Machine m(Config(), ClockMode::kSimulated);
  auto write = [&](std::uint8_t reg, std::uint8_t value) {
    m.ports().Out(0x220, reg);
    m.ports().Out(0x221, value);
  };
  write(4, 0x60);  // mask both
  write(4, 0x80);  // clear flags
  EXPECT_EQ(m.ports().In(0x220) & 0xE0, 0x00);
  // The timer counts up from its preset and sets its flag on passing FF, so a preset of FF leaves
  // a single step.
  write(2, 0xFF);  // timer 1: one 80 us step
  write(4, 0x21);  // start timer 1, timer 2 masked
  // 79 us is just short of the 80 us step, and the 2 us further down go just past it; together
  // they pin the flag to PC time and not to the number of status reads.
  m.Delay(79 * kNsPerUs);
  EXPECT_EQ(m.ports().In(0x220) & 0xE0, 0x00);
  m.Delay(2 * kNsPerUs);
  // C0 is 80, some timer has expired, plus 40 for timer 1. Timer 2's bit, 20, stays clear.
  EXPECT_EQ(m.ports().In(0x220) & 0xE0, 0xC0);
  EXPECT_EQ(m.ports().In(0x222) & 0xE0, 0xC0);
  write(4, 0x80);
  write(4, 0x60);
  EXPECT_EQ(m.ports().In(0x220) & 0xE0, 0x00);
}

TEST(Opl3, AbsentChipReadsAsNoCard) {
  MachineConfig config = Config();
  config.opl3_present = false;
  Machine m(config, ClockMode::kSimulated);
  EXPECT_EQ(m.FindDevice<Opl3>(), nullptr);
  for (std::uint16_t p = 0x220; p < 0x224; ++p) EXPECT_EQ(m.ports().In(p), 0xFF);
}

// ---- MIDI byte stream ----

TEST(MidiAssembler, CutsAStreamIntoMessages) {
  using Bytes = std::vector<std::uint8_t>;
  const struct {
    const char* name;
    Bytes in;
    std::vector<Bytes> out;
  } cases[] = {
      {"running status", {0x90, 0x3C, 0x40, 0x3C, 0x00}, {{0x90, 0x3C, 0x40}, {0x90, 0x3C, 0x00}}},
      {"one data byte kinds", {0xC0, 0x05, 0x06, 0xD1, 0x7F}, {{0xC0, 0x05}, {0xC0, 0x06}, {0xD1, 0x7F}}},
      {"real time inside a message", {0x90, 0x3C, 0xF8, 0x40}, {{0xF8}, {0x90, 0x3C, 0x40}}},
      {"sysex", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x40}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
      {"sysex cancels running status", {0x90, 0x3C, 0x40, 0xF0, 0x01, 0xF7, 0x3C, 0x00}, {{0x90, 0x3C, 0x40}, {0xF0, 0x01, 0xF7}}},
      {"unterminated sysex is not passed on", {0xF0, 0x01, 0x02, 0x80, 0x3C, 0x00}, {{0x80, 0x3C, 0x00}}},
      {"data without status dropped", {0x3C, 0x40, 0xB0, 0x07, 0x64}, {{0xB0, 0x07, 0x64}}},
      {"system common", {0xF2, 0x10, 0x20, 0xF6, 0xF3, 0x01}, {{0xF2, 0x10, 0x20}, {0xF6}, {0xF3, 0x01}}},
  };
  for (const auto& c : cases) {
    // A new assembler for each case, so running status or an open sysex can't leak into the next.
    MidiAssembler assembler;
    std::vector<Bytes> got;
    Bytes message;
    for (const std::uint8_t b : c.in) {
      // One buffer serves every call and is read only when Push returns true; storing it makes a
      // copy, so later messages don't change earlier ones.
      if (assembler.Push(b, message)) got.push_back(message);
    }
    EXPECT_EQ(got, c.out) << c.name;
  }
}

TEST(MidiAssembler, OverlongSysexIsCutAndEnded) {
  MidiAssembler assembler;
  MidiAssembler::Message message;
  int messages = 0;
  ASSERT_FALSE(assembler.Push(0xF0, message));
  // Ten data bytes more than the limit. The message must come out once, when the limit is reached,
  // and the bytes after that must not start or complete another.
  for (std::size_t i = 0; i < MidiAssembler::kMaxSysEx + 10; ++i) {
    if (assembler.Push(0x11, message)) ++messages;
  }
  // The message has already been ended by the cut, so the sender's own F7 completes nothing.
  EXPECT_FALSE(assembler.Push(0xF7, message));
  EXPECT_EQ(messages, 1);
  // The limit counts the F0 and the F7 as well. The buffer still holds the cut message, so the
  // later calls that returned false must have left it alone.
  EXPECT_EQ(message.size(), MidiAssembler::kMaxSysEx);
  // The loop pushed nothing but 11, so this F7 was put there by the assembler when it made the
  // cut.
  EXPECT_EQ(message.back(), 0xF7);
}

}  // namespace
}  // namespace pc
