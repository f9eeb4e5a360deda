// What the byte-queueing MIDI drivers share: the PC services wrapper, the
// paced output queue, the input parser and the interrupt hook with its
// end-of-interrupt protocol. Each driver module compiles its own copy.
//
// Output queue. MIDI_Put only stores; the drain sends one byte per timer
// call, at the slow period while fewer than 15 bytes wait and at the fast one
// otherwise. The ring holds 4096 bytes: the GM emulation's patch download
// (1920) plus the host's reset, tuning and mixer state (well under 1000)
// fit with room to spare. When the sequencer outruns the port for long
// enough to fill it anyway, the put that finds the ring full sends the
// oldest waiting byte itself (once the port reports it can take one, bounded
// in reads and in time) and then stores the new one. That works in every
// context a put comes from: the timer interrupt, the input interrupt and the
// main loop, which sends its multi-byte messages with interrupts disabled,
// so waiting there for the drain could never end. No byte is lost,
// duplicated or reordered; only the pacing gives way while the ring is full.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/abi/qtdr_driver.h"

namespace uart {

constexpr std::uint16_t kQueueSize = 4096;
constexpr std::uint16_t kSlowPeriod = 1300;
constexpr std::uint16_t kFastPeriod = 500;
constexpr std::uint16_t kFastThreshold = 15;
// Status polls: the count of the original hardware loops, and a bound in
// PC time so that a missing card cannot hold the program for long.
constexpr std::uint32_t kStatusReads = 65535;
constexpr std::int64_t kStatusTimeoutNs = 20'000'000;
constexpr std::uint32_t kProbePolls = 20000;
constexpr std::int64_t kProbeTimeoutNs = 20'000'000;
constexpr std::int64_t kStalledDrainNs = 100'000'000;
// The synthesizer-type radios: VQ and GM.
constexpr std::uint16_t kModeChoices[] = {MIDI_VQ, MIDI_GM};
constexpr std::uint16_t kModeChoiceCount = 2;

// The host's PC services through the image record.
class Pc {
 public:
  explicit Pc(DriverImageType& image) : image_(image) {}
  DriverImageType& image() { return image_; }
  std::uint8_t In(std::uint16_t port) { return s() ? s()->InByte(s()->Context, port) : 0xFF; }
  void Out(std::uint16_t port, std::uint8_t value) {
    if (s()) s()->OutByte(s()->Context, port, value);
  }
  std::uint16_t InWord(std::uint16_t port) { return s() ? s()->InWord(s()->Context, port) : 0xFFFF; }
  void OutWord(std::uint16_t port, std::uint16_t value) {
    if (s()) s()->OutWord(s()->Context, port, value);
  }
  void Cli() {
    if (s()) s()->DisableInterrupts(s()->Context);
  }
  void Sti() {
    if (s()) s()->EnableInterrupts(s()->Context);
  }
  QtVectorType GetVector(std::uint8_t n) { return s() ? s()->GetVector(s()->Context, n) : QtVectorType{}; }
  QtVectorType SetVector(std::uint8_t n, QtVectorType v) {
    return s() ? s()->SetVector(s()->Context, n, v) : QtVectorType{};
  }
  int MouseIrq() { return s() ? s()->MouseIrq(s()->Context) : -1; }
  std::uint8_t SerialPortCount() { return s() ? s()->SerialPortCount(s()->Context) : 0; }
  void Wait() {
    if (s()) s()->Wait(s()->Context);
  }
  void Delay(std::uint32_t us) {
    if (s()) s()->Delay(s()->Context, us);
  }
  std::int64_t Now() { return s() ? s()->Now(s()->Context) : 0; }
  std::uint16_t Callback(std::uint16_t msg, void* data) {
    return image_.DriverCallback ? image_.DriverCallback(msg, data) : 0;
  }

 private:
  const QtPcServicesType* s() const { return image_.Pc; }
  DriverImageType& image_;
};

class Cli {
 public:
  explicit Cli(Pc& pc) : pc_(pc) { pc_.Cli(); }
  ~Cli() { pc_.Sti(); }
  Cli(const Cli&) = delete;
  Cli& operator=(const Cli&) = delete;

 private:
  Pc& pc_;
};

// Reads `port` until (value & mask) == want; false after kStatusReads reads
// or kStatusTimeoutNs of PC time, whichever comes first.
inline bool PollStatus(Pc& pc, std::uint16_t port, std::uint8_t mask, std::uint8_t want) {
  const std::int64_t start = pc.Now();
  for (std::uint32_t i = 0; i < kStatusReads; ++i) {
    if ((pc.In(port) & mask) == want) return true;
    if ((i & 255) == 255 && pc.Now() - start > kStatusTimeoutNs) return false;
  }
  return false;
}

// The paced output queue and its drain routine.
class OutQueue {
 public:
  // `data_port` takes the bytes; before a byte is sent out of turn (full
  // ring) `ready_port` must show (value & ready_mask) == ready_want.
  OutQueue(Pc& pc, std::uint16_t data_port, std::uint16_t ready_port, std::uint8_t ready_mask,
           std::uint8_t ready_want)
      : pc_(pc) {
    SetPorts(data_port, ready_port, ready_mask, ready_want);
  }
  void SetPorts(std::uint16_t data_port, std::uint16_t ready_port, std::uint8_t ready_mask, std::uint8_t ready_want) {
    data_port_ = data_port;
    ready_port_ = ready_port;
    ready_mask_ = ready_mask;
    ready_want_ = ready_want;
  }

  // At open: empty, slow period.
  void Reset(std::uint16_t fast_period) {
    Cli off(pc_);
    head_ = tail_ = count_ = 0;
    empty_ = true;
    fast_period_ = fast_period;
    current_period_ = kSlowPeriod;
  }

  // Registers the drain with the timer server; false when no slot is free
  // (then every put sends its byte at once, paced by the port's status).
  bool Start(QtTimerProcType drain) {
    slot_ = pc_.image().Add_Timer ? pc_.image().Add_Timer(drain, kSlowPeriod) : 0;
    started_ = true;
    return slot_ != 0;
  }
  void Stop() {
    if (slot_ != 0 && pc_.image().Remove_Timer) pc_.image().Remove_Timer(slot_);
    slot_ = 0;
    started_ = false;
  }

  void Put(std::uint8_t data) {
    Cli off(pc_);
    if (slot_ == 0 && started_) {
      SendNow(data);
      return;
    }
    if (count_ == kQueueSize) SendOldest();
    empty_ = false;
    ring_[head_] = data;
    head_ = static_cast<std::uint16_t>((head_ + 1) % kQueueSize);
    ++count_;
  }

  // One drain step; runs in the timer interrupt.
  void Drain() {
    Cli off(pc_);
    if (count_ != 0) {
      --count_;
      pc_.Out(data_port_, ring_[tail_]);
      tail_ = static_cast<std::uint16_t>((tail_ + 1) % kQueueSize);
    } else {
      empty_ = true;
    }
    const std::uint16_t wanted = count_ < kFastThreshold ? kSlowPeriod : fast_period_;
    if (wanted != current_period_) {
      current_period_ = wanted;
      if (slot_ != 0 && pc_.image().Modify_Timer) pc_.image().Modify_Timer(slot_, wanted);
    }
  }

  // Main loop, at close: until the drain has found the queue empty. Should
  // the drain not run (no timer slot, the timer stopped for 100 ms of PC
  // time, or PC time standing still with nothing scheduled), the rest is
  // sent here.
  void WaitEmpty() {
    std::int64_t last = pc_.Now();
    std::int64_t progress_at = last;
    std::uint16_t last_count = count_;
    int still = 0;
    for (;;) {
      {
        Cli off(pc_);
        if (empty_) return;
        if (count_ != last_count) {
          last_count = count_;
          progress_at = pc_.Now();
        }
        if (slot_ == 0 || still > 1000 || pc_.Now() - progress_at > kStalledDrainNs) {
          while (count_ != 0) SendOldest();
          empty_ = true;
          return;
        }
      }
      pc_.Wait();
      const std::int64_t now = pc_.Now();
      still = now == last ? still + 1 : 0;
      last = now;
    }
  }

  std::uint16_t count() const { return count_; }
  bool empty() const { return empty_; }
  std::uint16_t current_period() const { return current_period_; }
  std::uint8_t slot() const { return slot_; }

 private:
  void SendNow(std::uint8_t data) {
    PollStatus(pc_, ready_port_, ready_mask_, ready_want_);
    pc_.Out(data_port_, data);
  }
  void SendOldest() {
    SendNow(ring_[tail_]);
    tail_ = static_cast<std::uint16_t>((tail_ + 1) % kQueueSize);
    --count_;
  }

  Pc& pc_;
  std::uint16_t data_port_ = 0, ready_port_ = 0;
  std::uint8_t ready_mask_ = 0, ready_want_ = 0;
  std::uint8_t ring_[kQueueSize] = {};
  std::uint16_t head_ = 0, tail_ = 0, count_ = 0;
  bool empty_ = true;
  bool started_ = false;
  std::uint16_t fast_period_ = kFastPeriod;
  std::uint16_t current_period_ = kSlowPeriod;
  std::uint8_t slot_ = 0;
};

// Input parser: every byte with bit 7 set becomes the running status; each
// pair of data bytes after it is one message.
class InputParser {
 public:
  void Reset(MIDI_InProcType in_proc, std::uint16_t host_data) {
    in_proc_ = in_proc;
    host_data_ = host_data;
  }
  void Feed(std::uint8_t byte) {
    if (byte & 0x80) {
      status_ = byte;
      count_ = 0;
    } else if (count_ == 0) {
      data1_ = byte;
      count_ = 1;
    } else {
      count_ = 0;
      if (in_proc_) in_proc_(status_, data1_, byte);
    }
  }
  std::uint16_t host_data() const { return host_data_; }

 private:
  MIDI_InProcType in_proc_ = nullptr;
  std::uint16_t host_data_ = 0;
  std::uint8_t count_ = 0;
  std::uint8_t status_ = 0x90;
  std::uint8_t data1_ = 0;
};

// An interrupt handler on one line: vector, PIC masks, end-of-interrupt port.
class IrqHook {
 public:
  static std::uint8_t VectorOf(int line) {
    return static_cast<std::uint8_t>(line <= 7 ? 8 + line : 0x70 + line - 8);
  }
  static std::uint16_t EoiPortOf(int line) { return line <= 7 ? 0x20 : 0xA0; }

  // `restore_slave`: whether Remove puts back the second controller's mask
  // too (the serial driver saves only the mask of the line's controller).
  void Install(Pc& pc, int line, void (*routine)(void*), void* context, bool restore_slave = true) {
    Cli off(pc);
    mask_master_ = pc.In(0x21);
    mask_slave_ = pc.In(0xA1);
    restore_slave_ = restore_slave || line >= 8;
    line_ = line;
    eoi_port_ = EoiPortOf(line);
    if (line <= 7) {
      pc.Out(0x21, static_cast<std::uint8_t>(mask_master_ & ~(1u << line)));
    } else {
      pc.Out(0x21, static_cast<std::uint8_t>(mask_master_ & ~(1u << 2)));
      pc.Out(0xA1, static_cast<std::uint8_t>(mask_slave_ & ~(1u << (line - 8))));
    }
    old_ = pc.SetVector(VectorOf(line), QtVectorType{routine, context});
    installed_ = true;
  }
  void Remove(Pc& pc) {
    if (!installed_) return;
    Cli off(pc);
    pc.Out(0x21, mask_master_);
    if (restore_slave_) pc.Out(0xA1, mask_slave_);
    pc.SetVector(VectorOf(line_), old_);
    installed_ = false;
  }
  std::uint16_t eoi_port() const { return eoi_port_; }
  bool installed() const { return installed_; }

 private:
  std::uint8_t mask_master_ = 0xFF, mask_slave_ = 0xFF;
  bool restore_slave_ = true;
  int line_ = 0;
  std::uint16_t eoi_port_ = 0x20;
  QtVectorType old_{};
  bool installed_ = false;
};

// End of the input interrupt: the second controller first; the first one
// only when nothing is left in service on the second.
inline void EndOfInterrupt(Pc& pc) {
  pc.Out(0xA0, 0x20);
  pc.Out(0xA0, 0x0B);
  if (pc.In(0xA0) == 0) pc.Out(0x20, 0x20);
}

// Radio pictures: bitmap 15, row 21, 16 bytes wide. Chosen (Status 0) shows
// the gadget's own pair, not chosen the info pair; unavailable replaces the
// info's normal picture.
constexpr RenderType kRadioOn{15, 6, 21, 16};
constexpr RenderType kRadioOnSelect{15, 3, 21, 16};
constexpr RenderType kRadioOff{15, 9, 21, 16};
constexpr RenderType kRadioOffSelect{15, 0, 21, 16};
constexpr std::uint8_t kRadioUnavailableX = 12;

inline void MakeRadio(GadgetType& g, ThreeStateInfoType& info, int x, int y, std::uint32_t exclude,
                      std::uint16_t help, GadgetProcType routine) {
  info = ThreeStateInfoType{kRadioOff, kRadioOffSelect, 1};
  g = GadgetType{nullptr, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 24, 15, GADGET_BOOL,
                 GAD_THREESTATE, kRadioOn, kRadioOnSelect, nullptr, exclude, &info, help, routine};
}

inline void SetAvailable(GadgetType& g, ThreeStateInfoType& info, bool available) {
  if (available) {
    g.Flags = static_cast<std::uint16_t>(g.Flags & ~GAD_INACTIVE);
    info.GadgetRender = kRadioOff;
  } else {
    g.Flags = static_cast<std::uint16_t>(g.Flags | GAD_INACTIVE);
    info.GadgetRender.XPos = kRadioUnavailableX;
  }
}

// The requester's "OK" button.
struct OkButton {
  TextType front{nullptr, 42, 15, 15, ALIGN_CENTER, 5, 153};
  TextType shadow{&front, 43, 16, 5, ALIGN_CENTER, 5, 153};
  GadgetType gadget{};
  void Make(int x, int y, GadgetProcType routine) {
    gadget = GadgetType{nullptr, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 74, 27, GADGET_BOOL, 0,
                        RenderType{1, 20, 0, 40}, RenderType{1, 30, 0, 40}, &shadow, 0, nullptr, 9999, routine};
  }
};

inline void FillImageHeader(DriverImageType& image) {
  image.Indent[0] = 'Q';
  image.Indent[1] = 'T';
  image.Indent[2] = 'D';
  image.Indent[3] = 'R';
}

}  // namespace uart
