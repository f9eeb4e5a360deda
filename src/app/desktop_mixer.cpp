/*
 * Turns mixer gadget movements into channel state and MIDI messages, and turns channel state back
 * into gadget positions. A handler reads its gadget's position, scales it to a MIDI value, stores
 * it in the song state and sends it. A volume drag with Shift also moves the other fifteen faders
 * in proportion, working from a snapshot taken at its first step. In the other direction
 * SetMixerGadgets fills in the positions and ShowMixer draws them. Channels are numbered 0 to 15
 * throughout.
 */
#include "app/desktop_mixer.h"

#include <algorithm>
#include <utility>

#include "app/main_desktop.h"
#include "gui/gadget_calls.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_fader.h"
#include "gui/gadget_input.h"
#include "gui/gfx.h"
#include "gui/keyboard.h"
#include "playback/channel_messages.h"
#include "song/channel_state.h"
#include "song/song.h"

namespace app {

// Channel volumes at the start of a group drag; meaningful only while group_channel is not -1.
std::array<std::uint8_t, 16> VolSnapshot{};

namespace {

// The channel whose drag leads the group, -1 for none. VolFirstTime alone
// cannot tell: it is false before the first press, with no snapshot taken.
int group_channel = -1;

constexpr std::uint8_t kCtrlVolume = 7;
constexpr std::uint8_t kCtrlPan = 10;
constexpr std::uint8_t kCtrlReverb = 91;
constexpr std::uint8_t kCtrlChorus = 93;
constexpr std::uint8_t kCtrlAllSoundOff = 120;
constexpr std::uint8_t kPanCentre = 64;

// The channel button's faces by mode (off, on, solo): byte columns of the
// On_Off bitmap, normal and pressed.
struct ButtonFaces {
  std::uint8_t normal;
  std::uint8_t pressed;
};
constexpr std::array<ButtonFaces, 3> kModeFaces{{{6, 3}, {12, 9}, {0, 15}}};

// Control change status byte for channel c, which must be 0 to 15: c = 9 gives 0xB9, and 16 would
// run into the next kind of message.
std::uint8_t Status(int c) { return static_cast<std::uint8_t>(0xB0 + c); }

void SetKnob(song::CheckType& item, std::uint8_t controller, int c, std::uint8_t v) {
  item = song::CheckType{false, v};
  playback::SendMessage(Status(c), controller, v);
}

void AllSoundOff(int c) {
  if (DeskTopDisplays().ClearKlavCh) DeskTopDisplays().ClearKlavCh(c);
  playback::SendMessage(Status(c), kCtrlAllSoundOff, 0);
}

void SetVolume(int c, std::uint8_t v) {
  song::ChannelVol[c] = song::CheckType{false, v};
  // FixedVol holds expression times volume and has to follow every volume change: expression 127
  // at volume 100 gives 12700.
  song::FixedVol[c] = static_cast<std::int32_t>(song::ChannelExp[c]) * v;
  playback::SendMessage(Status(c), kCtrlVolume, v);
}

// The other channels keep their proportion to the dragged one, as they
// stood when the drag began.
void DragGroup(int c, std::uint8_t v) {
  // A ratio in 1/65536 steps. Dragging from 100 to 50 gives 32768, so a channel that stood at 80
  // goes to 40. VolSnapshot[c] must not be zero, which ChangeVol ensures. The largest product,
  // with a snapshot of 1 and both other values 127, still fits 32 bits.
  const std::uint32_t factor = static_cast<std::uint32_t>(v) * 65536 / VolSnapshot[c];
  for (int i = 0; i < 16; ++i) {
    if (i == c) continue;
    // Worked from the snapshot, not the current volume, so rounding does not build up and a
    // channel held at 127 or 0 regains its proportion when the drag turns back.
    const auto n = static_cast<std::uint8_t>(std::min<std::uint32_t>(VolSnapshot[i] * factor / 65536, 127));
    if (n == song::ChannelVol[i].Value) continue;
    SetVolume(i, n);
    gui::PrintVolBut(VolGadgetCh[i].X, VolGadgetCh[i].Y, FaderPosition(n), &VolGadgetCh[i], &VolInfoCh[i]);
  }
}

// Gadget actions take no argument, so each channel needs a function of its own. Family makes the
// sixteen in channel order: AdjustPanCh[3] calls AdjustPan(3).
template <void (*Adjust)(int), int C>
void PerChannel() {
  Adjust(C);
}

template <void (*Adjust)(int), std::size_t... C>
constexpr std::array<gui::SysType, 16> Family(std::index_sequence<C...>) {
  return {&PerChannel<Adjust, C>...};
}

}  // namespace

std::uint8_t KnobValue(int position) { return static_cast<std::uint8_t>(position * 127 / kKnobTop); }
// The centre is a position of its own outside the scale, so it maps to exactly 64 and PanPosition
// maps 64 back to it.
std::uint8_t PanValue(int position) { return position == gui::SCREW_CENTER ? kPanCentre : KnobValue(position); }
int KnobPosition(int value) { return std::clamp((value * kKnobTop + 63) / 127, 0, kKnobTop); }
int PanPosition(int value) { return value == kPanCentre ? gui::SCREW_CENTER : KnobPosition(value); }
std::uint8_t FaderValue(int position) { return static_cast<std::uint8_t>(position * 127 / kFaderTop); }
// Rounds up because FaderValue rounds down. While kFaderTop is at most 127, a position turned into
// a value and back returns unchanged, so redrawing does not shift the fader.
int FaderPosition(int value) { return std::clamp((value * kFaderTop + 126) / 127, 0, kFaderTop); }

void AdjustPan(int c) { SetKnob(song::ChannelPan[c], kCtrlPan, c, PanValue(PanInfo[c].ScrewPos)); }
void AdjustCho(int c) { SetKnob(song::ChannelCho[c], kCtrlChorus, c, KnobValue(ChoInfo[c].ScrewPos)); }
void AdjustRev(int c) { SetKnob(song::ChannelRev[c], kCtrlReverb, c, KnobValue(RevInfo[c].ScrewPos)); }

void ChangeVol(int c) {
  // Read before SetVolume overwrites it; the group drag needs the volume from before this step.
  const std::uint8_t before = song::ChannelVol[c].Value;
  const std::uint8_t v = FaderValue(VolInfoCh[c].KnopPos);
  SetVolume(c, v);
  // A channel at zero cannot lead a group, as there is no proportion to zero. The start condition
  // is checked once: letting go of Shift later does not end the group.
  if (gui::ShiftPressed() && gui::VolFirstTime && before > 0) {
    for (int i = 0; i < 16; ++i) {
      VolSnapshot[i] = song::ChannelVol[i].Value;
      song::ChannelVol[i].Allow = false;
    }
    // The loop has just stored the new volume for c. Left so, the ratio would begin at 1 and the
    // first step of the drag would be lost to the other channels.
    VolSnapshot[c] = before;
    gui::VolFirstTime = false;
    group_channel = c;
  }
  if (gui::VolFirstTime || group_channel != c) return;
  DragGroup(c, v);
}

std::array<std::uint8_t, 11> MasterVolumeMessage(std::uint8_t v) {
  // The checksum covers the three address bytes and the value, not the header: v = 127 passes in
  // 64 + 0 + 4 + 127 = 195.
  return {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, v, playback::DataSetChecksum(0x40 + 0x00 + 0x04 + v), 0xF7};
}

void ChangeVolCHma() {
  song::MasterVolume.Allow = false;
  // Stored before the send, which is given no value of its own.
  song::MasterVolume.Value = FaderValue(VolInfoMa.KnopPos);
  // Put as one run with interrupts disabled: no sequencer byte between.
  playback::SendMasterVolume();
}

// Each press steps the channel from on to mute to solo and back to on. SoloNum counts the solo
// channels and must change with every step into or out of solo.
void OnOff(int c) {
  switch (song::OMS[c]) {
    case song::OMS_ON:
      song::OMS[c] = song::OMS_MUTE;
      AllSoundOff(c);
      break;
    case song::OMS_MUTE:
      song::OMS[c] = song::OMS_SOLO;
      ++song::SoloNum;
      // Silences what is sounding on the channels that are not solo; their own modes stay as they
      // were for when the solo ends.
      for (int i = 0; i < 16; ++i) {
        if (i != c && song::OMS[i] != song::OMS_SOLO) AllSoundOff(i);
      }
      break;
    default:
      if (song::SoloNum > 0) --song::SoloNum;
      song::OMS[c] = song::OMS_ON;
      // Other solos may remain. With channels 3 and 5 solo, releasing 5 lowers SoloNum to 1, and
      // 5, now merely on, has to fall silent.
      if (song::SoloNum > 0) AllSoundOff(c);
      break;
  }
  ShowChannelButton(c);
}

const std::array<gui::SysType, 16> AdjustPanCh = Family<&AdjustPan>(std::make_index_sequence<16>{});
const std::array<gui::SysType, 16> AdjustChoCh = Family<&AdjustCho>(std::make_index_sequence<16>{});
const std::array<gui::SysType, 16> AdjustRevCh = Family<&AdjustRev>(std::make_index_sequence<16>{});
const std::array<gui::SysType, 16> ChangeVolCH = Family<&ChangeVol>(std::make_index_sequence<16>{});
const std::array<gui::SysType, 16> OnOffCh = Family<&OnOff>(std::make_index_sequence<16>{});

void SetChannelButtonFaces(int c) {
  // Modes above 2 get the solo faces instead of reading past the table, in line with OnOff, whose
  // default branch takes them as solo.
  const ButtonFaces f = kModeFaces[std::min<std::uint8_t>(song::OMS[c], 2)];
  SelGadCh[c].GadgetRender = RenderType{gui::GFX_On_Off, f.normal, 0, 18};
  SelGadCh[c].SelectRender = RenderType{gui::GFX_On_Off, f.pressed, 0, 18};
}

void ShowChannelButton(int c) {
  SetChannelButtonFaces(c);
  gui::PrintGadget(0, 0, &SelGadCh[c], nullptr);
}

// Changes gadget data only: it neither draws nor sends MIDI, so it can run while the mixer is not
// on screen.
void SetMixerGadgets() {
  for (int c = 0; c < 16; ++c) {
    PanInfo[c].ScrewPos = static_cast<std::int8_t>(PanPosition(song::ChannelPan[c].Value));
    ChoInfo[c].ScrewPos = static_cast<std::int8_t>(KnobPosition(song::ChannelCho[c].Value));
    RevInfo[c].ScrewPos = static_cast<std::int8_t>(KnobPosition(song::ChannelRev[c].Value));
    VolInfoCh[c].KnopPos = static_cast<std::uint16_t>(FaderPosition(song::ChannelVol[c].Value));
    SetChannelButtonFaces(c);
  }
  VolInfoMa.KnopPos = static_cast<std::uint16_t>(FaderPosition(song::MasterVolume.Value));
}

void ShowMixer() {
  SetMixerGadgets();
  for (int c = 0; c < 16; ++c) {
    for (GadgetType* g : {&PanGad[c], &ChoGad[c], &RevGad[c], &VolGadgetCh[c], &SelGadCh[c]}) {
      gui::PrintGadget(0, 0, g, nullptr);
    }
  }
  gui::PrintGadget(0, 0, &VolGadgetChma, nullptr);
}

void ResetMixerState() {
  VolSnapshot.fill(0);
  group_channel = -1;
  for (int c = 0; c < 16; ++c) {
    // Gives the buttons their "on" faces without reading or changing song::OMS, and without
    // drawing.
    const ButtonFaces f = kModeFaces[song::OMS_ON];
    SelGadCh[c].GadgetRender = RenderType{gui::GFX_On_Off, f.normal, 0, 18};
    SelGadCh[c].SelectRender = RenderType{gui::GFX_On_Off, f.pressed, 0, 18};
  }
}

}  // namespace app
