/*
 * Plays the event list from the timer interrupt, one call of Timer per tick. Music puts Timer in a
 * slot of the timer server with the period song::Calc; each call dispatches the events whose wait
 * has run out, moves the cursor and adds TOFS to CalcTime. Dispatching sends bytes to the MIDI
 * driver and updates the channel state and display hooks. Other code reaches the running sequencer
 * through MessagePort, which Timer empties when GetMessage is set. NoMusic and StopMusic remove
 * the slot and silence the channels. Decode_MIDI_In forwards incoming messages independently of
 * the song.
 */
#include "playback/vq_play.h"

#include "drivers/host/vq_drv.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "playback/channel_messages.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "shell/platform.h"
#include "song/channel_state.h"

namespace playback {

song::PVQBlock Evt = nullptr;
std::uint16_t EvtNum = 1;
// Ticks left until the event at the cursor is due; 0xFFFF stands for no further event.
std::uint16_t NodeLength = 0xFFFF;
std::int32_t SongPos = 0;
std::int32_t CalcTime = 0;
// The CalcTime at which Timer last refreshed the time display.
std::int32_t CUpdate = 0;
std::int32_t TOFS = 1000000 / kDefaultTicksPerSecond;
std::int16_t Orig_BPM = 120;
bool TempoDirty = false;
std::uint8_t MusicID = 0;
bool MusicRunning = false;
std::uint8_t UseChn = 0;
bool MaySend = false;
// One message of up to three bytes. Timer may read it at any interrupt, so the bytes must be
// complete before GetMessage is set, and must stay unchanged until Timer clears it.
std::array<std::uint8_t, 3> MessagePort{};
bool GetMessage = false;
bool Freeze = false;
namespace {
SequencerDisplayHooks display_hooks;
}  // namespace
// Readers get a const view; the hooks change only through SetSequencerDisplayHooks and
// ResetSequencerState.
const SequencerDisplayHooks& DisplayHooks = display_hooks;

void SetSequencerDisplayHooks(const SequencerDisplayHooks& hooks) { display_hooks = hooks; }

namespace {

void Put(std::uint8_t byte) { drivers::MIDI_Put(byte); }

// With FixedVol 16129 (127 times 127), velocity 127 and master volume 127 the result is 124.
std::int32_t VuLevel(std::uint8_t channel, std::uint8_t velocity) {
  return static_cast<std::int32_t>(
      (static_cast<std::int64_t>(song::FixedVol[channel]) * velocity * song::MasterVolume.Value) >> 21);
}

// With MidiOutFilter at 16 all channels but 9 show their keys. In the other cases the key is
// released whatever the velocity, and DispatchNote may press it again afterwards.
void KeyDisplay(std::uint8_t n, std::uint8_t key, std::uint8_t velocity) {
  if (MidiOutFilter == 16 && n != 9) {
    if (velocity > 0) {
      if (DisplayHooks.key_down) DisplayHooks.key_down(n, key);
    } else if (DisplayHooks.key_up) {
      DisplayHooks.key_up(n, key);
    }
  } else if (DisplayHooks.key_up) {
    DisplayHooks.key_up(n, key);
  }
}

void Readout(std::uint8_t channel, std::uint8_t what) {
  if (DisplayHooks.readout && !Freeze) DisplayHooks.readout(channel, what);
}

void DispatchNote(const song::VQEvent& e, std::uint8_t n) {
  const std::uint8_t key = e.Data[0];
  const std::uint8_t velocity = e.Data[1];
  // As soon as one channel is solo, only solo channels sound; otherwise those that are on.
  const bool played = song::SoloNum > 0 ? song::OMS[n] == song::OMS_SOLO : song::OMS[n] == song::OMS_ON;
  if (played) {
    KeyDisplay(n, key, velocity);
    if (DisplayHooks.put_vu && !Freeze) DisplayHooks.put_vu(n, VuLevel(n, velocity));
    Put(e.Status);
    Put(key);
    Put(velocity);
  }
  // Outside the test above, so the selected channel shows its keys even while it is muted. It must
  // follow KeyDisplay, which has just released the key.
  if (MidiOutFilter == n) {
    if (velocity > 0) {
      if (DisplayHooks.key_down) DisplayHooks.key_down(n, key);
    } else if (DisplayHooks.key_up) {
      DisplayHooks.key_up(n, key);
    }
  }
}

// Controllers the user may hold: taken from the song only while Allow is
// set and only when the value changes.
bool TakeHeld(song::CheckType& item, std::uint8_t value) {
  if (!item.Allow || item.Value == value) return false;
  item.Value = value;
  return true;
}

void DispatchController(const song::VQEvent& e, std::uint8_t n) {
  const std::uint8_t controller = e.Data[0];
  const std::uint8_t value = e.Data[1];
  // Controllers without a case of their own go out unchanged. The held ones clear this when the
  // user keeps the value or it has not changed.
  MaySend = true;
  switch (controller) {
    case 0:
      MaySend = song::ChannelIns[n].Allow;
      break;
    case 7:
      MaySend = TakeHeld(song::ChannelVol[n], value);
      if (MaySend) {
        song::FixedVol[n] = song::ChannelExp[n] * value;
        Readout(n, 7);
      }
      break;
    case 10:
      MaySend = TakeHeld(song::ChannelPan[n], value);
      if (MaySend) Readout(n, 10);
      break;
    case 91:
      MaySend = TakeHeld(song::ChannelRev[n], value);
      if (MaySend) Readout(n, 91);
      break;
    case 93:
      MaySend = TakeHeld(song::ChannelCho[n], value);
      if (MaySend) Readout(n, 93);
      break;
    case 11:
      song::ChannelExp[n] = value;
      song::FixedVol[n] = value * song::ChannelVol[n].Value;
      break;
    default:
      break;
  }
  if (MaySend) {
    Put(e.Status);
    Put(controller);
    Put(value);
  }
}

void DispatchTempo(const song::VQEvent& e) {
  // TOFS follows the song even when the user holds the tempo, so CalcTime keeps counting song
  // time, not elapsed time. Only the timer period depends on TempoAllow.
  SetSongTempo(e.Data[0] * 256 + e.Data[1]);
  if (song::TempoAllow) {
    song::Calc = song::Orig_Calc;
    song::BPM = Orig_BPM;
    Modify_Timer(MusicID, song::Calc);
    if (DisplayHooks.show_tempo) DisplayHooks.show_tempo();
  }
}

void Dispatch(const song::VQEvent& e) {
  const std::uint8_t n = e.Status & 0x0F;
  UseChn = n;
  switch (e.Status) {
    case song::VQ_EOT:
      MusicRunning = false;
      NodeLength = 0xFFFF;
      // Stop redraws the screen and removes the timer slot, so it is queued for the main loop
      // instead of being called inside the interrupt.
      gui::PutSys(&Stop, nullptr, 0);
      return;
    case song::VQ_TEMPO:
      DispatchTempo(e);
      return;
    default:
      break;
  }
  switch (e.Status & 0xF0) {
    case 0x90:
      DispatchNote(e, n);
      break;
    case 0xA0:
    case 0xE0:
      Put(e.Status);
      Put(e.Data[0]);
      Put(e.Data[1]);
      break;
    case 0xB0:
      DispatchController(e, n);
      break;
    case 0xC0:
      if (song::ChannelIns[n].Allow && song::ChannelIns[n].Value != e.Data[0]) {
        song::ChannelIns[n].Value = e.Data[0];
        Put(e.Status);
        Put(e.Data[0]);
        Readout(n, 0xC0);
      }
      break;
    case 0xD0:
      Put(e.Status);
      Put(e.Data[0]);
      break;
    default:
      break;  // VQ_DUMMY, set-up markers
  }
}

void Advance() {
  if (++EvtNum > song::MaxBlockEvents) {
    EvtNum = 1;
    Evt = Evt ? Evt->Next : nullptr;
  }
  // The Time of an event is its distance in ticks from the event before it. A Time of 0 lets
  // Timer's loop dispatch it within the same tick.
  NodeLength = Evt ? Evt->Event[EvtNum].Time : 0xFFFF;
  ++SongPos;
}

void DeliverMailbox() {
  // A new period from the tempo slider. TempoAllow is the slider's to set:
  // a double click hands the tempo back to the song through this same
  // message, and clearing it here would take it away again.
  if (MessagePort[0] == 0xFF) {
    Modify_Timer(MusicID, static_cast<std::uint32_t>(MessagePort[1] * 256 + MessagePort[2]));
    GetMessage = false;
    return;
  }
  if ((MessagePort[0] & 0xF0) == 0xB0) {
    const std::uint8_t n = MessagePort[0] & 0x0F;
    UseChn = n;
    // Volume and expression set from outside are recorded without an Allow test, and FixedVol is
    // recomputed so that the level meters match what is sent.
    if (MessagePort[1] == 7) {
      song::ChannelVol[n].Value = MessagePort[2];
      song::FixedVol[n] = song::ChannelExp[n] * MessagePort[2];
    } else if (MessagePort[1] == 11) {
      song::ChannelExp[n] = MessagePort[2];
      song::FixedVol[n] = MessagePort[2] * song::ChannelVol[n].Value;
    }
  }
  Put(MessagePort[0]);
  Put(MessagePort[1]);
  // A program change has one data byte; a third byte would be taken as the start of another
  // message.
  if ((MessagePort[0] & 0xF0) != 0xC0) Put(MessagePort[2]);
  GetMessage = false;
}

}  // namespace

// Sets the song's own tempo; callers copy it to song::Calc and song::BPM if TempoAllow is set. At
// 192 ticks per second TOFS is 5208, Orig_BPM is 120 and Orig_Calc, rounded to nearest, is 6214.
// Zero or less is ignored, which also prevents a division by zero.
void SetSongTempo(std::int32_t ticks_per_second) {
  if (ticks_per_second <= 0) return;
  TOFS = 1000000 / ticks_per_second;
  Orig_BPM = static_cast<std::int16_t>(ticks_per_second * 60 / 96);
  song::Orig_Calc = static_cast<decltype(song::Orig_Calc)>((1193180 + ticks_per_second / 2) / ticks_per_second);
}

void ResetTempo() {
  SetSongTempo(kDefaultTicksPerSecond);
  if (song::TempoAllow) {
    song::Calc = song::Orig_Calc;
    song::BPM = Orig_BPM;
  }
}

void Timer() {
  if (MusicRunning) {
    // Refreshes the display after more than a second of song time, not on each tick.
    if (CalcTime - CUpdate > 1000000) {
      if (DisplayHooks.print_time) DisplayHooks.print_time();
      CUpdate = CalcTime;
    }
    // An event with Time 2 is dispatched two ticks after its predecessor: the first tick ends with
    // 1 left, the next with 0, and the one after that enters this loop.
    while (NodeLength == 0 && Evt) {
      Dispatch(Evt->Event[EvtNum]);
      // Advancing past the end event would replace the 0xFFFF that Dispatch put in NodeLength.
      if (!MusicRunning) break;
      Advance();
    }
    if (MusicRunning) CalcTime += TOFS;
    // Runs after the tick's events, so the message cannot split one of theirs.
    if (GetMessage) DeliverMailbox();
  }
  --NodeLength;
}

void Music() {
  // Drops a message left over from before. Both flags are set before Add_Timer, because the
  // interrupt may call Timer as soon as the slot exists.
  GetMessage = false;
  MusicRunning = true;
  // The id is 0 when all slots are taken; Modify_Timer and Remove_Timer ignore that value.
  MusicID = Add_Timer(&Timer, song::Calc);
}

void NoMusic() {
  // Removing the slot first keeps Timer from starting new notes after the channels have been
  // silenced. Unlike StopMusic, this leaves the controllers alone, so a paused song can go on.
  Remove_Timer(MusicID);
  MusicRunning = false;
  for (std::uint8_t n = 0; n < 16; ++n) SendMidiMessage(static_cast<std::uint8_t>(0xB0 | n), 0x78, 0x00);
}

void StopMusic() {
  Remove_Timer(MusicID);
  MusicRunning = false;
  pc::InterruptsOff off(shell::Pc().cpu());
  for (std::uint8_t n = 0; n < 16; ++n) {
    // One status byte serves three controller pairs by running status: 0x78 silences the channel,
    // 0x79 resets its controllers and 0x0B sets expression to 127. Interrupts are off because a
    // status byte sent in between would redirect the remaining pairs.
    for (std::uint8_t b : {static_cast<std::uint8_t>(0xB0 | n), std::uint8_t{0x78}, std::uint8_t{0x00},
                           std::uint8_t{0x79}, std::uint8_t{0x00}, std::uint8_t{0x0B}, std::uint8_t{0x7F}}) {
      Put(b);
    }
    song::ChannelExp[n] = 127;
  }
}

void Decode_MIDI_In(std::uint16_t status_in, std::uint16_t data1_in, std::uint16_t data2_in) {
  auto status = static_cast<std::uint8_t>(status_in);
  const auto data1 = static_cast<std::uint8_t>(data1_in);
  auto data2 = static_cast<std::uint8_t>(data2_in);
  if (status >= 0xF0) return;  // system messages are not forwarded
  // A MidiInFilter of 16 keeps the sender's channel; other values replace it.
  if (MidiInFilter != 16) status = static_cast<std::uint8_t>((status & 0xF0) | MidiInFilter);
  const std::uint8_t n = status & 0x0F;
  // A note off becomes a note on with velocity 0, which means the same in MIDI and leaves one case
  // to handle below.
  if ((status & 0xF0) == 0x80) {
    status = static_cast<std::uint8_t>(0x90 | n);
    data2 = 0;
  }
  switch (status & 0xF0) {
    case 0x90: {
      Put(status);
      Put(data1);
      Put(data2);
      if (data2 > 0 && DisplayHooks.put_vu && !Freeze) {
        // The divisor is 127 cubed, so four factors of 127 give exactly 127.
        DisplayHooks.put_vu(
            n, static_cast<std::int32_t>(static_cast<std::int64_t>(song::FixedVol[n]) * data2 *
                                         song::MasterVolume.Value / 2048383));
      }
      // The display has 60 keys. On channel 9, key 36 gives 12, the first key of octave 1.
      // Elsewhere a key below Transpose wraps to a large number, for example 30 minus 36 to 250,
      // and fails the range test.
      const int k = n == 9 ? data1 - 24 : static_cast<std::uint8_t>(data1 - Transpose);
      if (k >= 0 && k <= 59 && DisplayHooks.external_key) {
        DisplayHooks.external_key(static_cast<std::uint8_t>(k % 12), static_cast<std::uint8_t>(k / 12), data2 > 0);
      }
      gui::C_AutoShuffleTime = 0;  // playing on the keyboard is activity
      break;
    }
    case 0xB0:
    case 0xE0:
      Put(status);
      Put(data1);
      Put(data2);
      break;
    case 0xC0:
      Put(status);
      Put(data1);
      break;
    default:
      break;  // pressure is not forwarded
  }
}


// Forgets MusicID without removing its slot, so call StopMusic or NoMusic before this if Timer is
// installed.
void ResetSequencerState() {
  Evt = nullptr;
  EvtNum = 1;
  NodeLength = 0xFFFF;
  SongPos = 0;
  CalcTime = 0;
  CUpdate = 0;
  TOFS = 1000000 / kDefaultTicksPerSecond;
  Orig_BPM = 120;
  TempoDirty = false;
  MusicID = 0;
  MusicRunning = false;
  UseChn = 0;
  MaySend = false;
  MessagePort = {};
  GetMessage = false;
  Freeze = false;
  display_hooks = SequencerDisplayHooks{};
}

}  // namespace playback
