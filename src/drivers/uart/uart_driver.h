// The UART MIDI port driver: an MPU-401-style interface (data register at
// the base, status/command at base + 1) in UART mode. One implementation for
// every card of the family; a module describes its card with a UartVariant
// and makes one UartDriver. The GM emulation drivers build on it too.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_settings.h"
#include "drivers/uart/uart_core.h"

namespace uart {

constexpr std::uint8_t kReset = 0xFF;
constexpr std::uint8_t kUartMode = 0x3F;
constexpr std::uint8_t kVersionRequest = 0xAC;
// The byte SendCommand expects from the data port after a command. Any other byte counts as a
// failure.
constexpr std::uint8_t kAck = 0xFE;
// Both status bits are active low: a clear bit means ready. Waiting for (status & mask) == 0
// therefore waits for room to write or for a byte to read.
constexpr std::uint8_t kCannotWrite = 0x40;
constexpr std::uint8_t kNothingToRead = 0x80;
// Sizes the interrupt arrays, so irq_count must not exceed it. The radio exclusion masks also rely
// on it: ports use bits 0 to 7, interrupts bits 8 to 15.
constexpr int kMaxIrqChoices = 8;
constexpr int kPortChoices = 8;

struct Box {
  int x, y, w, h;
};

// Requester geometry; coordinates relative to the requester.
struct UartLayout {
  int x, y, w, h;
  Box back;
  Box port_group, irq_group;
  int port_label_x, irq_label_x;
  int port_radio_x, irq_radio_x;
  int ok_x, ok_y;
  bool picture;
  int picture_x, picture_y;
};

// The driver keeps a reference to this record and hands its strings to the image, so the record
// must outlive the driver.
struct UartVariant {
  const char* name;
  const char* description;
  const char* rights;
  std::uint16_t version;
  std::uint8_t num_ch, num_poly;
  std::uint8_t mode;
  bool wavecard;       // control register at base + 6, one reset, never an error at open
  bool single_reset;   // one reset before the interrupt probe
  bool synth_type;     // third setting and the synthesizer radios
  bool ask_max_speed;  // fast period from CM_MAXSPEED
  std::uint16_t ports[kPortChoices];
  const char* port_labels[kPortChoices];
  // Only the first irq_count entries of irqs and irq_labels are used, whereas all kPortChoices
  // port entries must be filled.
  int irq_count;
  std::uint16_t irqs[kMaxIrqChoices];
  const char* irq_labels[kMaxIrqChoices];
  std::uint16_t port_default;
  std::uint8_t irq_default;
  // Used by InitResource to move off the mouse's line. With replacement 5 and alternative 2, a
  // mouse on 3 moves the driver from 3 to 5, and a mouse on 5 moves it from 5 to 2.
  std::uint8_t irq_replacement;      // when the mouse uses the line in force
  std::uint8_t irq_replacement_alt;  // ... and the mouse uses the replacement
  UartLayout layout;
};

class UartDriver;
// Timer, gadget and entry point routines receive no context pointer and find the driver here. This
// permits one UartDriver per module, as a second one would take over the pointer.
inline UartDriver* g_uart = nullptr;

class UartDriver {
 public:
  // The queue starts with ports 0 because OpenPort sets the real ones. BuildImage assigns over
  // image_ in place, so the reference held by pc_ stays valid.
  explicit UartDriver(const UartVariant& v)
      : v_(v), pc_(image_), queue_(pc_, 0, 0, kCannotWrite, 0) {
    g_uart = this;
    PortBase = v.port_default;
    PortIrq = v.irq_default;
    settings_[kPortSetting] = QtdrSettingType{v.ports, kPortChoices, v.port_default};
    settings_[kIrqSetting] = QtdrSettingType{v.irqs, static_cast<std::uint16_t>(v.irq_count), v.irq_default};
    settings_[kSynthSetting] = QtdrSettingType{kModeChoices, kModeChoiceCount, v.mode};
    BuildImage();
  }
  // The image, gadgets, layers and error records hold pointers to members of this object, so a
  // copy would still point into the original.
  UartDriver(const UartDriver&) = delete;
  UartDriver& operator=(const UartDriver&) = delete;

  DriverImageType* image() { return &image_; }
  Pc& pc() { return pc_; }
  OutQueue& queue() { return queue_; }

  // Settings and state in force.
  std::uint16_t PortBase;
  std::uint16_t PortIrq;

  // Send command: false when the port is never ready or does not acknowledge.
  bool SendCommand(std::uint8_t command) {
    // Interrupts stay off for the whole exchange. Otherwise the input handler could take the
    // acknowledgement from the data port and this poll would time out.
    Cli off(pc_);
    const auto status = static_cast<std::uint16_t>(PortBase + 1);
    if (!PollStatus(pc_, status, kCannotWrite, 0)) return false;
    pc_.Out(status, command);
    if (!PollStatus(pc_, status, kNothingToRead, 0)) return false;
    return pc_.In(PortBase) == kAck;
  }

  // Open steps 1 to 6 (queue, reset, periods, timer, input handler); the
  // caller sets DriverOpen. Returns whether the interface answered.
  bool OpenPort(MIDI_InProcType in_proc, std::uint16_t host_data) {
    // PortBase may have changed through the configuration or the requester since the last open, so
    // the queue learns its ports here.
    queue_.SetPorts(PortBase, static_cast<std::uint16_t>(PortBase + 1), kCannotWrite, 0);
    queue_.Reset(kFastPeriod);
    parser_.Reset(in_proc, host_data);
    bool answered = true;
    if (v_.wavecard) {
      // The control word is saved before it is changed so that Close can put it back. The results
      // of the two commands are ignored here, which is why this variant reports an answer in every
      // case.
      const auto control = static_cast<std::uint16_t>(PortBase + 6);
      saved_control_ = pc_.InWord(control);
      pc_.OutWord(control, 0x0040);
      SendCommand(kReset);
      SendCommand(kUartMode);
    } else {
      // The result of the first reset is dropped because an interface still in UART mode does not
      // acknowledge the reset that takes it out of that mode. The second reset decides whether a
      // card is present.
      SendCommand(kReset);
      if (SendCommand(kReset)) {
        SendCommand(kUartMode);
      } else {
        answered = false;
        // The record waits for GetError. Opening goes on regardless, so the timer and the
        // interrupt hook are installed even without an answer.
        pending_error_ = &no_interface_error_;
      }
    }
    std::uint16_t fast = kFastPeriod;
    if (v_.ask_max_speed) fast = pc_.Callback(CM_MAXSPEED, nullptr);
    // This reset must come before Start: it sets the queue's current period to the slow one, which
    // is also the period Start registers with the timer.
    queue_.Reset(fast);
    // A failure needs no handling, because without a timer slot Put sends each byte directly.
    queue_.Start(&DrainTrampoline);
    // The handler goes in last, once the parser has its callback and the command exchanges are
    // over.
    irq_.Install(pc_, PortIrq, &InputTrampoline, this);
    return answered;
  }

  std::uint8_t Open(MIDI_InProcType in_proc, std::uint16_t host_data) {
    const bool answered = OpenPort(in_proc, host_data);
    // Set even when 1 is returned, so that a later Close undoes what OpenPort installed.
    open_ = true;
    return answered ? 0 : 1;
  }

  void Close() {
    // Without this check a Close with no matching Open would reset the card and write back a
    // control word that was not saved.
    if (!open_) return;
    // The order matters. Input stops first, so the host's callback is no longer called. The queue
    // then empties while its timer still runs, and the reset follows only after the last byte has
    // left. The control word is restored at the end, since the reset still needs the card as Open
    // set it up.
    irq_.Remove(pc_);
    queue_.WaitEmpty();
    queue_.Stop();
    SendCommand(kReset);
    if (v_.wavecard) pc_.OutWord(static_cast<std::uint16_t>(PortBase + 6), saved_control_);
    open_ = false;
  }

  void Put(std::uint8_t data) { queue_.Put(data); }

  // Hands out a pending error once. A second call returns null until another open fails.
  ErrorType* GetError() {
    ErrorType* e = pending_error_;
    pending_error_ = nullptr;
    return e;
  }

  void ReadConfig(std::uint16_t first, std::uint16_t value) {
    // Settings are recognised by their order, not by their key: the first is the port, the second
    // the interrupt, the third the synthesizer type. config_index_ remembers whether the interrupt
    // has been read.
    if (first == CONFIG_FIRST) {
      PortBase = QtdrCheckSetting(&settings_[kPortSetting], value);
      // Without a third setting, each value after the first goes to the interrupt.
      config_index_ = 0;
    } else if (!v_.synth_type || config_index_ == 0) {
      PortIrq = QtdrCheckSetting(&settings_[kIrqSetting], value);
      config_index_ = 1;
    } else {
      image_.Caps.Mode = static_cast<std::uint8_t>(QtdrCheckSetting(&settings_[kSynthSetting], value));
    }
  }

  std::uint8_t WriteConfig(std::uint16_t first, const std::uint8_t** key, std::uint16_t* value) {
    // The position is shared with ReadConfig, so a reading pass and a writing pass must not be
    // interleaved. Each pass has to begin with CONFIG_FIRST.
    if (first == CONFIG_FIRST) config_index_ = 0;
    // Each call delivers one setting and steps on; the result is 1 while another follows. With
    // synth_type three calls return 1, 1, 0, without it two calls return 1, 0.
    switch (config_index_++) {
      case 0:
        *key = kPortKey;
        *value = PortBase;
        return 1;
      case 1:
        *key = kIrqKey;
        *value = PortIrq;
        return v_.synth_type ? 1 : 0;
      default:
        *key = kSynthKey;
        *value = image_.Caps.Mode;
        return 0;
    }
  }

  void InitResource() {
    // A result of 0 or less means that there is no mouse line to avoid.
    const int m = pc_.MouseIrq();
    // This runs before the radios are set, so they show the replaced line. The change goes
    // straight into PortIrq, and the next WriteConfig reports it.
    if (m > 0 && PortIrq == m) PortIrq = m == v_.irq_replacement ? v_.irq_replacement_alt : v_.irq_replacement;
    irq_radio_ = nullptr;
    for (int i = 0; i < v_.irq_count; ++i) {
      // The mouse's line is made unavailable in the requester. Lines disabled by an earlier call
      // become available again if the mouse has moved.
      SetAvailable(irq_radios_[i], irq_info_[i], !(m > 0 && v_.irqs[i] == m));
      const bool chosen = v_.irqs[i] == PortIrq;
      irq_info_[i].Status = chosen ? 0 : 1;
      // The radio that IrqRevert returns to. It stays null when the line in force is not among the
      // choices, and the revert then selects nothing.
      if (chosen && irq_radio_ == nullptr) irq_radio_ = &irq_radios_[i];
    }
    port_radio_ = nullptr;
    for (int i = 0; i < kPortChoices; ++i) {
      const bool chosen = v_.ports[i] == PortBase;
      // Status 0 means chosen and 1 not chosen; Chosen searches for the 0.
      port_info_[i].Status = chosen ? 0 : 1;
      if (chosen && port_radio_ == nullptr) port_radio_ = &port_radios_[i];
    }
    if (v_.synth_type) {
      // A mode other than MIDI_GM is shown as VQ, so exactly one of the two radios is chosen.
      const bool gm = image_.Caps.Mode == MIDI_GM;
      gm_info_.Status = gm ? 0 : 1;
      vq_info_.Status = gm ? 1 : 0;
    }
  }

  // Port test: reset (twice, the Wavecard once) and UART mode at `port`.
  bool TestPort(std::uint16_t port) {
    // SendCommand addresses the card through PortBase, so the candidate is put there for the test
    // and the old value restored afterwards. Adopting the port is left to the caller.
    const std::uint16_t saved = PortBase;
    PortBase = port;
    bool ok = SendCommand(kReset);
    // Overwrites the first result on purpose: a card left in UART mode may stay silent on the
    // first reset and answer the second.
    if (!v_.wavecard) ok = SendCommand(kReset);
    if (ok) SendCommand(kUartMode);
    PortBase = saved;
    return ok;
  }

  // Interrupt test: does a version request raise an interrupt on `line`?
  bool TestIrq(int line) {
    // Cleared before the hook goes in, so an interrupt from an earlier test cannot count.
    probe_flag_ = false;
    SendCommand(kReset);
    if (!v_.single_reset && !v_.wavecard) SendCommand(kReset);
    // Hooked after the resets, whose acknowledgements SendCommand has already polled for. What the
    // probe then sees should come from the version request.
    probe_.Install(pc_, line, &ProbeTrampoline, this);
    // SendCommand takes the acknowledgement itself with interrupts off. The version byte that
    // follows it is what ProbeHandler finds waiting.
    SendCommand(kVersionRequest);
    const std::int64_t start = pc_.Now();
    // Two bounds: 20000 polls of 1 microsecond each come to 20 ms, the same as the time limit. The
    // count also ends the loop should PC time stand still.
    for (std::uint32_t i = 0; i < kProbePolls && !probe_flag_; ++i) {
      if (pc_.Now() - start > kProbeTimeoutNs) break;
      pc_.Delay(1);
    }
    // The old vector and masks return before the closing resets, so their answers do not reach
    // ProbeHandler.
    probe_.Remove(pc_);
    if (!v_.wavecard) {
      SendCommand(kReset);
      SendCommand(kReset);
    }
    // Leaves the card in the mode normal operation needs, whether or not the test succeeded.
    SendCommand(kUartMode);
    return probe_flag_;
  }

  bool is_open() const { return open_; }

 private:
  enum { kPortSetting, kIrqSetting, kSynthSetting, kSettingCount };

  // Like the other keys, this starts with its length instead of ending in a zero: "[MIDI PORT]"
  // has 11 characters.
  static constexpr std::uint8_t kPortKey[] = {11, '[', 'M', 'I', 'D', 'I', ' ', 'P', 'O', 'R', 'T', ']'};
  static constexpr std::uint8_t kIrqKey[] = {11, '[', 'I', 'N', 'T', 'E', 'R', 'R', 'U', 'P', 'T', ']'};
  static constexpr std::uint8_t kSynthKey[] = {18,  '[', 'S', 'Y', 'N', 'T', 'H', 'E', 'S', 'I',
                                               'Z', 'E', 'R', ' ', 'T', 'Y', 'P', 'E', ']'};

  static void DrainTrampoline() { g_uart->queue_.Drain(); }
  // Interrupt routines do get a context pointer, the one passed to Install, so they need no
  // global.
  static void InputTrampoline(void* self) { static_cast<UartDriver*>(self)->InputHandler(); }
  static void ProbeTrampoline(void* self) { static_cast<UartDriver*>(self)->ProbeHandler(); }

  void InputHandler() {
    const auto status = static_cast<std::uint16_t>(PortBase + 1);
    // One interrupt may stand for several bytes, so reading goes on until the port is empty. The
    // guard stops the loop if the status keeps reporting data.
    std::uint32_t guard = 0;
    while ((pc_.In(status) & kNothingToRead) == 0 && guard++ < kStatusReads) parser_.Feed(pc_.In(PortBase));
    EndOfInterrupt(pc_);
  }

  void ProbeHandler() {
    // An interrupt counts only if the port has a byte waiting, so another device on the same line
    // does not pass the test. Reading the byte clears the port.
    if ((pc_.In(static_cast<std::uint16_t>(PortBase + 1)) & kNothingToRead) == 0) {
      pc_.In(PortBase);
      probe_flag_ = true;
    }
    pc_.Out(probe_.eoi_port(), 0x20);
    pc_.Out(0x20, 0x20);
  }

  // Gadget routines.
  static int Chosen(const ThreeStateInfoType* info, int n) {
    for (int i = 0; i < n; ++i) {
      if (info[i].Status == 0) return i;
    }
    // No entry has Status 0. Callers must check for this before indexing with the result.
    return -1;
  }
  static void PortChoice() {
    UartDriver& d = *g_uart;
    const int i = Chosen(d.port_info_, kPortChoices);
    if (i < 0) return;
    // The port is adopted only if the card answers. Otherwise PortBase and port_radio_ keep the
    // previous choice while the error record offers PortAccept and PortRevert.
    if (d.TestPort(d.v_.ports[i])) {
      d.port_radio_ = &d.port_radios_[i];
      d.PortBase = d.v_.ports[i];
    } else {
      d.pc_.Callback(CM_DRIVER_ERR, &d.port_error_);
    }
  }
  static void IrqChoice() {
    UartDriver& d = *g_uart;
    const int i = Chosen(d.irq_info_, d.v_.irq_count);
    if (i < 0) return;
    // Same scheme as PortChoice. TestIrq talks to the card at PortBase, so a working port has to
    // be in force before a line can pass.
    if (d.TestIrq(d.v_.irqs[i])) {
      d.irq_radio_ = &d.irq_radios_[i];
      d.PortIrq = d.v_.irqs[i];
    } else {
      d.pc_.Callback(CM_DRIVER_ERR, &d.irq_error_);
    }
  }
  static void PortAccept() {
    UartDriver& d = *g_uart;
    const int i = Chosen(d.port_info_, kPortChoices);
    // Takes the choice although its test failed, and makes it the one a later revert returns to.
    if (i >= 0) {
      d.port_radio_ = &d.port_radios_[i];
      d.PortBase = d.v_.ports[i];
    }
    d.pc_.Callback(CM_CLOSE_REQ, nullptr);
  }
  static void PortRevert() {
    UartDriver& d = *g_uart;
    d.pc_.Callback(CM_CLOSE_REQ, nullptr);
    // The failed radio still has Status 0, so Chosen finds it. It is deselected and the last
    // accepted one selected. PortBase needs no change, as PortChoice left it alone.
    const int i = Chosen(d.port_info_, kPortChoices);
    if (i >= 0) d.pc_.Callback(CM_UNSEL_RADIO, &d.port_radios_[i]);
    if (d.port_radio_) d.pc_.Callback(CM_SEL_RADIO, d.port_radio_);
  }
  static void IrqAccept() {
    UartDriver& d = *g_uart;
    const int i = Chosen(d.irq_info_, d.v_.irq_count);
    if (i >= 0) {
      d.irq_radio_ = &d.irq_radios_[i];
      d.PortIrq = d.v_.irqs[i];
    }
    d.pc_.Callback(CM_CLOSE_REQ, nullptr);
  }
  static void IrqRevert() {
    UartDriver& d = *g_uart;
    d.pc_.Callback(CM_CLOSE_REQ, nullptr);
    // As in PortRevert, only the radios go back; PortIrq still holds the last accepted line.
    const int i = Chosen(d.irq_info_, d.v_.irq_count);
    if (i >= 0) d.pc_.Callback(CM_UNSEL_RADIO, &d.irq_radios_[i]);
    if (d.irq_radio_) d.pc_.Callback(CM_SEL_RADIO, d.irq_radio_);
  }
  // Takes effect at once and without a test. Caps.Mode is both what the host reads and what
  // WriteConfig stores.
  static void SetGm() { g_uart->image_.Caps.Mode = MIDI_GM; }
  static void SetVq() { g_uart->image_.Caps.Mode = MIDI_VQ; }
  static void Ok() { g_uart->pc_.Callback(CM_CLOSE_REQ, nullptr); }

  // Entry points.
  static CapsType* EpGetDevCaps() { return &g_uart->image_.Caps; }
  static ErrorType* EpGetError() { return g_uart->GetError(); }
  // The key is ignored, so the host must deliver the values in the order WriteConfig gave them
  // out.
  static void EpReadConfig(std::uint16_t first, const std::uint8_t*, std::uint16_t value) {
    g_uart->ReadConfig(first, value);
  }
  static std::uint8_t EpWriteConfig(std::uint16_t first, const std::uint8_t** key, std::uint16_t* value) {
    return g_uart->WriteConfig(first, key, value);
  }
  static std::uint8_t EpOpen(MIDI_InProcType in_proc, std::uint16_t host_data) {
    return g_uart->Open(in_proc, host_data);
  }
  static void EpClose() { g_uart->Close(); }
  static void EpPut(std::uint8_t data) { g_uart->Put(data); }
  static void EpInitResource() { g_uart->InitResource(); }

  static void MakeButton(GadgetType& g, TextType& text, std::uint16_t number, GadgetProcType routine) {
    // The toolkit centres a text button's label on the button itself.
    text = TextType{nullptr, 0, 0, 0, ALIGN_CENTER, 1, number};
    // The gadget keeps the address of text, so both must live as long as the driver.
    g = GadgetType{nullptr, 0, 0, 100, 21, GADGET_BOOL, GAD_TEXT, RenderType{}, RenderType{}, &text, 0, nullptr, 9999,
                   routine};
  }

  void BuildErrors() {
    // Pages form a linked list through their first field, and null ends it. Here the lines run
    // 223, 224, 225.
    no_interface_lines_[0] = PageType{&no_interface_lines_[1], 223};
    no_interface_lines_[1] = PageType{&no_interface_lines_[2], 224};
    no_interface_lines_[2] = PageType{nullptr, 225};
    no_interface_first_ = PageType{nullptr, 222};
    // This error has no buttons of its own, unlike the two below, which carry an accept and a
    // revert gadget.
    no_interface_error_ = ErrorType{0, &no_interface_first_, &no_interface_lines_[0], nullptr, nullptr};

    MakeButton(port_accept_, port_accept_text_, 334, &PortAccept);
    MakeButton(port_revert_, port_revert_text_, 335, &PortRevert);
    port_first_ = PageType{nullptr, 328};
    port_lines_[0] = PageType{&port_lines_[1], 329};
    port_lines_[1] = PageType{nullptr, 330};
    port_error_ = ErrorType{123, &port_first_, &port_lines_[0], &port_accept_, &port_revert_};

    MakeButton(irq_accept_, irq_accept_text_, 334, &IrqAccept);
    MakeButton(irq_revert_, irq_revert_text_, 335, &IrqRevert);
    irq_first_ = PageType{nullptr, 331};
    irq_lines_[0] = PageType{&irq_lines_[1], 332};
    irq_lines_[1] = PageType{nullptr, 333};
    irq_error_ = ErrorType{123, &irq_first_, &irq_lines_[0], &irq_accept_, &irq_revert_};
  }

  static void Link(GFXLayerType*& tail, GFXLayerType& layer, std::uint8_t kind, void* record) {
    // Resets the layer's Next pointer, so each layer may be linked once; linking it again would
    // cut the list behind it.
    layer = GFXLayerType{nullptr, kind, record};
    if (tail) tail->Next = &layer;
    tail = &layer;
  }

  void BuildResources() {
    const UartLayout& l = v_.layout;
    title_ = TextType{nullptr, 0, 0, 5, ALIGN_CENTER, 3, 325};
    back_box_ = FillBoxType{static_cast<std::int16_t>(l.back.x), static_cast<std::int16_t>(l.back.y),
                            static_cast<std::int16_t>(l.back.w), static_cast<std::int16_t>(l.back.h), 10};
    // Copies its geometry from back_box_, which must be filled first.
    back_frame_ = Col3RectType{back_box_.x, back_box_.y, back_box_.w, back_box_.h, 1, 10, 15};
    port_title_ = TextType{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 326};
    irq_title_ = TextType{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 327};
    synth_title_ = TextType{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 387};
    auto group = [](const Box& b, TextType* t) {
      return GroupType{static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y), static_cast<std::int16_t>(b.w),
                       static_cast<std::int16_t>(b.h), 0, t};
    };
    port_group_ = group(l.port_group, &port_title_);
    irq_group_ = group(l.irq_group, &irq_title_);
    synth_group_ = group(Box{196, 18, 73, 50}, &synth_title_);
    for (int i = 0; i < kPortChoices; ++i) {
      // Each label points to the next and the last to null, so a single layer entry draws the
      // whole column. Rows are 15 apart: the first is at y 30, the eighth at 30 + 15 * 7 = 135.
      port_labels_[i] = TextPType{i + 1 < kPortChoices ? &port_labels_[i + 1] : nullptr,
                                  static_cast<std::int16_t>(l.port_label_x), static_cast<std::int16_t>(30 + 15 * i), 0,
                                  ALIGN_LEFT, 1, v_.port_labels[i]};
    }
    for (int i = 0; i < v_.irq_count; ++i) {
      irq_labels_[i] = TextPType{i + 1 < v_.irq_count ? &irq_labels_[i + 1] : nullptr,
                                 static_cast<std::int16_t>(l.irq_label_x), static_cast<std::int16_t>(30 + 15 * i), 0,
                                 ALIGN_LEFT, 1, v_.irq_labels[i]};
    }
    synth_label_vq_ = TextType{nullptr, 236, 45, 0, ALIGN_LEFT, 1, 162};
    synth_label_gm_ = TextType{&synth_label_vq_, 236, 30, 0, ALIGN_LEFT, 1, 163};
    picture_ = MaskGFX_Type{5, static_cast<std::int16_t>(l.picture_x), static_cast<std::int16_t>(l.picture_y), 9, 53,
                            0, 0, 10, 0, 20};

    GFXLayerType* tail = nullptr;
    Link(tail, layers_[0], LAYER_FILLBOX, &back_box_);
    Link(tail, layers_[1], LAYER_COL3RECT, &back_frame_);
    Link(tail, layers_[2], LAYER_GROUP, &port_group_);
    Link(tail, layers_[3], LAYER_GROUP, &irq_group_);
    // A layer that is left out leaves a gap in the array but not in the list, since Link joins the
    // next layer to the last one linked.
    if (v_.synth_type) Link(tail, layers_[4], LAYER_GROUP, &synth_group_);
    Link(tail, layers_[5], LAYER_PTXT, &port_labels_[0]);
    Link(tail, layers_[6], LAYER_PTXT, &irq_labels_[0]);
    if (v_.synth_type) Link(tail, layers_[7], LAYER_TXT, &synth_label_gm_);
    if (l.picture) Link(tail, layers_[8], LAYER_MASKGFX, &picture_);

    GadgetType* last = nullptr;
    // Call this after the gadget has been made, because MakeRadio and Make overwrite NextGadget
    // with null.
    auto chain = [&last](GadgetType& g) {
      if (last) last->NextGadget = &g;
      last = &g;
    };
    for (int i = 0; i < kPortChoices; ++i) {
      // The mask names the radios to be switched off when this one is chosen, one bit for each
      // position in the gadget chain. For i = 2 it is 0xFF without bit 2, which is 0xFB.
      MakeRadio(port_radios_[i], port_info_[i], l.port_radio_x, 30 + 15 * i, 0xFFu & ~(1u << i), 9999, &PortChoice);
      chain(port_radios_[i]);
    }
    // Interrupt radios follow the eight ports, so their bits start at 8. Five choices give 0x1F00,
    // and the first of them excludes 0x1E00.
    const std::uint32_t irq_bits = ((1u << v_.irq_count) - 1) << 8;
    for (int i = 0; i < v_.irq_count; ++i) {
      MakeRadio(irq_radios_[i], irq_info_[i], l.irq_radio_x, 30 + 15 * i, irq_bits & ~(1u << (8 + i)), 9999,
                &IrqChoice);
      chain(irq_radios_[i]);
    }
    if (v_.synth_type) {
      // VQ excludes bit 17, which is GM, and GM excludes bit 16, which is VQ. These bits match the
      // chain positions when eight interrupt choices come before them, so the order of the two
      // calls matters.
      MakeRadio(vq_radio_, vq_info_, 206, 45, 0x20000, 173, &SetVq);
      chain(vq_radio_);
      MakeRadio(gm_radio_, gm_info_, 206, 30, 0x10000, 172, &SetGm);
      chain(gm_radio_);
    }
    ok_.Make(l.ok_x, l.ok_y, &Ok);
    chain(ok_.gadget);
  }

  void BuildImage() {
    // Clears the whole record, including the service and callback pointers the host supplies, so
    // this must run before the host sets them.
    image_ = DriverImageType{};
    FillImageHeader(image_);
    image_.MIDI_GetDevCaps = &EpGetDevCaps;
    image_.MIDI_GetError = &EpGetError;
    image_.MIDI_ReadConfig = &EpReadConfig;
    image_.MIDI_WriteConfig = &EpWriteConfig;
    image_.MIDI_Open = &EpOpen;
    image_.MIDI_Close = &EpClose;
    image_.MIDI_Put = &EpPut;
    image_.MIDI_InitResource = &EpInitResource;
    BuildErrors();
    BuildResources();
    CapsType& caps = image_.Caps;
    caps.Version = v_.version;
    caps.NumCh = v_.num_ch;
    caps.NumPoly = v_.num_poly;
    caps.IO = 3;
    // Only the starting value; ReadConfig and the synthesizer radios change it later.
    caps.Mode = v_.mode;
    caps.Rights = v_.rights;
    caps.Name = v_.name;
    caps.Description = v_.description;
    caps.X = static_cast<std::uint16_t>(v_.layout.x);
    caps.Y = static_cast<std::uint16_t>(v_.layout.y);
    caps.W = static_cast<std::uint16_t>(v_.layout.w);
    caps.H = static_cast<std::uint16_t>(v_.layout.h);
    caps.Res_Title = &title_;
    // The host walks both lists from these heads, so layers_[0] and port_radios_[0] must stay the
    // first elements linked.
    caps.Res_GFXLayer = &layers_[0];
    caps.Res_Gadgets = &port_radios_[0];
  }

  const UartVariant& v_;
  // Must be declared before pc_, and pc_ before queue_: members are initialised in this order and
  // each takes a reference to the one before.
  DriverImageType image_{};
  Pc pc_;
  OutQueue queue_;
  InputParser parser_;
  IrqHook irq_;
  // Kept apart from irq_ so that a test during an open session does not overwrite the vector and
  // masks saved for Close.
  IrqHook probe_;
  // Volatile because the interrupt handler sets it while TestIrq polls it in a loop.
  volatile bool probe_flag_ = false;
  bool open_ = false;
  std::uint8_t config_index_ = 0;
  QtdrSettingType settings_[kSettingCount]{};
  // Meaningful only between Open and Close, and only for the Wavecard.
  std::uint16_t saved_control_ = 0;
  ErrorType* pending_error_ = nullptr;
  // The last accepted choices, set by InitResource and moved by a passed test or an accept.
  GadgetType* port_radio_ = nullptr;
  GadgetType* irq_radio_ = nullptr;

  // Error records.
  PageType no_interface_first_{}, no_interface_lines_[3]{};
  ErrorType no_interface_error_{};
  PageType port_first_{}, port_lines_[2]{};
  TextType port_accept_text_{}, port_revert_text_{};
  GadgetType port_accept_{}, port_revert_{};
  ErrorType port_error_{};
  PageType irq_first_{}, irq_lines_[2]{};
  TextType irq_accept_text_{}, irq_revert_text_{};
  GadgetType irq_accept_{}, irq_revert_{};
  ErrorType irq_error_{};

  // Requester resources.
  TextType title_{};
  FillBoxType back_box_{};
  Col3RectType back_frame_{};
  TextType port_title_{}, irq_title_{}, synth_title_{};
  GroupType port_group_{}, irq_group_{}, synth_group_{};
  TextPType port_labels_[kPortChoices]{};
  TextPType irq_labels_[kMaxIrqChoices]{};
  TextType synth_label_gm_{}, synth_label_vq_{};
  MaskGFX_Type picture_{};
  // One slot for each index used in BuildResources, 0 to 8, whether or not the variant links it.
  GFXLayerType layers_[9]{};
  GadgetType port_radios_[kPortChoices]{};
  ThreeStateInfoType port_info_[kPortChoices]{};
  GadgetType irq_radios_[kMaxIrqChoices]{};
  ThreeStateInfoType irq_info_[kMaxIrqChoices]{};
  GadgetType vq_radio_{}, gm_radio_{};
  ThreeStateInfoType vq_info_{}, gm_info_{};
  OkButton ok_;
};

}  // namespace uart
