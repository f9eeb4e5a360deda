// The mixer readouts: the desktop's knobs, faders, channel buttons and
// instrument names following the channel state when the song (or a load)
// changes it, and the song's title line.
//
// They draw only while no requester is open (the chord window lies over the
// knobs and faders too); what they skip is made up when the last requester
// closes (RefreshReadouts). A knob the user holds is never moved under the
// pointer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace playback {

// The desktop's gadgets and names the readouts show; the application
// installs them. Null entries are skipped.
struct ReadoutGadgetsType {
  std::array<GadgetType*, 16> Vol{};
  std::array<GadgetType*, 16> Pan{};
  std::array<GadgetType*, 16> Cho{};
  std::array<GadgetType*, 16> Rev{};
  std::array<GadgetType*, 16> Sel{};
  GadgetType* MasterVol = nullptr;
  GadgetType* KeyProp = nullptr;
  // PrintTune: the key-shift number on the transpose slider's knob.
  void (*print_tune)() = nullptr;
  // The instrument names (entries 0..128) and drum-set names (0..6).
  std::string (*instrument_name)(std::uint8_t entry) = nullptr;
  std::string (*drum_set_name)(std::uint8_t entry) = nullptr;
  // The name of the song configuration in use.
  std::string (*configuration_name)() = nullptr;
};
void SetReadoutGadgets(const ReadoutGadgetsType& gadgets);
const ReadoutGadgetsType& ReadoutGadgets();

// Exact round trips between values and positions: a position reads back as
// itself, so touching a control does not change it.
int KnobPositionOf(int value);  // 0..14
int PanPositionOf(int value);   // 64 -> 7
int FaderPositionOf(int value); // 0..80

// Controllers a channel refresh names; kReadInstrument for the program.
constexpr std::uint8_t kReadVolume = 7;
constexpr std::uint8_t kReadPan = 10;
constexpr std::uint8_t kReadReverb = 91;
constexpr std::uint8_t kReadChorus = 93;
constexpr std::uint8_t kReadInstrument = 0xC0;

// Interrupt side (the sequencer's readout hook): queues the refresh.
void PutReadout(std::uint8_t channel, std::uint8_t what);
// The queued refresh (msg->ID = channel, msg->X = what).
void ChannelReadout(gui::MsgPtrType msg);

// Which entry of the drum-set names a rhythm channel's program shows.
std::uint8_t DrumSetShown(std::uint8_t program);
// Instrument entry 128 and drum entry 6 ("none") are drawn in this colour.
constexpr std::uint8_t kNoneColour = 2;

void Show_Chn_Instr(int channel);
void ShowInstruments();
void ShowPanPot();
void ShowChorus();
void ShowReverb();
void ShowVolumes();
void ShowChStatus();
void ShowMasterVol();
void ShowTranspose();
void PrintSongName();

// Every readout at the channel state's values (after the last requester
// closed).
void RefreshReadouts();

void ResetReadoutsState();

}  // namespace playback
