// Constant tables of the FM synthesizer: pitch units, loudness, vibrato waves,
// drum keys, channel priorities and the patch records.
#pragma once

#include <array>
#include <cstdint>

namespace fm {

// A pitch p spans 343 units per octave: block p div 343, F-number 343 + p mod 343.
inline constexpr int kUnitsPerOctave = 343;
inline constexpr int kNoteCount = 144;

extern const std::array<std::uint16_t, kNoteCount> PitchTable;
extern const std::array<std::uint8_t, 64> LevelTable;
extern const std::array<std::array<std::int8_t, 16>, 63> VibratoTable;
// Drum key -> drum index + 1; 0 = silent key.
extern const std::array<std::uint8_t, 128> DrumMap;
extern const std::array<std::uint8_t, 16> ChannelPriority;

// One patch record, 32 bytes as stored; the offsets name its fields.
struct PatchType {
  std::array<std::uint8_t, 32> bytes{};
};

enum PatchField : int {
  kPatchModChar = 0,      // 0x20 modulator (carrier at +1)
  kPatchModLevel = 2,     // 0x40 modulator (carrier at +1)
  kPatchModAttack = 4,    // 0x60
  kPatchModSustain = 6,   // 0x80
  kPatchFeedback = 8,     // 0xC0; bit 0 set: both operators sound
  kPatchModWave = 9,      // 0xE0
  kPatchNote = 11,        // transpose, or the fixed note
  kPatchFixed = 12,
  kPatchSweepMode = 13,
  kPatchSweepDelay = 14,
  kPatchSweepLimit = 15,  // Word, low byte first
  kPatchSweepTicks = 17,
  kPatchSweepStep = 18,
  kPatchSweepDown = 19,
  kPatchVibDelay = 20,
  kPatchVibDepth = 21,
};

inline constexpr int kPatchCount = 157;
inline constexpr int DrumBase = 128;
extern const std::array<PatchType, kPatchCount> PatchTable;

// VibratoTable row for a modulation depth 1..127.
constexpr int VibratoRow(int depth) {
  int row = (depth - 1) / 2;
  return row > 62 ? 62 : row;
}

}  // namespace fm
