/*
 * Turns the Pot values of three desktop sliders into song position, tempo and transposition, and
 * draws those values back as knob positions with a readout. A callback reads its Pot, stores the
 * result in song or playback state, redraws the readout and informs the player. The time slider,
 * and the transpose slider in GM mode, share DoneFirstTime and WasPlaying: the first call of a
 * drag stops playback, and the call that finds the knob released resumes it. While Freeze is set,
 * time drawing waits for one queued retry.
 */
#include "app/desktop_sliders.h"

#include <algorithm>
#include <string>

#include "app/main_desktop.h"
#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_slider.h"
#include "gui/gfx.h"
#include "gui/msg_queue.h"
#include "playback/channel_messages.h"
#include "playback/live_displays.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "song/channel_state.h"
#include "song/song.h"

namespace app {

bool DoneFirstTime = true;
bool WasPlaying = false;
std::int16_t Orig_Tune = 0;

namespace {

constexpr std::uint32_t kFullPot = 65535;
constexpr std::int32_t kMinBPM = 30;
constexpr std::int32_t kBPMRange = 210;
constexpr std::uint32_t kPitClock = 1193180;
constexpr std::uint8_t kKnobFace = 4;
constexpr std::uint8_t kKnobText = 5;
constexpr std::uint8_t kKnobFont = 4;
constexpr int kReadoutWide = 30;
constexpr int kReadoutHigh = 6;
constexpr int kHeldShift = 2;
// A postponed time display tries again after this many ticks.
constexpr std::int32_t kRetryTicks = 8;

bool time_pending = false;
bool time_pending_np = false;

// The readout box on a slider's knob.
struct KnobBox {
  int x;
  int y;
};
KnobBox ReadoutBox(const GadgetType& slider) {
  const auto& p = *static_cast<const gui::PropInfoType*>(slider.GadgetInfo);
  return {slider.X + p.KnopPos + 5, slider.Y + 3};
}

void WriteCentred(const GadgetType& slider, const std::string& text) {
  const KnobBox box = ReadoutBox(slider);
  gui::DrawFillBox(box.x, box.y, kReadoutWide, kReadoutHigh, kKnobFace);
  const auto& p = *static_cast<const gui::PropInfoType*>(slider.GadgetInfo);
  const int centre = slider.X + p.KnopPos + 21;
  gui::WriteString(centre - gui::StringLen(text, kKnobFont) / 2, box.y, kReadoutWide, kKnobText, text, kKnobFont);
}

bool KnobHeld(const GadgetType& slider) { return (slider.Flags & GAD_SELECT) != 0; }

bool Running() { return playback::PLAYING && !playback::PAUSED; }

// WasPlaying is read before Stop, which ends the state it records. A paused song is stopped too,
// but ResumeAfterDrag does not start it again.
void StopForDrag() {
  DoneFirstTime = false;
  WasPlaying = Running();
  if (playback::PLAYING || playback::FFrw || playback::Rew) playback::Stop();
}

void ResumeAfterDrag() {
  DoneFirstTime = true;
  if (WasPlaying) playback::Play();
}

std::int32_t SongLength() { return song::Song ? song::Song->Time[1] : 0; }

// Without a loaded song Calc stays as it is. A running player gets the period as high byte, then
// low byte: 6214 goes out as 0x18, 0x46. When stopped or paused, only Calc is stored.
void SendCalc(std::uint32_t calc) {
  if (!playback::SongLoaded) return;
  song::Calc = calc;
  if (Running()) {
    playback::SendMessage(0xFF, static_cast<std::uint8_t>(song::Calc >> 8),
                          static_cast<std::uint8_t>(song::Calc & 0xFF));
  }
}

// A Tune of -24..24 becomes a Transpose of 48..0, so no transposition is 24.
void SetTranspose() {
  playback::Transpose = static_cast<std::int8_t>(24 - song::Tune);
  playback::ClearKlaver();
}

// The display at position t, as PrintTimeProp and PrintTimePropNP draw it.
void ShowTimeAt(std::int32_t t) {
  const std::int32_t unit = SongLength() / 65536;
  auto& p = TimePropInfo;
  // A song shorter than 65536 has unit 0, and for t from 0 up this test takes it before the
  // division. Otherwise a song of 180 units at position 90 x 65536 gives 5898240 / 180 = 32768,
  // half way.
  if (t / 65536 >= unit) {
    p.Pot = static_cast<std::uint16_t>(kFullPot);
  } else {
    p.Pot = static_cast<std::uint16_t>(std::min<std::int64_t>((t & ~0xFFFF) / unit, kFullPot));
  }
  gui::FastModifyProp(TimePropGad.X, TimePropGad.Y, &TimePropGad);
  PrintTime(t);
}

void RetryTime(gui::MsgPtrType) {
  if (playback::Freeze) {
    gui::PutGFXMsg(kRetryTicks, RetryTime, gui::GFX_DISPLAY);
    return;
  }
  const bool np = time_pending_np;
  // Cleared before drawing: should the draw meet Freeze again, Postpone must find time_pending
  // false or it would queue nothing.
  time_pending = time_pending_np = false;
  if (np) {
    PrintTimePropNP();
  } else {
    PrintTimeProp();
  }
}

// One retry at a time; ToTime moves on while the drawing waits.
void Postpone(bool np) {
  // Set even when a retry is already queued, so the latest request decides which position is
  // drawn.
  time_pending_np = np;
  if (time_pending) return;
  time_pending = true;
  gui::PutGFXMsg(kRetryTicks, RetryTime, gui::GFX_DISPLAY);
}

}  // namespace

// Rounding up makes good the rounding down in BPMOfPot. For 120 BPM, (90 x 65535 + 209) / 210 is
// 28087, which reads back as 120; 28086 would read as 119.
std::uint16_t TempoPot(std::int32_t bpm) {
  const std::int32_t b = std::clamp(bpm - kMinBPM, 0, kBPMRange);
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(b) * kFullPot + kBPMRange - 1) / kBPMRange);
}

std::int16_t BPMOfPot(std::uint16_t pot) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(pot) * kBPMRange / kFullPot + kMinBPM);
}

// 120 BPM is 192 ticks a second, a period of 1193180 / 192 = 6214. A BPM too low for one tick a
// second gives 0 instead of a division by zero.
std::uint32_t CalcOfBPM(std::int32_t bpm) {
  const std::int32_t ticks = bpm * kSongDivision / 60;
  return ticks > 0 ? kPitClock / static_cast<std::uint32_t>(ticks) : 0;
}

// Splits the Pot range into 49 equal bands, so the highest Pot, 65535, gives 48 - 24 = 24 and not
// 25.
std::int16_t TuneOfPot(std::uint16_t pot) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(pot) * 49 / 65536 - 24);
}

void PrintTime(std::int32_t t) {
  const KnobBox box = ReadoutBox(TimePropGad);
  gui::DrawFillBox(box.x, box.y, kReadoutWide, kReadoutHigh, kKnobFace);
  const int shift = KnobHeld(TimePropGad) ? kHeldShift : 0;
  const std::string text = playback::SongLoaded ? playback::ConvertTime(t) : "__:__";
  gui::WriteString(box.x + shift, box.y + shift, kReadoutWide, kKnobText, text, kKnobFont);
  playback::ToTime = t;
}

// A knob the user holds is left where the hand put it.
void PrintTimeProp() {
  if (!playback::SongLoaded || KnobHeld(TimePropGad)) return;
  if (playback::Freeze) {
    playback::ToTime = playback::CalcTime;
    Postpone(false);
    return;
  }
  ShowTimeAt(playback::CalcTime);
}

void PrintTimePropNP() {
  if (!playback::SongLoaded || KnobHeld(TimePropGad)) return;
  if (playback::Freeze) {
    Postpone(true);
    return;
  }
  ShowTimeAt(playback::ToTime);
}

void UpdateTimeProp() {
  const std::int32_t t = static_cast<std::int32_t>(TimePropInfo.Pot) * (SongLength() / 65536);
  // Stop comes before PrintTime, so that ToTime holds t when Play follows, whatever Stop leaves
  // there.
  if (DoneFirstTime) {
    StopForDrag();
    PrintTime(t);
    // A click whose release came before its job ran is a whole drag.
    if (!KnobHeld(TimePropGad)) ResumeAfterDrag();
    return;
  }
  PrintTime(t);
  if (!KnobHeld(TimePropGad)) ResumeAfterDrag();
}

void PrintTempo() { WriteCentred(TempoPropGad, std::to_string(song::BPM)); }

void ShowTempo() {
  TempoPropInfo.Pot = TempoPot(song::BPM);
  if (DeskTopCovered()) return;
  gui::PrintGadget(0, 0, &TempoPropGad, nullptr);
  PrintTempo();
}

void UpdateTempo() {
  if (gui::LastSysData == gui::DAT_DOUBLE) {
    song::BPM = playback::Orig_BPM;
    ShowTempo();
    song::TempoAllow = true;
    // The song's own period, not one recomputed from the rounded BPM.
    SendCalc(song::Orig_Calc);
    return;
  }
  song::TempoAllow = false;
  song::BPM = BPMOfPot(TempoPropInfo.Pot);
  PrintTempo();
  SendCalc(CalcOfBPM(song::BPM));
}

std::uint16_t TunePot(std::int32_t tune) {
  const std::int32_t t = std::clamp(tune, -24, 24) + 24;
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(t) * 65536 + 32768) / 49);
}

void ShowTune() {
  if (DeskTopDisplays().ShowTranspose) {
    DeskTopDisplays().ShowTranspose();
    return;
  }
  KeyPropInfo.Pot = TunePot(song::Tune);
  if (DeskTopCovered()) return;
  gui::PrintGadget(0, 0, &KeyPropGad, nullptr);
  PrintTune();
}

void PrintTune() {
  const std::int16_t t = song::Tune;
  WriteCentred(KeyPropGad, t > 0 ? "+" + std::to_string(t) : std::to_string(t));
}

void UpdateTune() {
  if (gui::LastSysData == gui::DAT_DOUBLE) {
    song::Tune = Orig_Tune;
    {
      // Freeze may be set already, so its earlier value is put back instead of false.
      const bool was = playback::Freeze;
      playback::Freeze = true;
      SetTranspose();
      playback::Freeze = was;
    }
    playback::SendTune();
    ShowTune();
    return;
  }
  song::Tune = TuneOfPot(KeyPropInfo.Pot);
  PrintTune();
  // In GM mode a drag changes only Tune and its readout: the first held call stops playback,
  // further ones return, and the release sends the tune, sets Transpose and resumes. Other modes
  // send the tune on each call but change Transpose only once the knob is free.
  const bool held = KnobHeld(KeyPropGad);
  const bool dragging = held || !DoneFirstTime;
  if (playback::ModuleMode() == song::MIDI_GM && dragging) {
    if (DoneFirstTime) {
      StopForDrag();
      if (held) return;
    } else if (held) {
      return;
    }
    playback::SendTune();
    SetTranspose();
    ResumeAfterDrag();
    return;
  }
  if (!held) {
    const bool was = playback::Freeze;
    playback::Freeze = true;
    SetTranspose();
    playback::Freeze = was;
  }
  playback::SendTune();
}

void QueuePrintTimeProp() {
  gui::PutGFXMsg(
      0, [](gui::MsgPtrType) { PrintTimeProp(); }, gui::GFX_DISPLAY);
}

void QueueShowTempo() {
  gui::PutGFXMsg(
      0, [](gui::MsgPtrType) { ShowTempo(); }, gui::GFX_DISPLAY);
}

void ResetSliderState() {
  DoneFirstTime = true;
  WasPlaying = false;
  Orig_Tune = 0;
  time_pending = time_pending_np = false;
}

}  // namespace app
