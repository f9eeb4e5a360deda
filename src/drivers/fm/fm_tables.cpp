/*
 * Holds the constant data with which notes, levels, vibrato and drum keys become chip values. The
 * pitch, vibrato and drum tables are computed by constexpr functions, the others are written out
 * or included. Being constant-initialised, they are ready before the constructor of a global
 * object in another source can read them.
 */
#include "drivers/fm/fm_tables.h"

namespace fm {
namespace {

// F-numbers of C to B within one block. The span from 343 to 647 stays below 2 * 343, so a
// semitone offset never spills into the next block.
constexpr std::array<int, 12> kSemitoneF = {343, 363, 385, 408, 432, 458, 485, 514, 544, 577, 611, 647};

constexpr std::array<std::uint16_t, kNoteCount> MakePitchTable() {
  std::array<std::uint16_t, kNoteCount> table{};
  for (int n = 0; n < kNoteCount; ++n) {
    // Note 69 gives block 4 and 343 * 4 + 577 - 343 = 1606, which splits back into block 4,
    // F-number 577. Clamping makes notes 0-11 repeat the octave above them and notes 108-143
    // repeat the octave at 96.
    int block = n / 12 - 1;
    block = block < 0 ? 0 : (block > 7 ? 7 : block);
    table[n] = static_cast<std::uint16_t>(kUnitsPerOctave * block + kSemitoneF[n % 12] - kUnitsPerOctave);
  }
  return table;
}

// One period of the wave in tenths of its peak. A row's peak is (row + 1) * 10 / 32
// pitch units; samples round towards minus infinity, which gives the slight
// downward lean of the small rows, and stay within +-19 so the deepest rows
// keep a symmetric peak.
constexpr std::array<int, 16> kWaveTenths = {0, 4, 7, 9, 10, 9, 7, 4, 0, -4, -7, -9, -10, -9, -7, -4};

// Plain division would round -4 / 32 to 0; this gives -(35 / 32) = -1.
constexpr int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

constexpr std::array<std::array<std::int8_t, 16>, 63> MakeVibratoTable() {
  std::array<std::array<std::int8_t, 16>, 63> table{};
  for (int row = 0; row < 63; ++row) {
    for (int k = 0; k < 16; ++k) {
      int v = FloorDiv((row + 1) * kWaveTenths[k], 32);
      // Only the deepest row needs this: 630 / 32 gives 19, but -630 / 32 rounds down to -20.
      v = v > 19 ? 19 : (v < -19 ? -19 : v);
      table[row][k] = static_cast<std::int8_t>(v);
    }
  }
  return table;
}

struct DrumKey {
  int key;
  int entry;
};
constexpr DrumKey kDrumKeys[] = {
    {29, 15}, {30, 16}, {31, 4},  {35, 19}, {36, 1},  {37, 4},  {38, 2},  {40, 3},  {41, 10}, {42, 14},
    {43, 9},  {44, 20}, {45, 8},  {46, 14}, {47, 7},  {48, 6},  {50, 5},  {60, 18}, {61, 17}, {62, 26},
    {63, 27}, {64, 28}, {69, 23}, {70, 24}, {80, 21}, {81, 22}, {82, 25},
};

constexpr std::array<std::uint8_t, 128> MakeDrumMap() {
  std::array<std::uint8_t, 128> map{};
  // Keys not listed keep 0, the silent mark, so entries count from 1.
  for (const DrumKey& d : kDrumKeys) map[d.key] = static_cast<std::uint8_t>(d.entry);
  return map;
}

constexpr std::array<PatchType, kPatchCount> kPatches = {{
#include "fm/fm_patches.inc"
}};

}  // namespace

const std::array<std::uint16_t, kNoteCount> PitchTable = MakePitchTable();

// Values are attenuation: index 0 gives 63, the quietest, and index 63 gives 0.
const std::array<std::uint8_t, 64> LevelTable = {
    63, 61, 58, 55, 52, 50, 47, 45, 42, 40, 38, 36, 34, 32, 30, 29, 27, 26, 24, 23, 22, 21,
    19, 18, 17, 16, 15, 15, 14, 13, 12, 11, 11, 10, 9,  9,  8,  8,  7,  7,  6,  6,  5,  5,
    5,  4,  4,  4,  3,  3,  3,  3,  2,  2,  2,  2,  1,  1,  1,  1,  1,  1,  0,  0};

const std::array<std::array<std::int8_t, 16>, 63> VibratoTable = MakeVibratoTable();
const std::array<std::uint8_t, 128> DrumMap = MakeDrumMap();
// Channel index 9 ranks highest with 16. No channel has 0, which marks a free voice.
const std::array<std::uint8_t, 16> ChannelPriority = {15, 14, 13, 12, 11, 10, 9, 8, 7, 16, 6, 5, 4, 3, 2, 1};
const std::array<PatchType, kPatchCount> PatchTable = kPatches;

}  // namespace fm
