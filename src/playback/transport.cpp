/*
 * Loads songs, seeks in them and switches the sequencer between playing, paused, stopped and
 * winding. ReadSong frees the old song and loads the new one. Play hands ToTime to GoToTime, which
 * walks the event list from its start, keeps the latest state per channel in MidiList, sends that
 * state and only then lets Music install the timer routine. The cursor (Evt, EvtNum, NodeLength)
 * and CalcTime are shared with that routine, so a chase must run while it is not installed. Stop
 * copies the time reached into ToTime; winding moves ToTime alone, one queued message at a time.
 */
#include "playback/transport.h"

#include <cstdio>

#include "drivers/host/vq_drv.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "pc/machine.h"
#include "playback/channel_messages.h"
#include "playback/shuffle.h"
#include "playback/tm_server.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "song/channel_state.h"
#include "song/vq_load.h"
#include "song/vq_stdm.h"

namespace playback {

bool SongLoaded = false;
bool PLAYING = false;
// A paused song has PLAYING set too: Pause leaves it true, and Stop needs it to do its full work
// on a paused song.
bool PAUSED = false;
bool FFrw = false;
bool Rew = false;
// Microseconds of song time, the place where the next Play starts.
std::int32_t ToTime = 0;
std::uint8_t SError = 0;
std::int32_t SFEvent = 1;
song::PVQBlock SPauseEvt = nullptr;
std::uint16_t SPauseEvtNum = 1;
std::string SongPath;
std::string OpenName;
std::string MusicName;
// The first index is the MIDI channel, the second a Slot value. Dirty marks a value met during the
// chase, so state the song has not set up to that point is not sent.
std::array<std::array<MidiListSlot, 25>, 16> MidiList{};

namespace {

TransportScreenHooks ScreenHooks;
SongLoadHooks song_load_hooks;

constexpr std::int32_t kWindStep_us = 2000000;
constexpr std::int32_t kWindSlice = 8;

// MidiList slots by kind.
enum Slot : int {
  kPolyPressure = 1, kBank = 2, kBankFine = 3, kModulation = 4, kPortaTime = 5, kVolume = 8, kPan = 9,
  kExpression = 10, kSustain = 11, kPortamento = 12, kSostenuto = 13, kSoft = 14, kPortaControl = 15,
  kReverb = 16, kChorus = 17, kProgram = 22, kChannelPressure = 23, kPitchBend = 24,
};

// Controllers kept while chasing: the slot, and the CheckType whose Allow and
// change rule apply (nullptr: always kept).
struct ChasedController {
  std::uint8_t controller;
  Slot slot;
};
// These are kept without an Allow test. Bank, volume, pan, expression, reverb and chorus have
// their own cases in ChaseController; a controller found in neither place, such as 2, is dropped
// by the chase.
constexpr ChasedController kChasedControllers[] = {
    {1, kModulation}, {5, kPortaTime}, {64, kSustain}, {65, kPortamento}, {66, kSostenuto},
    {67, kSoft},      {84, kPortaControl},
};

// Controllers sent at once while chasing, so parameter sequences keep their
// order.
bool SentWhileChasing(std::uint8_t controller) {
  // 98 to 101 select a parameter number and 6 and 38 write to the one selected. If only the last
  // value of each were kept, a song that sets two parameters in a row would end up with just the
  // second one set.
  switch (controller) {
    case 6: case 38: case 98: case 99: case 100: case 101: case 121: return true;
    default: return false;
  }
}

void Button(TransportButton button, bool pressed) {
  if (ScreenHooks.set_button) ScreenHooks.set_button(button, pressed);
}

// The position display (PrintTimeProp): it shows the sequencer's position,
// and what it shows is where the next play starts. The transport keeps that
// rule itself, so it holds with no desktop attached and while a requester
// postpones the drawing.
void ShowPosition() {
  if (SongLoaded) ToTime = CalcTime;
  if (ScreenHooks.print_time) ScreenHooks.print_time(true);
}

// The same display showing ToTime, while winding (PrintTimePropNP).
void ShowStartPosition() {
  if (ScreenHooks.print_time) ScreenHooks.print_time(false);
}

// A later event for the same slot overwrites the earlier one, so a hundred volume changes on a
// channel leave one message to send.
void Keep(std::uint8_t n, Slot slot, std::uint8_t d0, std::uint8_t d1 = 0) {
  MidiList[n][slot] = MidiListSlot{true, d0, d1};
}

// The comparison is with the value last taken, not the last one sent. Starting from 100, the
// events 90 and 100 are both kept and 100 goes out; a lone 100 is not kept at all.
void KeepHeld(song::CheckType& item, std::uint8_t n, Slot slot, std::uint8_t value) {
  if (!item.Allow || item.Value == value) return;
  item.Value = value;
  Keep(n, slot, value);
}

void ChaseController(std::uint8_t n, std::uint8_t controller, std::uint8_t value) {
  if (SentWhileChasing(controller)) {
    SendMidiMessage(static_cast<std::uint8_t>(0xB0 | n), controller, value);
    return;
  }
  switch (controller) {
    case 0:
      // With Allow clear the user holds the instrument, so neither bank byte nor the program
      // change is taken from the song.
      if (song::ChannelIns[n].Allow) {
        song::ChannelBank[n] = value;
        Keep(n, kBank, value);
      }
      return;
    case 32:
      if (song::ChannelIns[n].Allow) Keep(n, kBankFine, value);
      return;
    case 7:
      KeepHeld(song::ChannelVol[n], n, kVolume, value);
      // FixedVol is the product of expression and volume, which the level meters use. It must
      // follow each change of either factor: expression 100 and volume 127 give 12700.
      if (MidiList[n][kVolume].Dirty) song::FixedVol[n] = song::ChannelExp[n] * song::ChannelVol[n].Value;
      return;
    case 10: KeepHeld(song::ChannelPan[n], n, kPan, value); return;
    case 91: KeepHeld(song::ChannelRev[n], n, kReverb, value); return;
    case 93: KeepHeld(song::ChannelCho[n], n, kChorus, value); return;
    case 11:
      song::ChannelExp[n] = value;
      song::FixedVol[n] = value * song::ChannelVol[n].Value;
      Keep(n, kExpression, value);
      return;
    default:
      for (const auto& kept : kChasedControllers) {
        if (kept.controller == controller) Keep(n, kept.slot, value);
      }
      return;
  }
}

// One chase step at the cursor: the event's state is kept, nothing sounds.
void ChaseStep() {
  // The block list can run out without an end event. 0xFFFF in NodeLength stops SendStartBlock's
  // loop, and the cleared MusicRunning stops GoToTime's.
  if (!Evt) {
    NodeLength = 0xFFFF;
    MusicRunning = false;
    return;
  }
  const song::VQEvent& e = Evt->Event[EvtNum];
  const std::uint8_t n = e.Status & 0x0F;
  if (e.Status == song::VQ_EOT) {
    NodeLength = 0xFFFF;
    MusicRunning = false;
    return;
  }
  if (e.Status == song::VQ_TEMPO) {
    // The new TOFS applies from the wait after this event onwards. The timer slot is left alone,
    // because Music installs it with the final song::Calc once the chase is over.
    SetSongTempo(e.Data[0] * 256 + e.Data[1]);
    if (song::TempoAllow) {
      song::BPM = Orig_BPM;
      song::Calc = song::Orig_Calc;
      TempoDirty = true;
    }
  } else if (e.Status >= 0xA0 && e.Status < 0xF0) {
    // Note events lie below 0xA0 and never get here, which keeps the chase silent.
    switch (e.Status & 0xF0) {
      case 0xA0: Keep(n, kPolyPressure, e.Data[0], e.Data[1]); break;
      case 0xB0: ChaseController(n, e.Data[0], e.Data[1]); break;
      case 0xC0:
        if (song::ChannelIns[n].Allow) {
          song::ChannelIns[n].Value = e.Data[0];
          Keep(n, kProgram, e.Data[0]);
        }
        break;
      case 0xD0: Keep(n, kChannelPressure, e.Data[0]); break;
      case 0xE0: Keep(n, kPitchBend, e.Data[0], e.Data[1]); break;
      default: break;
    }
  }
  // EvtNum counts from 1 to MaxBlockEvents within a block, then the cursor moves to the next
  // block.
  if (++EvtNum > song::MaxBlockEvents) {
    EvtNum = 1;
    Evt = Evt->Next;
  }
  NodeLength = Evt ? Evt->Event[EvtNum].Time : 0xFFFF;
  // Adds the whole wait at once where Timer adds one TOFS per tick, so both arrive at the same
  // time. With TOFS 5208, a wait of 96 ticks adds 499968 microseconds.
  CalcTime += TOFS * NodeLength;
  ++SongPos;
}

void ReadoutRefresh(std::uint8_t n, std::uint8_t what) {
  if (DisplayHooks.readout && !Freeze) DisplayHooks.readout(n, what);
}

// The order matters: a bank select takes effect with the next program change, so both bank bytes
// go out before the program. Slots that are not Dirty are skipped.
void SendChasedState() {
  struct Out {
    Slot slot;
    std::uint8_t controller;  // 0xFF: not a controller
    std::uint8_t readout;     // 0: none
  };
  static constexpr Out kAfterProgram[] = {
      {kModulation, 1, 0}, {kPortaTime, 5, 0},   {kVolume, 7, 7},     {kPan, 10, 10},
      {kExpression, 11, 0}, {kSustain, 64, 0},   {kPortamento, 65, 0}, {kSostenuto, 66, 0},
      {kSoft, 67, 0},       {kPortaControl, 84, 0}, {kReverb, 91, 91}, {kChorus, 93, 93},
  };
  for (std::uint8_t n = 0; n < 16; ++n) {
    const auto& list = MidiList[n];
    const auto bn = static_cast<std::uint8_t>(0xB0 | n);
    if (list[kPolyPressure].Dirty) {
      SendMidiMessage(static_cast<std::uint8_t>(0xA0 | n), list[kPolyPressure].Data0, list[kPolyPressure].Data1);
    }
    if (list[kBank].Dirty) SendMidiMessage(bn, 0x00, list[kBank].Data0);
    if (list[kBankFine].Dirty) SendMidiMessage(bn, 0x20, list[kBankFine].Data0);
    if (list[kProgram].Dirty) {
      SendMidiMessage(static_cast<std::uint8_t>(0xC0 | n), list[kProgram].Data0, 0);
      ReadoutRefresh(n, 0xC0);
    }
    for (const auto& out : kAfterProgram) {
      if (!list[out.slot].Dirty) continue;
      SendMidiMessage(bn, out.controller, list[out.slot].Data0);
      if (out.readout) ReadoutRefresh(n, out.readout);
    }
    if (list[kChannelPressure].Dirty) {
      SendMidiMessage(static_cast<std::uint8_t>(0xD0 | n), list[kChannelPressure].Data0, 0);
    }
    if (list[kPitchBend].Dirty) {
      SendMidiMessage(static_cast<std::uint8_t>(0xE0 | n), list[kPitchBend].Data0, list[kPitchBend].Data1);
    }
  }
  if (TempoDirty && DisplayHooks.show_tempo) DisplayHooks.show_tempo();
}

void CursorToStart() {
  const song::vqstrk* track = song::Song && song::Song->ntrack > 0 ? song::Song->track[1] : nullptr;
  // A null cursor means there is nothing to play: no song, no track or an empty first track.
  // GoToTime tests for it before the chase.
  Evt = track && track->nevent > 0 ? track->next : nullptr;
  EvtNum = 1;
}

void ClearChase() {
  MidiList = {};
  TempoDirty = false;
}

void WindStep(gui::MsgPtrType);

void QueueWindStep() { gui::PutGFXMsg(kWindSlice, &WindStep); }

void WindStep(gui::MsgPtrType) {
  // Play and Stop end winding just by clearing the flags. A queued step that finds both clear does
  // nothing and does not queue another.
  if (!FFrw && !Rew) return;
  const std::int32_t length = song::Song ? song::Song->Time[1] : 0;
  if (FFrw) {
    ToTime += kWindStep_us;
    if (ToTime >= length) {
      ToTime = length;
      ShowStartPosition();
      // PLAYING is false while winding, so this Stop only releases the wind buttons and returns
      // before it could replace ToTime with CalcTime.
      Stop();
      return;
    }
  } else {
    ToTime -= kWindStep_us;
    if (ToTime <= 0) {
      ToTime = 0;
      ShowStartPosition();
      Stop();
      return;
    }
  }
  ShowStartPosition();
  QueueWindStep();
}

void StartWinding(bool forward) {
  if (!SongLoaded) {
    Button(forward ? FFButton : RewButton, false);
    return;
  }
  if ((forward && FFrw) || (!forward && Rew)) {
    Button(forward ? FFButton : RewButton, true);
    return;
  }
  // Stopping a playing song first copies CalcTime to ToTime, so winding sets out from the place
  // just heard. When the other direction is active, Stop clears its flag.
  if (PLAYING || (forward ? Rew : FFrw)) Stop();
  Button(StopButton, false);
  Button(forward ? FFButton : RewButton, true);
  (forward ? FFrw : Rew) = true;
  QueueWindStep();
}

}  // namespace

void SetTransportScreenHooks(const TransportScreenHooks& hooks) { ScreenHooks = hooks; }

void SetSongLoadHooks(const SongLoadHooks& hooks) { song_load_hooks = hooks; }

std::string SongFilePath() {
  if (SongPath.empty()) return OpenName;
  return SongPath + (SongPath.back() == '\\' ? "" : "\\") + OpenName;
}

void SendXBlock() {
  for (song::PVQx x = song::FirstXMsg; x; x = x->Next) {
    // Interrupts stay off for one whole message, so that bytes sent by the timer routine cannot
    // land inside it. They are allowed again between messages.
    pc::InterruptsOff off(shell::Pc().cpu());
    drivers::MIDI_Put(0xF0);
    // The data starts at index 1: a DataLength of 5 sends elements 1 to 4, framed by 0xF0 and
    // 0xF7.
    for (int i = 1; i < x->DataLength; ++i) drivers::MIDI_Put(x->XAry[static_cast<std::size_t>(i)]);
    drivers::MIDI_Put(0xF7);
  }
}

// Chases the first count events, however much time they span, and sends the resulting state. The
// cursor stays behind them while the clock goes back to 0.
void SendStartBlock(std::int32_t count) {
  SendMasterVolume();
  SendTune();
  GetMessage = false;
  CursorToStart();
  ClearChase();
  // The last song's end leaves 0xFFFF here, which would end the chase at once.
  NodeLength = 0;
  for (std::int32_t i = 0; i < count && Evt && NodeLength != 0xFFFF; ++i) ChaseStep();
  NodeLength = 0;
  SendChasedState();
  CalcTime = 0;
  CUpdate = 0;
  Orig_BPM = song::BPM;
  for (std::uint8_t n = 0; n < 16; ++n) {
    // A channel that is on but got no program is recorded as program 0. Nothing is sent for it
    // here.
    if (song::OrigOMS[n] == song::OMS_ON && song::ChannelIns[n].Value == song::NO_PROGRAM) {
      song::ChannelIns[n].Value = 0;
    }
  }
}

// Always chases from the start of the song, even for a later target, because the state at time_us
// depends on all events before it. The sequencer's timer routine must not be installed at this
// point, as both would move the same cursor.
void GoToTime(std::int32_t time_us) {
  gui::MakeBusy();
  MusicRunning = true;
  NodeLength = 0;
  GetMessage = false;
  CursorToStart();
  CalcTime = 0;
  CUpdate = 0;
  SongPos = 0;
  // ResetTempo below must come after this. With TOFS left at 0, CalcTime would stand still until
  // the first tempo event and the chase would run past its target.
  TOFS = 0;
  ClearChase();
  // The tempo before the song's first tempo event.
  ResetTempo();
  if (!Evt) MusicRunning = false;
  while (CalcTime < time_us && MusicRunning) ChaseStep();
  // CalcTime already includes the wait before the event at the cursor, so that event is due on the
  // first tick.
  NodeLength = 0;
  // The chase clears MusicRunning when it meets the end of the song. Then no state is sent and no
  // timer is installed.
  if (MusicRunning) {
    SendChasedState();
    Music();
  } else {
    Stop();
  }
  gui::MakeNotBusy();
}

void Load() {
  SMFReset();
  // Every song starts at the SMF default of 120 beats per minute until its
  // first tempo event, not at whatever rate the previous song left behind.
  SetSongTempo(kDefaultTicksPerSecond);
  song::Calc = song::Orig_Calc;
  song::BPM = Orig_BPM;
  song::DriverMode = ModuleMode();  // the importer's rhythm-part rule depends on it
  SError = song::SMF_Open(SongFilePath(), SFEvent);
  song::OrigOMS = song::OMS;
  if (SError == song::IS_OK && !song::SMF_MemError) {
    SongLoaded = true;
    SendXBlock();
  } else {
    SongLoaded = false;
    // Frees whatever the failed import had built, so that SongLoaded false goes with an empty
    // song.
    song::DisposeIT();
    SMFReset();
    song::OMS.fill(song::OMS_ON);
    return;
  }
  if (song_load_hooks.load_configuration) song_load_hooks.load_configuration(Shuffling);
}

void ReadSong() {
  // Has to come before SongLoaded is cleared, since Stop does nothing without a loaded song, and
  // before DisposeIT, since the interrupt still reads the event blocks.
  if (PLAYING) Stop();
  if (SongLoaded) {
    song::DisposeIT();
    SongLoaded = false;
  }
  if (ScreenHooks.open_reading) ScreenHooks.open_reading(MusicName);
  song::ShowPerBar = true;
  Load();
  song::ShowPerBar = false;
  if (ScreenHooks.close_reading) ScreenHooks.close_reading();
  if (ScreenHooks.refresh_after_load) ScreenHooks.refresh_after_load();
  ResetMidiFilters();
  ShowPosition();
  if (SError != song::IS_OK && ScreenHooks.format_error) ScreenHooks.format_error(SError);
}

void ReadIt() {
  gui::MakeBusy();
  ReadSong();
  gui::MakeNotBusy();
}

void Play() {
  if (!SongLoaded) {
    Button(PlayButton, false);
    return;
  }
  if (PAUSED) {
    Button(PauseButton, false);
    Button(PlayButton, true);
    Pause();
    return;
  }
  if (PLAYING) {
    Button(PlayButton, true);
    return;
  }
  Button(PlayButton, true);
  Button(StopButton, false);
  if (FFrw || Rew) {
    FFrw = Rew = false;
    Button(FFButton, false);
    Button(RewButton, false);
  }
  GoToTime(ToTime);
  if (ScreenHooks.status_icon) ScreenHooks.status_icon(true);
  // False when the chase ran into the end of the song and GoToTime installed no timer.
  PLAYING = MusicRunning;
}

void Stop() {
  if (!SongLoaded) return;
  if (Rew || FFrw) {
    Rew = FFrw = false;
    Button(RewButton, false);
    Button(FFButton, false);
  }
  // Returning here keeps ToTime as winding left it; only a song that was playing hands over its
  // CalcTime.
  if (!PLAYING) {
    Button(StopButton, true);
    return;
  }
  // Stop also runs when a song ends by itself, so this is how shuffle play gets to its next step.
  if (Shuffling) gui::PutSys(&DoShuffle, nullptr, 0);
  ShowPosition();
  if (ScreenHooks.status_icon) ScreenHooks.status_icon(false);
  StopMusic();
  if (ScreenHooks.clear_keyboard) ScreenHooks.clear_keyboard();
  PLAYING = false;
  Button(PlayButton, false);
  Button(StopButton, true);
  if (PAUSED) {
    PAUSED = false;
    Button(PauseButton, false);
  }
}

// Works as a toggle. NodeLength and CalcTime need no saving: with the timer slot removed they stay
// as the last tick left them, and Music does not reset them, so the rest of the wait is still
// served after resuming.
void Pause() {
  if (!SongLoaded || !PLAYING || FFrw || Rew) {
    Button(PauseButton, false);
    return;
  }
  if (!PAUSED) {
    NoMusic();
    SPauseEvt = Evt;
    SPauseEvtNum = EvtNum;
    PAUSED = true;
    Button(PauseButton, true);
  } else {
    Evt = SPauseEvt;
    EvtNum = SPauseEvtNum;
    Music();
    PAUSED = false;
    Button(PauseButton, false);
  }
}

void FastForward() { StartWinding(true); }
void Reverse() { StartWinding(false); }

void BackToStart() {
  if (!SongLoaded) return;
  // Comes first because Stop sets ToTime to the place reached; the zero set below then replaces
  // it.
  Stop();
  CalcTime = 0;
  CUpdate = 0;
  ShowPosition();
}

// Cuts off fractions: 59999999 gives 00:59. The largest 32-bit time gives 35:47, so the minutes
// fit two digits.
std::string ConvertTime(std::int32_t time_us) {
  const std::int32_t seconds = time_us / 1000000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
  return text;
}


// Resets variables only; it neither frees a song nor removes a timer slot. Call Stop beforehand,
// because Stop returns at once when SongLoaded is false.
void ResetTransportState() {
  SongLoaded = PLAYING = PAUSED = false;
  FFrw = Rew = false;
  ToTime = 0;
  SError = 0;
  SFEvent = 1;
  SPauseEvt = nullptr;
  SPauseEvtNum = 1;
  SongPath.clear();
  OpenName.clear();
  MusicName.clear();
  MidiList = {};
  ScreenHooks = TransportScreenHooks{};
  song_load_hooks = SongLoadHooks{};
}

}  // namespace playback
