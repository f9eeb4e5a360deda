// midi_fmx: the FM synthesis driver module. The synthesizer itself lives in
// fm_synth; this file is the contract with the host: image record, entry
// points, the settings pair and the settings requester's records.
#include "drivers/abi/qtdr_driver.h"
#include "drivers/abi/qtdr_settings.h"
#include "drivers/fm/fm_synth.h"

namespace {

// The one record shared with the host. Its callbacks and Pc stay null until the host fills them in
// after QTDR_GetImage, so the code below tests them at each use instead of keeping copies.
DriverImageType image_;

// The chip's ports and the interrupt flag, through the host's PC services.
class HostPorts final : public fm::ChipPortsType {
 public:
  void PortOut(std::uint16_t port, std::uint8_t value) override {
    if (const QtPcServicesType* pc = image_.Pc) pc->OutByte(pc->Context, port, value);
  }
  std::uint8_t PortIn(std::uint16_t port) override {
    const QtPcServicesType* pc = image_.Pc;
    // Without the service table a read returns all bits set, and writes are dropped.
    return pc ? pc->InByte(pc->Context, port) : 0xFF;
  }
  void DisableInterrupts() override {
    if (const QtPcServicesType* pc = image_.Pc) pc->DisableInterrupts(pc->Context);
  }
  void EnableInterrupts() override {
    if (const QtPcServicesType* pc = image_.Pc) pc->EnableInterrupts(pc->Context);
  }
};

HostPorts ports_;
// Keeps a reference to ports_, which therefore has to be defined first.
fm::FmSynth synth_(ports_);
bool driver_open_ = false;
// 0 means that no timer is registered.
std::uint8_t timer_slot_ = 0;

// A length byte followed by six characters, with no terminating zero; the host takes the length
// from the first byte.
constexpr std::uint8_t kPortKey[] = {6, '[', 'P', 'O', 'R', 'T', ']'};
constexpr QtdrSettingType kPortSetting{fm::kPortChoices.data(), fm::kPortChoices.size(), fm::kDefaultPortBase};

// Settings requester. Radio pictures: bitmap 15, row 21, 16 bytes wide;
// chosen (Status 0) shows the gadget's own pair, not chosen the info pair.
constexpr RenderType kRadioOn{15, 6, 21, 16};
constexpr RenderType kRadioOnSelect{15, 3, 21, 16};
constexpr RenderType kRadioOff{15, 9, 21, 16};
constexpr RenderType kRadioOffSelect{15, 0, 21, 16};

TextType title_{nullptr, 0, 0, 5, ALIGN_CENTER, 3, 386};
TextType group_title_{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 326};
TextType ok_text_front_{nullptr, 42, 15, 15, ALIGN_CENTER, 5, 153};
TextType ok_text_{&ok_text_front_, 43, 16, 5, ALIGN_CENTER, 5, 153};

// Chained from label0_ to label3_, and defined backwards because each takes the address of its
// successor. The texts are typed by hand and have to follow the order of fm::kPortChoices.
TextPType label3_{nullptr, 62, 75, 0, ALIGN_LEFT, 1, "280"};
TextPType label2_{&label3_, 62, 60, 0, ALIGN_LEFT, 1, "260"};
TextPType label1_{&label2_, 62, 45, 0, ALIGN_LEFT, 1, "240"};
TextPType label0_{&label1_, 62, 30, 0, ALIGN_LEFT, 1, "220"};

FillBoxType back_box_{12, 8, 107, 105, 10};
Col3RectType back_frame_{12, 8, 107, 105, 1, 10, 15};
GroupType port_group_{22, 18, 87, 85, 0, &group_title_};

// The chain starts at layer_box_ and runs box, frame, group, labels.
GFXLayerType layer_labels_{nullptr, LAYER_PTXT, &label0_};
GFXLayerType layer_group_{&layer_labels_, LAYER_GROUP, &port_group_};
GFXLayerType layer_frame_{&layer_group_, LAYER_COL3RECT, &back_frame_};
GFXLayerType layer_box_{&layer_frame_, LAYER_FILLBOX, &back_box_};

void PortChoice();
void OkButton();

// All start as not chosen; InitResource sets the real state from PortBase.
ThreeStateInfoType radio_info_[4] = {
    {kRadioOff, kRadioOffSelect, 1},
    {kRadioOff, kRadioOffSelect, 1},
    {kRadioOff, kRadioOffSelect, 1},
    {kRadioOff, kRadioOffSelect, 1},
};

GadgetType ok_button_{nullptr, 28, 118, 74, 27, GADGET_BOOL, 0, {1, 20, 0, 40}, {1, 30, 0, 40},
                      &ok_text_, 0, nullptr, 9999, &OkButton};
// The mask holds the bits of the other three radios: 0x07 is bits 0-2 for radio 3, 0x0E is bits
// 1-3 for radio 0. A new radio needs its bit in all of them.
GadgetType radio3_{&ok_button_, 32, 75, 24, 15, GADGET_BOOL, GAD_THREESTATE, kRadioOn, kRadioOnSelect,
                   nullptr, 0x07, &radio_info_[3], 9999, &PortChoice};
GadgetType radio2_{&radio3_, 32, 60, 24, 15, GADGET_BOOL, GAD_THREESTATE, kRadioOn, kRadioOnSelect,
                   nullptr, 0x0B, &radio_info_[2], 9999, &PortChoice};
GadgetType radio1_{&radio2_, 32, 45, 24, 15, GADGET_BOOL, GAD_THREESTATE, kRadioOn, kRadioOnSelect,
                   nullptr, 0x0D, &radio_info_[1], 9999, &PortChoice};
GadgetType radio0_{&radio1_, 32, 30, 24, 15, GADGET_BOOL, GAD_THREESTATE, kRadioOn, kRadioOnSelect,
                   nullptr, 0x0E, &radio_info_[0], 9999, &PortChoice};

// The call does not say which radio was pressed, so the one with Status 0 decides, and its index
// selects the port. If none has Status 0 the port stays as it was.
void PortChoice() {
  for (std::size_t i = 0; i < fm::kPortChoices.size(); ++i) {
    if (radio_info_[i].Status == 0) {
      synth_.PortBase = fm::kPortChoices[i];
      return;
    }
  }
}

void OkButton() {
  if (image_.DriverCallback) image_.DriverCallback(CM_CLOSE_REQ, nullptr);
}

// The timer takes a plain function without a context, hence the global synthesizer.
void TickProc() { synth_.Tick(); }

CapsType* GetDevCaps() { return &image_.Caps; }
// There is no error record to give, as Open has no failing result.
ErrorType* GetError() { return nullptr; }

void ReadConfig(uint16_t first, const uint8_t* /*key*/, uint16_t value) {
  // The key is ignored because the driver has a single setting. The value goes through the check
  // against the port list before the synthesizer sees it.
  synth_.ReadConfig(first == CONFIG_FIRST, QtdrCheckSetting(&kPortSetting, value));
}

uint8_t WriteConfig(uint16_t /*first*/, const uint8_t** key, uint16_t* value) {
  *key = kPortKey;
  *value = synth_.WriteConfigValue();
  // 0 tells the host that no further pair follows. The key stays valid after the return because it
  // points to static data.
  return 0;
}

uint8_t Open(MIDI_InProcType /*in_proc*/, uint16_t /*host_data*/) {
  // The chip has to be set up before the timer is added, or a tick could reach it uninitialised.
  synth_.InitChip();
  timer_slot_ = image_.Add_Timer ? image_.Add_Timer(&TickProc, fm::kTickPeriod) : 0;
  driver_open_ = true;
  return 0;
}

void Close() {
  // Makes a Close without an Open, or a second one, do nothing. Clearing the slot number below
  // keeps a later call from removing a timer that is no longer this driver's.
  if (!driver_open_) return;
  if (image_.Remove_Timer && timer_slot_ != 0) image_.Remove_Timer(timer_slot_);
  timer_slot_ = 0;
  driver_open_ = false;
}

void Put(uint8_t data) { synth_.Put(data); }

void InitResource() {
  for (std::size_t i = 0; i < fm::kPortChoices.size(); ++i) {
    // With PortBase 0x240 the states become 1, 0, 1, 1. This has to run before the requester is
    // shown, since PortChoice later reads the same fields.
    radio_info_[i].Status = fm::kPortChoices[i] == synth_.PortBase ? 0 : 1;
  }
}

DriverImageType MakeImage() {
  DriverImageType image{};
  // The host compares these four letters and also refuses an image in which one of the eight entry
  // points below is null.
  image.Indent[0] = 'Q';
  image.Indent[1] = 'T';
  image.Indent[2] = 'D';
  image.Indent[3] = 'R';
  image.MIDI_GetDevCaps = &GetDevCaps;
  image.MIDI_GetError = &GetError;
  image.MIDI_ReadConfig = &ReadConfig;
  image.MIDI_WriteConfig = &WriteConfig;
  image.MIDI_Open = &Open;
  image.MIDI_Close = &Close;
  image.MIDI_Put = &Put;
  image.MIDI_InitResource = &InitResource;
  CapsType& caps = image.Caps;
  caps.Version = 0x0100;
  caps.NumCh = 16;
  caps.NumPoly = 18;
  caps.IO = 1;
  caps.Mode = MIDI_VQ;
  caps.Rights = "OPL3 GM synthesizer; instruments from the Freedoom GENMIDI bank (BSD licence).";
  caps.Name = "FM Synth Driver";
  caps.Description = "Standard MIDI GM Emulation, for Sound Blaster Pro 2 (OPL3)";
  caps.X = 242;
  caps.Y = 60;
  caps.W = 155;
  caps.H = 195;
  // The requester's records are global objects of this module, so the pointers hold as long as it
  // stays mapped.
  caps.Res_Title = &title_;
  caps.Res_GFXLayer = &layer_box_;
  caps.Res_Gadgets = &radio0_;
  return image;
}

}  // namespace

QTDR_EXTERN_C __attribute__((visibility("default"))) DriverImageType* QTDR_GetImage(void) {
  // The record is built on the first call only; building it again would wipe the callbacks the
  // host has stored in it.
  static bool made = false;
  if (!made) {
    image_ = MakeImage();
    made = true;
  }
  return &image_;
}
