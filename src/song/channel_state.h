// Per-channel mixer state shared by the importer, the exporter, the
// sequencer and the desktop. The song module defines the records and their
// reset values; sending the matching MIDI messages belongs to playback.
#pragma once

#include <array>
#include <cstdint>

namespace song {

// A value the song may change while Allow is true and the user holds while
// it is false.
struct CheckType {
  bool Allow = true;
  std::uint8_t Value = 0;
};

struct CheckType3 {
  bool Allow = true;
  std::int16_t Value = 0;
};

// Sound module modes from the driver's capability record.
constexpr std::uint8_t MIDI_VQ = 1;
constexpr std::uint8_t MIDI_GM = 2;

constexpr std::uint8_t NO_PROGRAM = 128;  // ChannelIns value: no program known

extern std::array<CheckType, 16> ChannelIns;
extern std::array<std::uint8_t, 16> ChannelBank;
extern std::array<CheckType, 16> ChannelVol;
extern std::array<CheckType, 16> ChannelPan;
extern std::array<CheckType, 16> ChannelRev;
extern std::array<CheckType, 16> ChannelCho;
extern std::array<std::uint8_t, 16> ChannelExp;
extern std::array<std::int32_t, 16> FixedVol;
extern CheckType3 MasterVolume;
extern std::int16_t Tune;
extern std::int16_t BPM;

// The tempo the user may fix, and the timer periods (PIT clocks per song
// tick) of the tempo in use and of the song's own tempo. The sequencer
// maintains them; the exporter reads them.
extern bool TempoAllow;
extern std::uint32_t Calc;
extern std::uint32_t Orig_Calc;

// Mode of the loaded driver (MIDI_VQ or MIDI_GM); the driver host sets it
// when a driver opens. The importer's rhythm-part detection depends on it.
extern std::uint8_t DriverMode;

// The value half of SMFReset: everything but the reset messages, which the
// playback side sends (VQReset) before calling this. Allow flags are kept.
void ResetChannelState();
// Frees every item the user or a stored configuration had locked.
void AllowChanges();

}  // namespace song
