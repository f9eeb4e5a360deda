// The mixer's callbacks: per channel the pan, chorus and reverb knobs, the
// volume fader (with the Shift-grouped drag) and the on/off/solo button, and
// the master volume fader. Channel c is 0-based.
#pragma once

#include <array>
#include <cstdint>

#include "gui/msg_queue.h"

namespace app {

// Channel volumes when a grouped volume drag started.
extern std::array<std::uint8_t, 16> VolSnapshot;

constexpr int kKnobTop = 14;
constexpr int kFaderTop = 80;

// Knob position 0..14 to its value and back; the way back rounds so that
// every position reads as itself: (v x 14 + 63) div 127.
std::uint8_t KnobValue(int position);
std::uint8_t PanValue(int position);
int KnobPosition(int value);
int PanPosition(int value);
// Fader position 0..80 to its value and back: (v x 80 + 126) div 127.
std::uint8_t FaderValue(int position);
int FaderPosition(int value);

void AdjustPan(int c);
void AdjustCho(int c);
void AdjustRev(int c);
void ChangeVol(int c);
void ChangeVolCHma();
void OnOff(int c);

// The eleven bytes of the master volume message for v.
std::array<std::uint8_t, 11> MasterVolumeMessage(std::uint8_t v);

// Per-channel callbacks (AdjustPanCh1 .. AdjustPanCh16 and so on).
extern const std::array<gui::SysType, 16> AdjustPanCh, AdjustChoCh, AdjustRevCh, ChangeVolCH, OnOffCh;

// The channel button's faces for its mode, and the knobs and faders at the
// channel state's values: set, and set and drawn.
void ShowChannelButton(int c);
void SetMixerGadgets();
void ShowMixer();

void ResetMixerState();

}  // namespace app
