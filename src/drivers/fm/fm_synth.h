// The General MIDI synthesizer on the OPL3: parses the MIDI byte stream,
// keeps channel and voice state and turns it into chip register writes.
//
// OPL3 registers it programs (bank 0 at PortBase, bank 1 at PortBase + 2):
//   20+slot  tremolo, vibrato, sustain, key scaling, multiplier
//   40+slot  key scale level (bits 6-7), total level (bits 0-5)
//   60+slot  attack, decay        80+slot  sustain level, release
//   A0+c     F-number bits 0-7    B0+c     --kbbbff key on, block, F-number 8-9
//   C0+c     output sides (bits 4-5), feedback, connection
//   E0+slot  waveform
//   bank 0 BD  vibrato depth, rhythm mode   bank 1 05  OPL3 mode   bank 1 04  4-op
#pragma once

#include <array>
#include <cstdint>

#include "drivers/fm/fm_tables.h"

namespace fm {

// What the synthesizer needs from the machine: port I/O and the interrupt flag.
class ChipPortsType {
 public:
  virtual ~ChipPortsType() = default;
  virtual void PortOut(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t PortIn(std::uint16_t port) = 0;
  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;
};

inline constexpr int kVoiceCount = 18;
inline constexpr int kChannelCount = 16;
inline constexpr std::uint16_t kTickPeriod = 5681;  // timer input clock counts, about 4.76 ms
inline constexpr std::uint16_t kDefaultPortBase = 0x220;
inline constexpr std::array<std::uint16_t, 4> kPortChoices = {0x220, 0x240, 0x260, 0x280};

enum class HandlerKind : std::uint8_t {
  kNone,
  kNoteOff,
  kNoteOn,
  kPolyPressure,
  kControlChange,
  kProgramChange,
  kChannelPressure,
  kPitchBend,
  kSysEx,
};

struct ChannelType {
  std::uint8_t ChannelVolume = 127;
  std::uint8_t ChannelExpression = 127;
  std::uint8_t EffectiveVolume = 127;
  std::uint8_t ChannelProgram = 0;
  std::int16_t ChannelBend = 0;
  std::uint16_t BendRange = 2;
  std::uint8_t RpnMsb = 127;
  std::uint8_t RpnLsb = 127;
  std::uint8_t DataEntryMsb = 0;
  std::uint8_t DataEntryLsb = 0;
  std::uint8_t Modulation = 0;
  std::uint8_t DrumChannel = 0;
};

struct VoiceEntryType {
  std::uint8_t Channel = 0;
  std::uint8_t Note = 0;
  std::uint8_t Patch = 0;
  std::uint8_t Priority = 0;  // 0 = free
  std::uint16_t FreeAge = 0;
  std::uint16_t NoteAge = 0;
};

struct VoiceStateType {
  const PatchType* PatchRef = nullptr;
  std::uint8_t SweepMode = 0;
  std::uint8_t SweepDelay = 0;
  std::uint16_t BasePitch = 0;
  // Signed so that a long downward sweep stops at the bottom of the range
  // instead of wrapping round to the top.
  std::int32_t Pitch = 0;
  std::uint8_t SweepCounter = 0;
  std::uint8_t SweepStep = 0;
  std::uint8_t SweepDown = 0;
  std::uint16_t SweepTotal = 0;
  std::uint8_t VibDelay = 0;
  std::uint8_t VibDepth = 0;
  std::int8_t VibOffset = 0;
  std::uint8_t VoiceChannel = 0;
  std::uint8_t Velocity = 0;
  std::uint8_t SoundNote = 0;
  std::int16_t BendOffset = 0;
  std::uint16_t FreqReg = 0;
  std::uint8_t KeyOn = 0;
  std::uint8_t VibPhase = 0;
};

class FmSynth {
 public:
  explicit FmSynth(ChipPortsType& ports);

  // Chip initialisation; the open entry point runs it before starting the tick.
  void InitChip();
  // One byte of the MIDI stream, acted on at once with interrupts disabled.
  void Put(std::uint8_t data);
  // The periodic routine, every kTickPeriod counts, from the timer interrupt.
  void Tick();

  // The settings file's single pair.
  void ReadConfig(bool first, std::uint16_t value);
  std::uint16_t WriteConfigValue() const { return PortBase; }

  std::uint16_t PortBase = kDefaultPortBase;

  const ChannelType& Channel(int ch) const { return channels_[ch]; }
  const VoiceEntryType& VoiceEntry(int v) const { return voices_[v]; }
  const VoiceStateType& VoiceState(int v) const { return state_[v]; }
  std::uint8_t MasterVolume() const { return master_volume_; }
  std::uint8_t Shadow(int bank, int reg) const { return shadow_[bank][reg]; }
  // A voice whose sound has certainly ended holds F-number 0, so that the
  // chip can stop computing it.
  bool Held(int v) const { return held_[v]; }

 private:
  void DataByte(std::uint8_t data);
  void WriteReg(int bank, std::uint8_t reg, std::uint8_t value);
  void WriteRegDirect(int bank, std::uint8_t reg, std::uint8_t value);

  void AgeAll();
  void NoteOn(int ch, int note, int velocity);
  void NoteOff(int ch, int note);
  void Release(int v);
  void StartVoice(int v, const PatchType& patch);
  void ApplyLevel(int v, int effective_volume);
  void ApplyBendAndWrite(int v);
  int CurrentPitch(int v) const;
  void PitchBend(int ch, int low, int high);
  void Controller(int ch, int number, int value);
  void ChannelLevelChanged(int ch);
  void AllSoundOff(int ch);
  void AllNotesOff(int ch);
  void ResetControllers(int ch);
  void RecomputeVolume(int ch);
  void SysEx();
  void GmReset();
  void CountDownRelease(int v);

  ChipPortsType& ports_;

  HandlerKind handler_ = HandlerKind::kNone;
  std::uint8_t cur_channel_ = 0;
  std::uint8_t cur_is_drum_ = 0;
  std::array<std::uint8_t, 256> data_buf_{};
  int data_index_ = 0;

  std::array<ChannelType, kChannelCount> channels_{};
  std::uint8_t master_volume_ = 127;
  std::array<VoiceEntryType, kVoiceCount> voices_{};
  std::array<VoiceStateType, kVoiceCount> state_{};
  std::array<std::array<std::uint8_t, 256>, 2> shadow_{};
  bool tick_flag_ = false;
  std::array<bool, kVoiceCount> held_{};
  std::array<std::uint16_t, kVoiceCount> release_ticks_{};  // until held; kNever: never
};

}  // namespace fm
