/*
 * Plays a MIDI byte stream on an FM chip with two banks of nine two-operator channels. Put
 * assembles the bytes into messages for the note, controller, bend and system exclusive handlers;
 * NoteOn picks a voice, loads its patch and keys it, and Tick then moves sweeps, vibrato and
 * release countdowns. voices_ holds the allocation (priority 0 means free), state_ holds what
 * sounds, tails after key-off included, and held_ marks voices parked at frequency 0. The handlers
 * write through WriteReg, whose shadow must match the chip, so InitChip has to run before the
 * first note.
 */
#include "drivers/fm/fm_synth.h"

#include <algorithm>
#include <cstdlib>

namespace fm {
namespace {

// Operator slots (modulator, carrier) of the nine two-operator channels of a bank.
constexpr std::uint8_t kModSlot[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
constexpr std::uint8_t kCarSlot[9] = {3, 4, 5, 11, 12, 13, 19, 20, 21};

int BankOf(int v) { return v / 9; }
int ChipChannelOf(int v) { return v % 9; }

// Clamping keeps a bend near either end of the note range inside the table: the callers pass note
// plus or minus bend range.
std::uint16_t PitchAt(int note) { return PitchTable[std::clamp(note, 0, kNoteCount - 1)]; }

// Sound modules number their parts from the drum part: block 0 is MIDI
// channel 10, blocks 1..9 are channels 1..9, blocks A..F channels 11..16.
// Songs' set-up messages are written for that numbering.
int PartChannel(int block) {
  // The result is a zero-based channel index: block 0 gives 9, block 1 gives 0, block 10 gives 10.
  if (block == 0) return 9;
  return block <= 9 ? block - 1 : block;
}

// Ticks after a key-off by which a release has surely reached silence. A
// release over the whole 96 dB takes 39.3 s (8250 ticks) at rate 1 and half
// as long with each further step; key scaling only shortens it. Twice that,
// to be safe. Rate 0 never ends.
constexpr std::uint16_t kNever = 0xFFFF;
constexpr std::uint16_t kRateOneReleaseTicks = 8250;

std::uint16_t ReleaseTicks(std::uint8_t reg80) {
  const int rate = reg80 & 0x0F;
  if (rate == 0) return kNever;
  // Rate 1 gives 16502 ticks and rate 15 gives (16500 >> 14) + 2 = 3, so a finite time never
  // collides with kNever.
  return static_cast<std::uint16_t>((2 * kRateOneReleaseTicks >> (rate - 1)) + 2);
}

// Interrupts stay off for the whole message step, so the tick never sees half
// of one.
class InterruptsOffScope {
 public:
  explicit InterruptsOffScope(ChipPortsType& ports) : ports_(ports) { ports_.DisableInterrupts(); }
  ~InterruptsOffScope() { ports_.EnableInterrupts(); }
  InterruptsOffScope(const InterruptsOffScope&) = delete;
  InterruptsOffScope& operator=(const InterruptsOffScope&) = delete;

 private:
  ChipPortsType& ports_;
};

}  // namespace

FmSynth::FmSynth(ChipPortsType& ports) : ports_(ports) { channels_[9].DrumChannel = 1; }

// Bypasses the shadow, so a caller that changes a register WriteReg also uses must bring shadow_
// up to date itself. Bank 1 has its address and data ports two above those of bank 0.
void FmSynth::WriteRegDirect(int bank, std::uint8_t reg, std::uint8_t value) {
  const std::uint16_t address = static_cast<std::uint16_t>(PortBase + 2 * bank);
  ports_.PortOut(address, reg);
  ports_.PortIn(address);  // the chip needs a moment between address and data
  ports_.PortOut(static_cast<std::uint16_t>(address + 1), value);
}

// Skips values the chip already holds, which lets Tick rewrite pitches constantly at almost no
// port cost.
void FmSynth::WriteReg(int bank, std::uint8_t reg, std::uint8_t value) {
  if (shadow_[bank][reg] == value) return;
  shadow_[bank][reg] = value;
  WriteRegDirect(bank, reg, value);
}

void FmSynth::InitChip() {
  InterruptsOffScope off(ports_);
  // This write comes first because it enables the second bank's extended functions; the next one
  // leaves the channels as two-operator pairs.
  WriteRegDirect(1, 0x05, 0x01);
  WriteRegDirect(1, 0x04, 0x00);
  for (ChannelType& c : channels_) c.ChannelProgram = 0;
  for (int reg = 0x20; reg <= 0xFF; ++reg) WriteRegDirect(0, static_cast<std::uint8_t>(reg), 0);
  WriteRegDirect(0, 0x00, 0);
  WriteRegDirect(0, 0x01, 0);
  for (int reg = 0x20; reg <= 0xF5; ++reg) WriteRegDirect(1, static_cast<std::uint8_t>(reg), 0);
  WriteRegDirect(0, 0xBD, 0x40);
  // Matches the zeroes just written. Registers 04h, 05h and BDh differ from their shadow, which
  // does no harm because WriteReg is not used for them.
  for (auto& bank : shadow_) bank.fill(0);
  // The chip is silent now; a voice still keyed from before keeps being
  // written as it was.
  for (int v = 0; v < kVoiceCount; ++v) {
    // A parked voice is skipped by Tick, so its frequency registers stay at the zero just written
    // until NoteOn takes it.
    held_[v] = state_[v].KeyOn == 0;
    if (held_[v]) state_[v].FreqReg = 0;
  }
}

void FmSynth::ReadConfig(bool first, std::uint16_t value) {
  // Only the first pair of the settings counts, and it is the port base; later pairs are ignored.
  if (first) PortBase = value;
}

void FmSynth::Put(std::uint8_t data) {
  InterruptsOffScope off(ports_);
  if (data < 0x80) {
    DataByte(data);
  } else if (data < 0xF0) {
    static constexpr HandlerKind kKinds[8] = {
        HandlerKind::kNoteOff,       HandlerKind::kNoteOn,          HandlerKind::kPolyPressure,
        HandlerKind::kControlChange, HandlerKind::kProgramChange,   HandlerKind::kChannelPressure,
        HandlerKind::kPitchBend,     HandlerKind::kNone};
    // The high nibble selects the kind: 90h gives 9 - 8 = 1, note on. The handler stays set after
    // a message, so further data bytes work as running status.
    handler_ = kKinds[(data >> 4) - 8];
    cur_channel_ = data & 0x0F;
    cur_is_drum_ = channels_[cur_channel_].DrumChannel;
    // Drops a half-received message, so its first byte cannot pair with data of the new one.
    data_index_ = 0;
  } else if (data == 0xF7) {
    // Runs before the index is cleared, since SysEx takes the message length from it.
    SysEx();
    data_index_ = 0;
  } else {
    handler_ = HandlerKind::kSysEx;
    data_index_ = 0;
  }
}

void FmSynth::DataByte(std::uint8_t data) {
  const int ch = cur_channel_;
  switch (handler_) {
    case HandlerKind::kNone:
    case HandlerKind::kPolyPressure:
    case HandlerKind::kChannelPressure:
      return;
    case HandlerKind::kSysEx:
      // Bytes past the buffer are counted but not stored; SysEx limits the length to the buffer
      // size.
      if (data_index_ < static_cast<int>(data_buf_.size())) data_buf_[data_index_] = data;
      if (data_index_ < 0xFFFF) ++data_index_;
      return;
    case HandlerKind::kProgramChange:
      // Takes a single data byte, so it acts at once without the pair buffer. Drum channels ignore
      // it because their patch follows from the note.
      if (!cur_is_drum_) channels_[ch].ChannelProgram = data;
      return;
    default:
      break;
  }
  data_buf_[data_index_++] = data;
  if (data_index_ < 2) return;
  // Cleared before dispatch so that the next data byte starts a new pair under the same status.
  data_index_ = 0;
  const int first = data_buf_[0];
  const int second = data_buf_[1];
  switch (handler_) {
    case HandlerKind::kNoteOff:
      NoteOff(ch, first);
      break;
    case HandlerKind::kNoteOn:
      // A note-on with velocity 0 is MIDI's other form of note-off.
      if (second == 0) {
        NoteOff(ch, first);
      } else {
        NoteOn(ch, first, second);
      }
      break;
    case HandlerKind::kControlChange:
      Controller(ch, first, second);
      break;
    case HandlerKind::kPitchBend:
      PitchBend(ch, first, second);
      break;
    default:
      break;
  }
}

void FmSynth::AgeAll() {
  for (VoiceEntryType& v : voices_) {
    ++v.FreeAge;
    ++v.NoteAge;
  }
}

// Takes the free voice that was released longest ago, as its tail is the least likely to be heard.
// With none free it steals the voice of lowest priority, but only if that is strictly below the
// new note's; at equal priority the new note is dropped. Channel priorities must be nonzero, or a
// sounding voice would look free.
void FmSynth::NoteOn(int ch, int note, int velocity) {
  AgeAll();
  const bool drum = channels_[ch].DrumChannel != 0;
  // DrumMap holds the drum patch number plus one; 0 means that no drum is assigned to this note.
  if (drum && DrumMap[note] == 0) return;
  const std::uint8_t priority = ChannelPriority[ch];

  int chosen = -1;
  for (int v = 0; v < kVoiceCount; ++v) {
    if (voices_[v].Priority == 0 && (chosen < 0 || voices_[v].FreeAge > voices_[chosen].FreeAge)) chosen = v;
  }
  if (chosen < 0) {
    int lowest = 0;
    for (int v = 1; v < kVoiceCount; ++v) {
      if (voices_[v].Priority < voices_[lowest].Priority) lowest = v;
    }
    if (voices_[lowest].Priority >= priority) return;
    voices_[lowest].Priority = 0;
    voices_[lowest].FreeAge = 1;
    // Clears the key bit on the chip first; without that the later key-on would be no change and
    // the envelope would not restart.
    Release(lowest);
    chosen = lowest;
  }

  const int patch = drum ? DrumMap[note] - 1 : channels_[ch].ChannelProgram;
  VoiceEntryType& entry = voices_[chosen];
  entry.NoteAge = 1;
  entry.Channel = static_cast<std::uint8_t>(ch);
  entry.Note = static_cast<std::uint8_t>(note);
  entry.Patch = static_cast<std::uint8_t>(patch);
  entry.Priority = priority;

  const PatchType& record = PatchTable[drum ? patch + DrumBase : patch];
  VoiceStateType& s = state_[chosen];
  // Must be cleared before ApplyBendAndWrite, which ignores parked voices. The patch, channel and
  // velocity below must likewise be set before StartVoice, whose level calculation reads them.
  held_[chosen] = false;
  s.PatchRef = &record;
  s.VoiceChannel = static_cast<std::uint8_t>(ch);
  s.Velocity = static_cast<std::uint8_t>(velocity);
  StartVoice(chosen, record);

  const auto& b = record.bytes;
  s.SweepMode = b[kPatchSweepMode];
  s.SweepDelay = b[kPatchSweepDelay];
  s.SweepCounter = b[kPatchSweepTicks];
  s.SweepStep = b[kPatchSweepStep];
  s.SweepDown = b[kPatchSweepDown];
  s.VibDelay = b[kPatchVibDelay];
  s.VibDepth = b[kPatchVibDepth];
  s.SweepTotal = 0;
  s.VibOffset = 0;
  s.VibPhase = 0;
  // The modulo makes large offsets act as negative ones: note 60 with offset 244 gives 304 % 128 =
  // 48, an octave down. A fixed patch ignores the played note.
  s.SoundNote = b[kPatchFixed] != 0 ? b[kPatchNote] : static_cast<std::uint8_t>((note + b[kPatchNote]) % 128);
  // The key-on bit of register B0h; it is combined with the pitch when that is written, after the
  // operators have been set up.
  s.KeyOn = 0x20;
  s.BasePitch = PitchTable[s.SoundNote];
  s.Pitch = s.BasePitch;
  ApplyBendAndWrite(chosen);
}

void FmSynth::StartVoice(int v, const PatchType& patch) {
  const int bank = BankOf(v);
  const int c = ChipChannelOf(v);
  const auto& b = patch.bytes;
  const std::uint8_t mod = kModSlot[c];
  const std::uint8_t car = kCarSlot[c];
  WriteReg(bank, static_cast<std::uint8_t>(0x20 + mod), b[kPatchModChar]);
  WriteReg(bank, static_cast<std::uint8_t>(0x20 + car), b[kPatchModChar + 1]);
  ApplyLevel(v, channels_[state_[v].VoiceChannel].EffectiveVolume);
  WriteReg(bank, static_cast<std::uint8_t>(0x60 + mod), b[kPatchModAttack]);
  WriteReg(bank, static_cast<std::uint8_t>(0x60 + car), b[kPatchModAttack + 1]);
  WriteReg(bank, static_cast<std::uint8_t>(0x80 + mod), b[kPatchModSustain]);
  WriteReg(bank, static_cast<std::uint8_t>(0x80 + car), b[kPatchModSustain + 1]);
  WriteReg(bank, static_cast<std::uint8_t>(0xE0 + mod), b[kPatchModWave]);
  WriteReg(bank, static_cast<std::uint8_t>(0xE0 + car), b[kPatchModWave + 1]);
  // The added bits switch on the left and right outputs, without which the channel would be
  // silent.
  WriteReg(bank, static_cast<std::uint8_t>(0xC0 + c), static_cast<std::uint8_t>(b[kPatchFeedback] | 0x30));
}

// Combines velocity and channel volume into one loudness and rescales the patch's level by it.
// Velocity 100 at volume 100 gives 10000 / 127 = 78; a patch attenuation of 0 then gives 63 * 2 *
// 78 / 127 = 77, halved to index 38. With both inputs at most 127 the index stays within 0..63. A
// voice that has not yet played has no patch and is skipped.
void FmSynth::ApplyLevel(int v, int effective_volume) {
  const VoiceStateType& s = state_[v];
  if (s.PatchRef == nullptr) return;
  const auto& b = s.PatchRef->bytes;
  const int loudness = s.Velocity * effective_volume / 127;
  auto scaled = [loudness](std::uint8_t reg40) {
    const int tl = reg40 & 0x3F;
    const int index = ((63 - tl) * 2 * loudness / 127) / 2;
    // The top two bits are the key scaling of the level and pass through unchanged.
    return static_cast<std::uint8_t>(LevelTable[index] | (reg40 & 0xC0));
  };
  const int bank = BankOf(v);
  const int c = ChipChannelOf(v);
  // In additive mode the modulator is heard directly and must follow the volume. Otherwise its
  // level shapes the timbre, and scaling it would change the sound.
  const bool additive = (b[kPatchFeedback] & 1) != 0;
  WriteReg(bank, static_cast<std::uint8_t>(0x40 + kModSlot[c]),
           additive ? scaled(b[kPatchModLevel]) : b[kPatchModLevel]);
  WriteReg(bank, static_cast<std::uint8_t>(0x40 + kCarSlot[c]), scaled(b[kPatchModLevel + 1]));
}

int FmSynth::CurrentPitch(int v) const {
  const VoiceStateType& s = state_[v];
  // Never negative, so the octave division and remainder made from it are valid.
  return std::max(0, s.Pitch + s.VibOffset + s.BendOffset);
}

// Turns the channel's bend, -100..100 percent, into a pitch offset and writes the resulting
// frequency with the voice's key bit. Pitch units are linear in F-number within an octave, so a
// semitone's size varies with the note; the offset is therefore a share of the table distance to
// the note one bend range away. At 50 percent with range 2 it is half the distance from n to n +
// 2.
void FmSynth::ApplyBendAndWrite(int v) {
  VoiceStateType& s = state_[v];
  const int n = s.SoundNote;
  if (n == 0 || held_[v]) return;
  const ChannelType& channel = channels_[s.VoiceChannel];
  const int b = channel.ChannelBend;
  const int r = channel.BendRange;
  if (b >= 0) {
    s.BendOffset = static_cast<std::int16_t>(b * (PitchAt(n + r) - PitchAt(n)) / 100);
  } else {
    s.BendOffset = static_cast<std::int16_t>(-(-b * (PitchAt(n) - PitchAt(n - r)) / 100));
  }
  const int p = CurrentPitch(v);
  const int block = (p / kUnitsPerOctave) % 8;
  const int fnum = kUnitsPerOctave + p % kUnitsPerOctave;
  // Kept without the key bit, so Release can write its high byte to key the voice off at an
  // unchanged pitch.
  s.FreqReg = static_cast<std::uint16_t>(fnum + block * 1024);
  const int bank = BankOf(v);
  const int c = ChipChannelOf(v);
  WriteReg(bank, static_cast<std::uint8_t>(0xB0 + c), static_cast<std::uint8_t>((block * 4 + fnum / 256) | s.KeyOn));
  WriteReg(bank, static_cast<std::uint8_t>(0xA0 + c), static_cast<std::uint8_t>(fnum % 256));
}

// Keys the voice off but leaves its pitch, so the tail fades in tune. The caller frees the entry
// in voices_; this only handles the chip and the countdown.
void FmSynth::Release(int v) {
  VoiceStateType& s = state_[v];
  s.KeyOn = 0;
  if (held_[v]) return;
  // Both operators must have ended: a modulator still running keeps the
  // chip busy even where it is not heard.
  release_ticks_[v] = kNever;
  if (s.PatchRef != nullptr) {
    const auto& b = s.PatchRef->bytes;
    // The slower operator decides. kNever is the largest 16-bit value, so it wins whenever either
    // operator has release rate 0.
    release_ticks_[v] = std::max(ReleaseTicks(b[kPatchModSustain]), ReleaseTicks(b[kPatchModSustain + 1]));
  }
  WriteReg(BankOf(v), static_cast<std::uint8_t>(0xB0 + ChipChannelOf(v)), static_cast<std::uint8_t>(s.FreqReg >> 8));
}

// If a note was struck twice, the older voice goes first, so two note-offs release both in order.
// A note-off without a sounding match does nothing but age the voices.
void FmSynth::NoteOff(int ch, int note) {
  AgeAll();
  int chosen = -1;
  for (int v = 0; v < kVoiceCount; ++v) {
    const VoiceEntryType& e = voices_[v];
    if (e.Priority != 0 && e.Channel == ch && e.Note == note &&
        (chosen < 0 || e.NoteAge > voices_[chosen].NoteAge)) {
      chosen = v;
    }
  }
  if (chosen < 0) return;
  voices_[chosen].Priority = 0;
  voices_[chosen].FreeAge = 1;
  Release(chosen);
}

void FmSynth::PitchBend(int ch, int low, int high) {
  const int value = high * 128 + low;
  // The 14-bit value is centred on 8192: 12288 gives 50, 0 gives -100, and the top value 16383
  // gives 99 through truncation.
  channels_[ch].ChannelBend = static_cast<std::int16_t>(
      value >= 8192 ? (value - 8192) * 100 / 8192 : -((8192 - value) * 100 / 8192));
  for (int v = 0; v < kVoiceCount; ++v) {
    // Goes by state_, not voices_, so tails of released notes bend along with the channel.
    if (state_[v].VoiceChannel == ch) ApplyBendAndWrite(v);
  }
}

void FmSynth::RecomputeVolume(int ch) {
  ChannelType& c = channels_[ch];
  // Three factors of at most 127 keep the result at most 127, as ApplyLevel needs: volume 100,
  // expression 64 and master 127 give 50.
  c.EffectiveVolume = static_cast<std::uint8_t>(c.ChannelVolume * c.ChannelExpression / 127 * master_volume_ / 127);
}

void FmSynth::ChannelLevelChanged(int ch) {
  RecomputeVolume(ch);
  for (int v = 0; v < kVoiceCount; ++v) {
    if (state_[v].VoiceChannel == ch) ApplyLevel(v, channels_[ch].EffectiveVolume);
  }
}

void FmSynth::AllNotesOff(int ch) {
  for (int v = 0; v < kVoiceCount; ++v) {
    VoiceEntryType& e = voices_[v];
    if (e.Priority == 0 || e.Channel != ch) continue;
    // Frees the entry but keeps its NoteAge. The voice's channel in state_ stays, so its tail
    // still follows volume and bend changes.
    e = VoiceEntryType{0, 0, 0, 0, 1, e.NoteAge};
    Release(v);
  }
}

// Lowers the level of tails as well as keyed notes before keying off, so the sound does not linger
// for the release time.
void FmSynth::AllSoundOff(int ch) {
  for (int v = 0; v < kVoiceCount; ++v) {
    if (state_[v].VoiceChannel == ch) ApplyLevel(v, 0);
  }
  AllNotesOff(ch);
}

void FmSynth::ResetControllers(int ch) {
  ChannelType& c = channels_[ch];
  c.ChannelBend = 0;
  for (int v = 0; v < kVoiceCount; ++v) {
    if (state_[v].VoiceChannel == ch) ApplyBendAndWrite(v);
  }
  // 127/127 selects no parameter, so later data entry leaves the bend range alone. Volume, program
  // and bend range survive this reset.
  c.RpnMsb = 127;
  c.RpnLsb = 127;
  c.Modulation = 0;
  c.ChannelExpression = 127;
  ChannelLevelChanged(ch);
}

void FmSynth::Controller(int ch, int number, int value) {
  ChannelType& c = channels_[ch];
  // Data entry changes the bend range only while registered parameter 0/0 is selected.
  const bool bend_range_selected = c.RpnMsb == 0 && c.RpnLsb == 0;
  switch (number) {
    case 1:
      c.Modulation = static_cast<std::uint8_t>(value);
      break;
    case 6:
      c.DataEntryMsb = static_cast<std::uint8_t>(value);
      if (bend_range_selected) c.BendRange = static_cast<std::uint16_t>(value);
      break;
    case 7:
      c.ChannelVolume = static_cast<std::uint8_t>(value);
      ChannelLevelChanged(ch);
      break;
    case 11:
      c.ChannelExpression = static_cast<std::uint8_t>(value);
      ChannelLevelChanged(ch);
      break;
    case 38:
      c.DataEntryLsb = static_cast<std::uint8_t>(value);
      // The fine part is stored but not used: the range stays in whole semitones, taken from the
      // coarse value.
      if (bend_range_selected) c.BendRange = c.DataEntryMsb;
      break;
    case 98:
    // Choosing a non-registered parameter deselects the registered one; otherwise its data entry
    // would be taken as a bend range.
    case 99:
      c.RpnMsb = 127;
      c.RpnLsb = 127;
      c.DataEntryMsb = 0;
      c.DataEntryLsb = 0;
      break;
    case 101:
      c.RpnMsb = static_cast<std::uint8_t>(value);
      c.DataEntryMsb = 0;
      c.DataEntryLsb = 0;
      break;
    case 100:
      c.RpnLsb = static_cast<std::uint8_t>(value);
      c.DataEntryMsb = 0;
      c.DataEntryLsb = 0;
      break;
    case 120:
      AllSoundOff(ch);
      break;
    case 121:
      ResetControllers(ch);
      break;
    case 123:
      AllNotesOff(ch);
      break;
    default:
      break;
  }
}

void FmSynth::GmReset() {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    // A GM or GS module comes out of these resets at volume 100. The host
    // sends every channel volume 0 with its start-up mixer state, so a song
    // without volume controllers would otherwise stay silent here.
    channels_[ch].ChannelVolume = 100;
    // Comes before AllSoundOff, because it ends by applying the channel volume to the voices and
    // would undo their silencing.
    ResetControllers(ch);
    AllSoundOff(ch);
  }
  for (ChannelType& c : channels_) c.BendRange = 2;
}

void FmSynth::SysEx() {
  const auto& d = data_buf_;
  // Only bytes of this message count: a short message must not be completed
  // with the leftovers of an earlier one.
  const int length = std::min(data_index_, static_cast<int>(d.size()));
  // The leading F0h is not in the buffer. Bytes 4 to 6 are the address and byte 7 is the value,
  // hence the minimum of eight.
  if (length >= 8 && d[2] == 0x42 && d[4] == 0x40) {
    if (d[5] == 0x00 && d[6] == 0x04) {
      master_volume_ = d[7];
      for (int ch = 0; ch < kChannelCount; ++ch) ChannelLevelChanged(ch);
    } else if (d[5] == 0x00 && d[6] == 0x7F) {
      GmReset();
      // GmReset leaves the drum flags alone, so they are restored here, with channel 10 as the
      // only drum channel.
      for (ChannelType& c : channels_) c.DrumChannel = 0;
      channels_[9].DrumChannel = 1;
    } else if ((d[5] & 0x10) != 0 && d[6] == 0x15) {
      // The low nibble is the part block: 1Ah means block 10, which is channel index 10.
      channels_[PartChannel(d[5] & 0x0F)].DrumChannel = d[7] != 0 ? 1 : 0;
    }
  } else if (length >= 2 && d[0] == 0x7E && d[1] == 0x7F) {
    GmReset();
  }
}

// Advances each voice by one timer step: ages, sweep, vibrato on alternate ticks, release
// countdown, then the pitch write. The bend offset is the one last set by ApplyBendAndWrite.
void FmSynth::Tick() {
  InterruptsOffScope off(ports_);
  tick_flag_ = !tick_flag_;
  for (int v = 0; v < kVoiceCount; ++v) {
    ++voices_[v].FreeAge;
    ++voices_[v].NoteAge;
    VoiceStateType& s = state_[v];
    if (s.SweepMode != 0 && s.PatchRef != nullptr) {
      const auto& b = s.PatchRef->bytes;
      // The delay runs out first, then the counter. With delay 2 and counter 3 the first step
      // falls on the sixth tick and later ones on every fourth.
      if (s.SweepDelay > 0) {
        --s.SweepDelay;
      } else if (s.SweepCounter > 0) {
        --s.SweepCounter;
      } else {
        s.SweepCounter = b[kPatchSweepTicks];
        s.SweepTotal = static_cast<std::uint16_t>(s.SweepTotal + s.SweepStep);
        s.Pitch += s.SweepDown ? -s.SweepStep : s.SweepStep;
        const int limit = b[kPatchSweepLimit] | (b[kPatchSweepLimit + 1] << 8);
        // SweepTotal is the distance covered in either direction. It may overshoot: steps of 8
        // with limit 20 end at 24. Mode 2 then returns to the starting pitch, while other modes
        // keep the pitch reached.
        if (s.SweepTotal >= limit) {
          if (s.SweepMode == 2) s.Pitch = s.BasePitch;
          s.SweepMode = 0;
        }
      }
    }
    if (tick_flag_) {
      // A raised modulation controller overrides the patch's own vibrato depth and skips its
      // delay.
      int depth = channels_[s.VoiceChannel].Modulation;
      bool vibrate = true;
      if (depth == 0) {
        depth = s.VibDepth;
        if (depth == 0) {
          // Modulation back at 0 and no vibrato of the patch's own: centre the pitch.
          s.VibOffset = 0;
          vibrate = false;
        } else if (s.VibDelay > 0) {
          --s.VibDelay;
          vibrate = false;
        }
      }
      if (vibrate) {
        s.VibOffset = VibratoTable[VibratoRow(depth)][s.VibPhase];
        // Sixteen phases at one per two ticks make a vibrato cycle of 32 ticks.
        s.VibPhase = (s.VibPhase + 1) % 16;
      }
    }
    // Must precede the held_ test: a voice parked in this tick would otherwise have its old
    // frequency written back below.
    if (s.KeyOn == 0) CountDownRelease(v);
    if (held_[v]) continue;
    const int p = CurrentPitch(v);
    const int block = (p / kUnitsPerOctave) % 8;
    const int fnum = kUnitsPerOctave + p % kUnitsPerOctave;
    s.FreqReg = static_cast<std::uint16_t>(fnum + block * 1024);
    const int bank = BankOf(v);
    const int c = ChipChannelOf(v);
    WriteReg(bank, static_cast<std::uint8_t>(0xA0 + c), static_cast<std::uint8_t>(fnum % 256));
    WriteReg(bank, static_cast<std::uint8_t>(0xB0 + c), static_cast<std::uint8_t>((block * 4 + fnum / 256) | s.KeyOn));
  }
}

// Parks a released voice once its countdown has run out; a count of 3 parks it on the fourth call.
// Voices with kNever are not parked and keep their pitch until they are reused.
void FmSynth::CountDownRelease(int v) {
  if (held_[v] || release_ticks_[v] == kNever) return;
  if (release_ticks_[v] > 0) {
    --release_ticks_[v];
    return;
  }
  // Silent for good: F-number 0 stops its phases, so the chip can rest.
  held_[v] = true;
  state_[v].FreqReg = 0;
  const int bank = BankOf(v);
  const int c = ChipChannelOf(v);
  WriteReg(bank, static_cast<std::uint8_t>(0xA0 + c), 0);
  WriteReg(bank, static_cast<std::uint8_t>(0xB0 + c), 0);
}

}  // namespace fm
