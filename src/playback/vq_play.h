// Unit VQ_Play: the sequencer. Timer runs once per song tick (1/96 quarter
// note) inside the timer interrupt, sends every due event through the
// driver with the channel filters applied, and hands screen work to the main
// loop through the GUI queues. Decode_MIDI_In forwards MIDI input.
#pragma once

#include <array>
#include <cstdint>

#include "song/song.h"

namespace playback {

extern song::PVQBlock Evt;
extern std::uint16_t EvtNum;
extern std::uint16_t NodeLength;
extern std::int32_t SongPos;
extern std::int32_t CalcTime;
extern std::int32_t CUpdate;
extern std::int32_t TOFS;
extern std::int16_t Orig_BPM;
extern bool TempoDirty;
extern std::uint8_t MusicID;
extern bool MusicRunning;
extern std::uint8_t UseChn;
extern bool MaySend;
extern std::array<std::uint8_t, 3> MessagePort;
extern bool GetMessage;
extern bool Freeze;

// Ticks per second of the SMF default tempo (120 beats per minute).
constexpr std::int32_t kDefaultTicksPerSecond = 192;

// TOFS, Orig_BPM and Orig_Calc for T ticks per second.
void SetSongTempo(std::int32_t ticks_per_second);
// The rate before a song's first tempo event: 120 beats per minute.
void ResetTempo();

void Timer();
void Music();
void NoMusic();
void StopMusic();
void Decode_MIDI_In(std::uint16_t status, std::uint16_t data1, std::uint16_t data2);

// What the sequencer asks of the screens. The application installs these;
// a null hook means nothing is shown. They are called from interrupt
// context and may only queue work.
struct SequencerDisplayHooks {
  void (*put_vu)(std::uint8_t channel, std::int32_t level) = nullptr;
  void (*key_down)(std::uint8_t channel, std::uint8_t key) = nullptr;
  void (*key_up)(std::uint8_t channel, std::uint8_t key) = nullptr;
  void (*external_key)(std::uint8_t key, std::uint8_t octave, bool down) = nullptr;
  void (*print_time)() = nullptr;  // PrintTimeProp, once per second of song time
  void (*show_tempo)() = nullptr;  // ShowTempo
  // Readout refresh of a channel: controller 7, 10, 91, 93, or 0xC0 for the
  // instrument.
  void (*readout)(std::uint8_t channel, std::uint8_t what) = nullptr;
};
void SetSequencerDisplayHooks(const SequencerDisplayHooks& hooks);
// The installed record, read by the sequencer and the transport.
extern const SequencerDisplayHooks& DisplayHooks;

// The sequencer's cursor, tempo, flags and display hooks back at their start
// values (tests).
void ResetSequencerState();

}  // namespace playback
