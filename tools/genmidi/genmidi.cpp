// Converts an OPL2 General MIDI bank in the "#OPL_II#" layout into the FM
// driver's patch table source: 157 records of 32 bytes, programs first, then
// the drum sounds in the order of the driver's drum map.
//
//   genmidi GENMIDI OUTPUT.inc
//
// A few records are kept exactly as the driver has always had them; drum
// sounds the bank lacks are borrowed from neighbours; sweeps and vibrato
// are added where a patch needs movement to sound right.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "genmidi/carrier_tuning.h"

namespace {

constexpr int kBankInstruments = 175;
constexpr int kBankRecord = 36;
constexpr int kBankName = 32;
constexpr int kFirstBankDrumKey = 35;
constexpr int kLastBankDrumKey = 81;
constexpr int kPatches = 157;
constexpr int kDrumBase = 128;

using genmidi::Record;

// Records the driver defines itself (bytes 0..21).
struct FixedRecord {
  int index;
  std::array<std::uint8_t, 22> bytes;
};
constexpr FixedRecord kFixedRecords[] = {
    {0, {0x13, 0x01, 0x60, 0x00, 0xF3, 0xE3, 0xF5, 0xF6, 0x00, 0x84, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1, {0x13, 0x01, 0xD5, 0x00, 0xF3, 0xD3, 0x30, 0x56, 0x08, 0x84, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {6, {0x07, 0x01, 0x93, 0x80, 0xF9, 0xE3, 0x13, 0xE7, 0x08, 0x85, 0x84, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {128, {0x80, 0x80, 0x00, 0x04, 0xFD, 0xF6, 0x0D, 0x06, 0x0E, 0x00, 0x00, 0x40, 0x01, 0x01, 0x00, 0x00, 0x04,
           0x00, 0x18, 0x01, 0x00, 0x00}},
    {129, {0x81, 0x82, 0x08, 0x00, 0xF1, 0xF7, 0x01, 0x07, 0x0E, 0x03, 0x00, 0x2A, 0x01, 0x01, 0x00, 0x00, 0x04,
           0x00, 0x09, 0x01, 0x00, 0x3F}},
    {132, {0xC4, 0x82, 0x08, 0x00, 0xFA, 0xF6, 0x0A, 0x15, 0x08, 0x01, 0x00, 0x32, 0x01, 0x03, 0x00, 0x00, 0x03,
           0x00, 0x08, 0x01, 0x00, 0x00}},
};

struct Sweep {
  int mode;
  int limit;
  int ticks;
  int step;
  bool down;
};

// Drum index -> the bank key its sound comes from. Where the drum map's own
// keys have no usable sound in the bank (keys outside 35..81, silent
// placeholders), a related sound is borrowed and retuned with `note`.
struct DrumSource {
  int index;
  int key;
  const char* name;
  std::optional<int> note;
  std::optional<Sweep> sweep;
  std::optional<int> carrier_wave = {};
  std::optional<int> carrier_release = {};
};
const std::vector<DrumSource> kDrumSources = {
    {2, 40, "Electric Snare", {}, {}},
    {3, 37, "Side Stick", {}, {}},
    {5, 48, "Hi-Mid Tom", {}, Sweep{1, 48, 0, 3, true}},
    {6, 47, "Low-Mid Tom", {}, Sweep{1, 48, 0, 3, true}},
    {7, 45, "Low Tom", {}, Sweep{1, 48, 0, 3, true}},
    {8, 43, "High Floor Tom", {}, Sweep{1, 60, 0, 3, true}},
    {9, 41, "Low Floor Tom", {}, Sweep{1, 60, 0, 3, true}},
    // The bank's hi-hats use a rectified carrier whose decaying offset is a
    // low thump; a plain sine carrier keeps them bright.
    {13, 42, "Closed Hi Hat", {}, {}, 0},
    {14, 39, "Scratch Push (from Hand Clap)", 72, Sweep{1, 120, 0, 12, false}},
    {15, 39, "Scratch Pull (from Hand Clap)", 76, Sweep{1, 120, 0, 12, true}},
    {16, 48, "Low Bongo (from Hi-Mid Tom)", 62, Sweep{1, 16, 0, 2, true}},
    {17, 50, "High Bongo (from High Tom)", 69, Sweep{1, 16, 0, 2, true}},
    {18, 35, "Acoustic Bass Drum", {}, {}},
    {19, 44, "Pedal Hi-Hat", {}, {}, 0},
    // The bank plays triangles and shakers at note 4, a rumble; they belong high up.
    {20, 80, "Mute Triangle", 96, {}},
    {21, 80, "Open Triangle (from Mute Triangle)", 96, {}, {}, 3},
    {22, 70, "Cabasa (from Maracas)", 100, {}},
    {23, 70, "Maracas", 96, {}},
    {24, 70, "Shaker (from Maracas)", 104, {}},
    {25, 47, "Mute Hi Conga (from Low-Mid Tom)", 57, Sweep{1, 12, 0, 2, true}},
    {26, 47, "Open Hi Conga (from Low-Mid Tom)", 55, Sweep{1, 12, 0, 2, true}},
    {27, 45, "Low Conga (from Low Tom)", 50, Sweep{1, 12, 0, 2, true}},
};

// Programs that want their own vibrato (delay in vibrato steps, depth) or a sweep.
struct ProgramMotion {
  int program;
  int vib_delay;
  int vib_depth;
  std::optional<Sweep> sweep;
};
const std::vector<ProgramMotion> kProgramMotion = {
    {40, 40, 24, {}},  // violin
    {41, 40, 24, {}},  // viola
    {42, 40, 20, {}},  // cello
    {52, 30, 16, {}},  // choir aahs
    {53, 30, 16, {}},  // voice oohs
    {54, 30, 16, {}},  // synth voice
    {65, 50, 20, {}},  // alto sax
    {66, 50, 20, {}},  // tenor sax
    {68, 50, 16, {}},  // oboe
    {73, 50, 16, {}},  // flute
    {116, 0, 0, Sweep{1, 40, 0, 2, true}},    // taiko drum
    {117, 0, 0, Sweep{1, 120, 0, 4, true}},   // melodic tom
    {118, 0, 0, Sweep{1, 240, 0, 8, true}},   // synth drum
    {119, 0, 0, Sweep{1, 343, 1, 4, false}},  // reverse cymbal
    {123, 0, 63, {}},  // bird tweet
    {124, 0, 40, {}},  // telephone ring
    {125, 0, 24, {}},  // helicopter
    {127, 0, 0, Sweep{1, 300, 0, 20, true}},  // gunshot
};

// The bank was made for a player whose frequency table sits an octave above
// concert pitch: nearly every program carries a -12 note offset or a carrier
// multiplier of one half, and the drums are tuned to match. The driver's
// pitch table is at concert pitch (note 69 = 440 Hz), so the bank's notes
// and offsets move up by an octave here.
constexpr int kBankOctave = 12;

// Semitones added to each program's transpose, measured: `fmtune pitch`
// renders every program through the OPL3 emulator at notes 36, 60 and 84
// and finds its perceived fundamental; the median correction of the three
// is taken, then checked again at note 60 after the change. The bank's
// offsets were meant to undo a carrier multiplier of one half, but for some
// patches they already made up for a doubled carrier (48) or a waveform
// that halves the period (44). Programs without a clear pitch keep 0:
// 9 and 106 (glockenspiel, shamisen: partials in steps of 7/2 of the note,
// the heard period moves with the key), 96 (rain: a twelfth-spaced bell
// whose period moves with the key), 31 (guitar harmonics: feedback noise),
// 76 (blown bottle: partials at 6f +- f/2 and noise, a residue pitch),
// 116..118 (drums that sweep down), 119..127 (effects: noise, sweeps, deep
// vibrato). Music box (10) measured 4f at notes 60 and 84 and moves two
// octaves, though once moved its period reads as 2f: listed with those.
constexpr int kMeasuredTranspose[128] = {
      0,   0,   0,   0,   0,  12,   0,   0,   0,   0, -24, -12,   0,   0,   0, -12,  // 0..15
      0,   0,   0,   0,   0,   0, -12,   0,   0,   0,   0, -12,   0,   0,   0,   0,  // 16..31
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, -12,   0, -12,   0,  // 32..47
    -12,   0, -12,   0,   0,   0,   0,  12,   0,   0,   0,   0,   0,   0,   0,   0,  // 48..63
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0, -12,   0,  // 64..79
      0,   0,   0,   0,  12,  12,  12,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 80..95
      0,   0,   0,   0,   0,  12,  12,   0,   0,  12,   0,  12,  12,   0,   0,   0,  // 96..111
      0, -12,  12,  12,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 112..127
};

// The carrier's level and envelope per record, measured: `fmtune balance
// tests/fm/fluid_loudness.tsv` renders each record through the OPL3 emulator
// and compares it with the same program (or drum key) through FluidSynth.
// Where the reference holds its note, the carrier holds its sustain level
// (the bank lets held strings and basses fade to -42 dB); its decay, attack
// and key scaling follow the reference's shape; then the carrier's level
// brings the first second's loudness nearest the reference after the
// global offset of the records the driver fixes. Records left out already
// fit. Columns: record, level, key scaling, hold, sustain, attack, decay.
const genmidi::CarrierTuning kCarrierTuning[] = {
    {2, 7, 0, 1, 6, 10, 1}, {3, 0, 0, 1, 7, 8, 1}, {4, 9, 0, 1, 0, 10, 1}, {5, 0, 0, 1, 7, 9, 2},
    {7, 0, 0, 1, 7, 15, 3}, {8, 10, 0, 1, 8, 5, 6}, {9, 0, 0, 1, 13, 15, 3}, {10, 0, 0, 1, 4, 8, 3},
    {11, 0, 0, 1, 7, 15, 2}, {12, 7, 0, 1, 15, 15, 4}, {13, 7, 0, 1, 15, 15, 5}, {14, 0, 0, 1, 8, 15, 2},
    {15, 0, 0, 0, 13, 15, 4}, {16, 9, 0, 1, 0, 15, 1}, {17, 13, 0, 1, 0, 13, 1}, {18, 7, 0, 1, 0, 13, 1},
    {19, 14, 0, 1, 0, 6, 0}, {20, 0, 0, 1, 0, 15, 6}, {21, 0, 0, 1, 0, 15, 6}, {22, 0, 0, 1, 0, 7, 1},
    {23, 0, 0, 1, 0, 15, 6}, {24, 0, 0, 1, 6, 13, 1}, {25, 9, 0, 1, 7, 13, 2}, {26, 0, 0, 0, 10, 15, 3},
    {27, 0, 0, 1, 8, 15, 3}, {28, 2, 0, 1, 1, 15, 1}, {29, 0, 0, 1, 0, 15, 2}, {30, 0, 0, 1, 0, 15, 2},
    {31, 0, 0, 1, 0, 15, 2}, {32, 9, 0, 0, 6, 15, 2}, {33, 0, 0, 1, 0, 15, 6}, {34, 1, 0, 1, 1, 15, 1},
    {36, 0, 0, 1, 0, 15, 3}, {37, 4, 0, 1, 8, 15, 3}, {38, 16, 0, 1, 15, 15, 4}, {39, 15, 0, 0, 9, 15, 4},
    {40, 0, 0, 1, 0, 13, 4}, {41, 0, 0, 1, 0, 7, 6}, {42, 0, 0, 1, 0, 15, 6}, {43, 0, 0, 1, 1, 9, 1},
    {44, 0, 0, 1, 0, 11, 1}, {45, 7, 0, 1, 4, 15, 2}, {46, 0, 0, 1, 15, 6, 4}, {47, 10, 0, 1, 0, 11, 0},
    {48, 0, 1, 1, 0, 15, 3}, {49, 0, 1, 1, 0, 5, 3}, {50, 1, 1, 1, 0, 15, 6}, {51, 0, 0, 1, 0, 5, 4},
    {52, 0, 0, 1, 0, 6, 3}, {53, 0, 0, 1, 0, 15, 2}, {54, 8, 0, 1, 0, 6, 5}, {55, 9, 0, 1, 0, 9, 6},
    {56, 0, 0, 1, 0, 6, 2}, {57, 0, 2, 1, 0, 9, 2}, {58, 0, 0, 1, 1, 15, 1}, {59, 17, 0, 1, 1, 15, 1},
    {60, 0, 0, 1, 0, 10, 10}, {61, 7, 2, 1, 0, 15, 2}, {62, 0, 0, 1, 0, 15, 1}, {63, 0, 0, 1, 0, 9, 0},
    {65, 8, 0, 0, 14, 6, 0}, {66, 9, 0, 0, 14, 15, 0}, {67, 20, 0, 1, 0, 15, 2}, {68, 0, 0, 1, 0, 15, 11},
    {69, 1, 0, 1, 0, 8, 2}, {70, 1, 0, 1, 0, 8, 0}, {71, 0, 0, 1, 1, 5, 4}, {72, 0, 0, 1, 0, 5, 5},
    {73, 4, 0, 1, 0, 6, 3}, {74, 0, 0, 1, 0, 5, 5}, {75, 2, 0, 1, 0, 6, 5}, {76, 1, 0, 1, 2, 6, 5},
    {77, 8, 0, 1, 0, 6, 5}, {78, 0, 0, 1, 0, 5, 2}, {79, 0, 0, 1, 0, 5, 8}, {80, 0, 0, 1, 0, 13, 2},
    {81, 1, 0, 1, 0, 15, 2}, {82, 0, 0, 1, 0, 15, 2}, {84, 0, 0, 1, 3, 4, 2}, {85, 0, 0, 1, 0, 15, 5},
    {86, 0, 0, 1, 1, 7, 1}, {87, 0, 0, 1, 0, 15, 2}, {88, 0, 0, 1, 0, 15, 2}, {89, 9, 0, 1, 0, 5, 5},
    {90, 15, 0, 0, 15, 15, 0}, {91, 0, 0, 1, 2, 10, 2}, {92, 1, 0, 1, 1, 5, 3}, {93, 21, 0, 1, 1, 5, 0},
    {94, 5, 0, 1, 0, 6, 5}, {95, 21, 0, 1, 0, 5, 5}, {96, 4, 0, 1, 1, 15, 1}, {98, 0, 0, 1, 11, 6, 3},
    {99, 7, 0, 1, 2, 15, 1}, {100, 0, 0, 1, 10, 10, 3}, {101, 28, 0, 1, 4, 15, 0}, {102, 10, 0, 1, 4, 15, 0},
    {103, 0, 2, 1, 0, 5, 9}, {104, 8, 0, 1, 0, 15, 8}, {105, 4, 0, 0, 3, 15, 2}, {106, 18, 0, 1, 5, 15, 3},
    {107, 0, 0, 1, 11, 15, 4}, {109, 4, 0, 1, 0, 8, 0}, {110, 0, 0, 1, 0, 11, 9}, {111, 7, 0, 1, 0, 8, 0},
    {112, 1, 0, 1, 13, 15, 3}, {113, 0, 0, 1, 15, 15, 4}, {114, 0, 0, 1, 1, 13, 1}, {115, 9, 0, 1, 15, 15, 3},
    {116, 5, 0, 1, 2, 13, 2}, {117, 9, 0, 1, 11, 15, 3}, {118, 0, 0, 0, 15, 15, 5}, {119, 36, 0, 1, 0, 3, 4},
    {120, 28, 0, 1, 5, 10, 1}, {121, 28, 0, 1, 9, 11, 4}, {122, 15, 0, 1, 0, 4, 2}, {123, 0, 0, 0, 15, 6, 5},
    {124, 0, 0, 1, 15, 6, 3}, {125, 37, 0, 1, 0, 1, 5}, {126, 32, 0, 1, 0, 5, 7}, {127, 8, 0, 1, 14, 15, 3},
    {130, 0, 0, 0, 15, 15, 6}, {131, 8, 0, 0, 15, 15, 7}, {141, 28, 0, 0, 15, 15, 6}, {145, 7, 0, 0, 0, 15, 6},
    {146, 0, 0, 0, 9, 15, 8}, {147, 20, 0, 0, 15, 7, 7}, {148, 34, 0, 0, 15, 10, 6}, {149, 28, 0, 0, 15, 10, 4},
    {150, 2, 0, 0, 4, 13, 7}, {151, 18, 0, 0, 4, 13, 7}, {152, 8, 0, 0, 4, 13, 7}, {153, 12, 0, 0, 0, 15, 6},
};

// The bank's first voice in the driver's record layout.
Record Convert(const std::uint8_t* in, std::optional<int> note_override) {
  const std::uint8_t* v = in + 4;
  Record r{};
  r[0] = v[0];
  r[1] = v[7];
  r[2] = static_cast<std::uint8_t>((v[4] & 0xC0) | (v[5] & 0x3F));
  r[3] = static_cast<std::uint8_t>((v[11] & 0xC0) | (v[12] & 0x3F));
  r[4] = v[1];
  r[5] = v[8];
  r[6] = v[2];
  r[7] = v[9];
  r[8] = v[6];
  r[9] = v[3];
  r[10] = v[10];
  const int offset = static_cast<std::int16_t>(v[14] | (v[15] << 8)) + kBankOctave;
  if (in[0] & 1) {
    int note = note_override ? *note_override : in[3] + offset;
    note = note < 0 ? 0 : (note > 127 ? 127 : note);
    r[11] = static_cast<std::uint8_t>(note);
    r[12] = 1;
  } else {
    r[11] = static_cast<std::uint8_t>(offset & 0xFF);
  }
  return r;
}

void ApplySweep(Record& r, const Sweep& s) {
  r[13] = static_cast<std::uint8_t>(s.mode);
  r[14] = 0;
  r[15] = static_cast<std::uint8_t>(s.limit & 0xFF);
  r[16] = static_cast<std::uint8_t>(s.limit >> 8);
  r[17] = static_cast<std::uint8_t>(s.ticks);
  r[18] = static_cast<std::uint8_t>(s.step);
  r[19] = s.down ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: genmidi GENMIDI OUTPUT.inc\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::vector<std::uint8_t> bank((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t expected = 8 + kBankInstruments * (kBankRecord + kBankName);
  if (bank.size() != expected || std::string(bank.begin(), bank.begin() + 8) != "#OPL_II#") {
    std::fprintf(stderr, "genmidi: %s is not an OPL_II bank of %zu bytes\n", argv[1], expected);
    return 1;
  }
  auto instrument = [&](int i) { return bank.data() + 8 + i * kBankRecord; };
  auto name = [&](int i) {
    const char* p = reinterpret_cast<const char*>(bank.data() + 8 + kBankInstruments * kBankRecord + i * kBankName);
    return std::string(p, strnlen(p, kBankName));
  };

  std::array<Record, kPatches> table{};
  std::array<std::string, kPatches> names{};
  for (int p = 0; p < 128; ++p) {
    table[p] = Convert(instrument(p), {});
    table[p][11] = static_cast<std::uint8_t>(table[p][11] + kMeasuredTranspose[p]);
    names[p] = name(p);
  }
  for (const ProgramMotion& m : kProgramMotion) {
    table[m.program][20] = static_cast<std::uint8_t>(m.vib_delay);
    table[m.program][21] = static_cast<std::uint8_t>(m.vib_depth);
    if (m.sweep) ApplySweep(table[m.program], *m.sweep);
  }
  for (const DrumSource& d : kDrumSources) {
    if (d.key < kFirstBankDrumKey || d.key > kLastBankDrumKey) return 1;
    const int source = 128 + d.key - kFirstBankDrumKey;
    table[kDrumBase + d.index] = Convert(instrument(source), d.note);
    if (d.sweep) ApplySweep(table[kDrumBase + d.index], *d.sweep);
    if (d.carrier_wave) table[kDrumBase + d.index][10] = static_cast<std::uint8_t>(*d.carrier_wave);
    if (d.carrier_release) {
      auto& r = table[kDrumBase + d.index][7];
      r = static_cast<std::uint8_t>((r & 0xF0) | *d.carrier_release);
    }
    names[kDrumBase + d.index] = d.name;
  }
  for (int i = 0; i < kPatches; ++i) {
    if (names[i].empty()) names[i] = "unused";
  }
  for (const genmidi::CarrierTuning& t : kCarrierTuning) genmidi::ApplyCarrierTuning(table[t.record], t);
  for (const FixedRecord& f : kFixedRecords) {
    table[f.index] = Record{};
    for (std::size_t b = 0; b < f.bytes.size(); ++b) table[f.index][b] = f.bytes[b];
    names[f.index] += " (driver's own)";
  }
  names[kDrumBase + 0] = "Bass Drum (driver's own)";
  names[kDrumBase + 1] = "Snare (driver's own)";
  names[kDrumBase + 4] = "High Tom (driver's own)";

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "genmidi: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out, "// Generated by tools/genmidi from the Freedoom GENMIDI bank (see GENMIDI.LICENSE.txt). Do not edit.\n");
  for (int i = 0; i < kPatches; ++i) {
    std::fprintf(out, "{{");
    for (int b = 0; b < 32; ++b) std::fprintf(out, "%s0x%02X", b ? ", " : "", table[i][b]);
    std::fprintf(out, "}},  // %d %s\n", i, names[i].c_str());
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
