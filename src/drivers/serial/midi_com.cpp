// midi_com: the module on a PC serial port at 38,400 bit/s. The output is
// paced from the timer server like the UART MIDI port drivers; input comes
// one byte per interrupt of the port's UART.
#include <utility>

#include "drivers/abi/qtdr_settings.h"
#include "drivers/uart/uart_core.h"

namespace {

using uart::Cli;

constexpr std::uint16_t kPorts[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr std::uint16_t kPortHelp[4] = {174, 175, 176, 177};
constexpr std::uint16_t kDefaultPort = 0x2F8;
constexpr QtdrSettingType kPortSetting{kPorts, 4, kDefaultPort};
constexpr QtdrSettingType kSynthSetting{uart::kModeChoices, uart::kModeChoiceCount, MIDI_GM};
constexpr std::uint8_t kLsrThrEmpty = 0x20;
enum : std::uint16_t { kData = 0, kIer = 1, kIir = 2, kLcr = 3, kMcr = 4, kLsr = 5 };

constexpr std::uint8_t kPortKey[] = {13, '[', 'S', 'E', 'R', 'I', 'A', 'L', ' ', 'P', 'O', 'R', 'T', ']'};
constexpr std::uint8_t kSynthKey[] = {18,  '[', 'S', 'Y', 'N', 'T', 'H', 'E', 'S', 'I',
                                      'Z', 'E', 'R', ' ', 'T', 'Y', 'P', 'E', ']'};

DriverImageType image_{};
uart::Pc pc_(image_);
uart::OutQueue queue_(pc_, kDefaultPort, kDefaultPort + kLsr, kLsrThrEmpty, kLsrThrEmpty);
uart::InputParser parser_;
uart::IrqHook irq_;
std::uint16_t PortBase = kDefaultPort;
bool open_ = false;
ErrorType* pending_error_ = nullptr;  // never set: nothing is checked

// Line 4 for the ports in the 3xxh range, 3 for all others.
int LineOf(std::uint16_t port) { return (port >> 8) == 3 ? 4 : 3; }
std::uint16_t Reg(std::uint16_t offset) { return static_cast<std::uint16_t>(PortBase + offset); }

void Drain() { queue_.Drain(); }

void InputHandler(void*) {
  pc_.In(Reg(kIir));
  parser_.Feed(pc_.In(Reg(kData)));
  uart::EndOfInterrupt(pc_);
}

// Requester resources.
TextType title_{nullptr, 0, 0, 5, ALIGN_CENTER, 3, 388};
FillBoxType back_box_{12, 8, 197, 132, 10};
Col3RectType back_frame_{12, 8, 197, 132, 1, 10, 15};
TextType port_title_{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 326};
TextType synth_title_{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 387};
GroupType port_group_{22, 18, 83, 112, 0, &port_title_};
GroupType synth_group_{115, 18, 83, 50, 0, &synth_title_};
TextType port_label3_{nullptr, 62, 75, 0, ALIGN_LEFT, 1, 169};
TextType port_label2_{&port_label3_, 62, 60, 0, ALIGN_LEFT, 1, 168};
TextType port_label1_{&port_label2_, 62, 45, 0, ALIGN_LEFT, 1, 167};
TextType port_label0_{&port_label1_, 62, 30, 0, ALIGN_LEFT, 1, 166};
TextType synth_label_vq_{nullptr, 155, 45, 0, ALIGN_LEFT, 1, 162};
TextType synth_label_gm_{&synth_label_vq_, 155, 30, 0, ALIGN_LEFT, 1, 163};
MaskGFX_Type picture_{5, 123, 78, 9, 53, 0, 0, 10, 0, 20};
GFXLayerType layer_picture_{nullptr, LAYER_MASKGFX, &picture_};
GFXLayerType layer_synth_labels_{&layer_picture_, LAYER_TXT, &synth_label_gm_};
GFXLayerType layer_port_labels_{&layer_synth_labels_, LAYER_TXT, &port_label0_};
GFXLayerType layer_synth_group_{&layer_port_labels_, LAYER_GROUP, &synth_group_};
GFXLayerType layer_port_group_{&layer_synth_group_, LAYER_GROUP, &port_group_};
GFXLayerType layer_frame_{&layer_port_group_, LAYER_COL3RECT, &back_frame_};
GFXLayerType layer_box_{&layer_frame_, LAYER_FILLBOX, &back_box_};

GadgetType port_radios_[4];
ThreeStateInfoType port_info_[4];
GadgetType vq_radio_, gm_radio_;
ThreeStateInfoType vq_info_, gm_info_;
uart::OkButton ok_;

void PortChoice() {
  for (int i = 0; i < 4; ++i) {
    if (port_info_[i].Status == 0) {
      PortBase = kPorts[i];
      return;
    }
  }
}
void SetGm() { image_.Caps.Mode = MIDI_GM; }
void SetVq() { image_.Caps.Mode = MIDI_VQ; }
void Ok() { pc_.Callback(CM_CLOSE_REQ, nullptr); }

CapsType* GetDevCaps() { return &image_.Caps; }
ErrorType* GetError() { return std::exchange(pending_error_, nullptr); }

void ReadConfig(std::uint16_t first, const std::uint8_t*, std::uint16_t value) {
  if (first == CONFIG_FIRST) {
    PortBase = QtdrCheckSetting(&kPortSetting, value);
  } else {
    image_.Caps.Mode = static_cast<std::uint8_t>(QtdrCheckSetting(&kSynthSetting, value));
  }
}

std::uint8_t WriteConfig(std::uint16_t first, const std::uint8_t** key, std::uint16_t* value) {
  if (first == CONFIG_FIRST) {
    *key = kPortKey;
    *value = PortBase;
    return 1;
  }
  *key = kSynthKey;
  *value = image_.Caps.Mode;
  return 0;
}

std::uint8_t Open(MIDI_InProcType in_proc, std::uint16_t host_data) {
  queue_.SetPorts(Reg(kData), Reg(kLsr), kLsrThrEmpty, kLsrThrEmpty);
  queue_.Reset(uart::kFastPeriod);
  parser_.Reset(in_proc, host_data);
  {
    Cli off(pc_);
    pc_.Out(Reg(kLcr), 0x80);
    pc_.Out(Reg(kData), 3);  // 115,200 / 3 = 38,400 bit/s
    pc_.Out(Reg(kIer), 0);  // divisor latch high while DLAB is set
    pc_.Out(Reg(kLcr), 0x03);  // 8 data bits, no parity, 1 stop bit
    pc_.Out(Reg(kMcr), 0x01);
    pc_.In(Reg(kLsr));
    pc_.Out(Reg(kMcr), 0x0B);  // DTR, RTS, OUT2 (lets the interrupt through)
    pc_.In(Reg(kData));
    pc_.In(Reg(kLsr));
    pc_.Out(Reg(kIer), 0x01);  // received data available
  }
  queue_.Start(&Drain);
  irq_.Install(pc_, LineOf(PortBase), &InputHandler, nullptr, /*restore_slave=*/false);
  open_ = true;
  return 0;
}

void Close() {
  if (!open_) return;
  irq_.Remove(pc_);
  queue_.WaitEmpty();
  queue_.Stop();
  open_ = false;
}

void Put(std::uint8_t data) { queue_.Put(data); }

void InitResource() {
  const int m = pc_.MouseIrq();
  bool available[4] = {true, true, true, true};
  if (m == 3) {
    available[1] = available[3] = false;
    if (PortBase == 0x2F8 || PortBase == 0x2E8) PortBase = 0x3F8;
  } else if (m == 4) {
    available[0] = available[2] = false;
    if (PortBase == 0x3F8 || PortBase == 0x3E8) PortBase = 0x2F8;
  }
  if (pc_.SerialPortCount() <= 2) available[2] = available[3] = false;
  for (int i = 0; i < 4; ++i) {
    uart::SetAvailable(port_radios_[i], port_info_[i], available[i]);
    port_info_[i].Status = kPorts[i] == PortBase ? 0 : 1;
  }
  const bool gm = image_.Caps.Mode == MIDI_GM;
  gm_info_.Status = gm ? 0 : 1;
  vq_info_.Status = gm ? 1 : 0;
}

DriverImageType* MakeImage() {
  uart::FillImageHeader(image_);
  image_.MIDI_GetDevCaps = &GetDevCaps;
  image_.MIDI_GetError = &GetError;
  image_.MIDI_ReadConfig = &ReadConfig;
  image_.MIDI_WriteConfig = &WriteConfig;
  image_.MIDI_Open = &Open;
  image_.MIDI_Close = &Close;
  image_.MIDI_Put = &Put;
  image_.MIDI_InitResource = &InitResource;

  constexpr std::uint32_t kPortExclude[4] = {0x0E, 0x0D, 0x0B, 0x07};
  for (int i = 0; i < 4; ++i) {
    uart::MakeRadio(port_radios_[i], port_info_[i], 32, 30 + 15 * i, kPortExclude[i], kPortHelp[i], &PortChoice);
    if (i > 0) port_radios_[i - 1].NextGadget = &port_radios_[i];
  }
  uart::MakeRadio(vq_radio_, vq_info_, 125, 45, 0x20, 173, &SetVq);
  uart::MakeRadio(gm_radio_, gm_info_, 125, 30, 0x10, 172, &SetGm);
  ok_.Make(73, 145, &Ok);
  port_radios_[3].NextGadget = &vq_radio_;
  vq_radio_.NextGadget = &gm_radio_;
  gm_radio_.NextGadget = &ok_.gadget;

  CapsType& caps = image_.Caps;
  caps.Version = 0x0101;
  caps.NumCh = 16;
  caps.NumPoly = 29;
  caps.IO = 3;
  caps.Mode = static_cast<std::uint8_t>(kSynthSetting.Default);
  caps.Rights = "MIDI over a serial port at 38,400 bit/s; SEQDECK driver, freely redistributable.";
  caps.Name = "Serial (Orna-xx)";
  caps.Description = "MIDI GM/VQ In-Out Driver, for Veltrac Serial Synthesizers (Orna-xx).";
  caps.X = 197;
  caps.Y = 70;
  caps.W = 245;
  caps.H = 222;
  caps.Res_Title = &title_;
  caps.Res_GFXLayer = &layer_box_;
  caps.Res_Gadgets = &port_radios_[0];
  return &image_;
}

DriverImageType* image_record_ = MakeImage();

}  // namespace

QTDR_EXPORT DriverImageType* QTDR_GetImage(void) { return image_record_; }
