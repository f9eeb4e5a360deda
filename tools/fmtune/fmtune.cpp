// Measures the FM driver's programs through the real OPL3 emulator, to set
// the patch values that tools/genmidi writes:
//
//   fmtune pitch              fundamental of every program at notes 36, 60
//                             and 84, and the transpose that puts it on the note
//   fmtune reference SF2      loudness of every program at note 60, velocity
//                             100, over its first second, through FluidSynth
//                             with the built-in module's settings
//   fmtune levels REF.tsv     the carrier level of every program that brings
//                             its loudness nearest REF after one global offset
//   fmtune loudness           the FM programs' loudness as they are now
//
// Output is tab-separated on stdout.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/fm/fm_tables.h"
#include "fmtune/fm_measure.h"

namespace {

using fm_measure::kOplRate;

constexpr int kVelocity = 100;
constexpr int kTestNote = 60;

int Pitch() {
  std::printf("program\ttranspose\tnote\thz\tcents\taperiodicity\tcorrection\n");
  std::vector<int> chosen;
  for (int program = 0; program < 128; ++program) {
    std::vector<int> corrections;
    for (int note : {36, 60, 84}) {
      const double expected = fm_measure::NoteHz(note);
      const auto p = fm_measure::ProgramPitch(program, note);
      const double cents = p.hz > 0 ? fm_measure::Cents(p.hz, expected) : 0;
      const int correction = -static_cast<int>(std::lround(cents / 100.0));
      corrections.push_back(correction);
      std::printf("%d\t%d\t%d\t%.1f\t%.0f\t%.2f\t%d\n", program,
                  static_cast<std::int8_t>(fm::PatchTable[program].bytes[fm::kPatchNote]), note, p.hz, cents,
                  p.aperiodicity, correction);
    }
    std::sort(corrections.begin(), corrections.end());
    chosen.push_back(static_cast<std::int8_t>(fm::PatchTable[program].bytes[fm::kPatchNote]) + corrections[1]);
  }
  // The transposes that put each program on its note (median of the three).
  std::printf("# transposes:");
  for (int t : chosen) std::printf(" %d", t);
  std::printf("\n");
  return 0;
}

// K-weighted loudness of the first second of a held note.
double FirstSecondDb(const std::vector<float>& mono, double rate) {
  return fm_measure::LoudnessDb(mono, rate, 0, static_cast<long>(rate));
}

int Reference(const char* soundfont) {
  constexpr int kRate = 48000;  // the host's mixing rate
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  std::printf("# fmtune reference %s: FluidSynth %s, note %d velocity %d, K-weighted dB over the first second\n",
              soundfont, fluid_version_str(), kTestNote, kVelocity);
  std::printf("program\tloudness_db\n");
  for (int program = 0; program < 128; ++program) {
    // A fresh synthesizer per program, so no reverb tail carries over.
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, soundfont, 1) == FLUID_FAILED) {
      std::fprintf(stderr, "fmtune: cannot load %s\n", soundfont);
      return 1;
    }
    fluid_synth_program_change(synth, 0, program);
    fluid_synth_noteon(synth, 0, kTestNote, kVelocity);
    std::vector<float> left(kRate), right(kRate);
    fluid_synth_write_float(synth, kRate, left.data(), 0, 1, right.data(), 0, 1);
    std::vector<float> mono(kRate);
    for (int i = 0; i < kRate; ++i) mono[i] = 32768.0f * (left[i] + right[i]) / 2.0f;
    std::printf("%d\t%.2f\n", program, FirstSecondDb(mono, kRate));
    delete_fluid_synth(synth);
  }
  delete_fluid_settings(settings);
  return 0;
}

int Loudness() {
  std::printf("program\tloudness_db\tsustain_drop_db\n");
  for (int program = 0; program < 128; ++program) {
    const auto pcm = fm_measure::RenderNote(program, kTestNote, kVelocity, 2.0);
    const double early = fm_measure::LoudnessDb(pcm, kOplRate, kOplRate / 5, kOplRate / 2);
    const double late = fm_measure::LoudnessDb(pcm, kOplRate, 3 * kOplRate / 2, 2 * kOplRate);
    std::printf("%d\t%.2f\t%.1f\n", program, FirstSecondDb(pcm, kOplRate), early - late);
  }
  return 0;
}

std::vector<double> ReadReference(const char* path) {
  std::vector<double> ref(128, NAN);
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'p') continue;
    std::istringstream s(line);
    int program = -1;
    double db = 0;
    if (s >> program >> db && program >= 0 && program < 128) ref[program] = db;
  }
  return ref;
}

// The loudness of a program when its carrier's total level were `tl`: the
// synthesizer's own level scaling of that value, written over the register
// right after the note starts.
double LoudnessWithCarrierLevel(int program, int tl) {
  const auto& b = fm::PatchTable[program].bytes;
  fm_measure::Chip chip;
  fm::FmSynth synth(chip);
  synth.InitChip();
  for (int x : {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0xC0, program, 0x90, kTestNote, kVelocity}) {
    synth.Put(static_cast<std::uint8_t>(x));
  }
  const int s = kVelocity * synth.Channel(0).EffectiveVolume / 127;
  const int index = ((63 - tl) * 2 * s / 127) / 2;
  const bool additive = (b[fm::kPatchFeedback] & 1) != 0;
  auto write = [&](int reg, int value) {
    chip.PortOut(fm::kDefaultPortBase, static_cast<std::uint8_t>(reg));
    chip.PortOut(fm::kDefaultPortBase + 1, static_cast<std::uint8_t>(value));
  };
  write(0x43, fm::LevelTable[index] | (b[3] & 0xC0));
  if (additive) {
    // Both operators sound: the modulator moves by the same amount.
    const int mod_tl = std::clamp((b[2] & 0x3F) + tl - (b[3] & 0x3F), 0, 63);
    const int mod_index = ((63 - mod_tl) * 2 * s / 127) / 2;
    write(0x40, fm::LevelTable[mod_index] | (b[2] & 0xC0));
  }
  std::vector<float> out;
  const double frames_per_tick = fm::kTickPeriod * kOplRate / fm_measure::kPitInputHz;
  double next = 0;
  long done = 0;
  while (done < kOplRate) {
    synth.Tick();
    next += frames_per_tick;
    const long until = std::min<long>(kOplRate, std::lround(next));
    chip.Render(static_cast<int>(until - done), out);
    done = until;
  }
  return FirstSecondDb(out, kOplRate);
}

int Levels(const char* reference_path) {
  const std::vector<double> ref = ReadReference(reference_path);
  std::vector<std::vector<double>> by_level(128, std::vector<double>(64));
  for (int program = 0; program < 128; ++program) {
    if (std::isnan(ref[program])) {
      std::fprintf(stderr, "fmtune: no reference for program %d\n", program);
      return 1;
    }
    for (int tl = 0; tl < 64; ++tl) by_level[program][tl] = LoudnessWithCarrierLevel(program, tl);
  }
  // The global offset: that of the records whose values the driver fixes
  // (programs 0, 1 and 6), at their own carrier levels.
  double offset = 0;
  for (int program : {0, 1, 6}) {
    offset += (by_level[program][fm::PatchTable[program].bytes[3] & 0x3F] - ref[program]) / 3.0;
  }
  std::printf("# global offset %.2f dB (FM minus FluidSynth)\n", offset);
  std::printf("program\tcarrier_tl_was\tcarrier_tl\tfm_db\ttarget_db\terror_db\n");
  for (int program = 0; program < 128; ++program) {
    const double target = ref[program] + offset;
    const bool fixed = program == 0 || program == 1 || program == 6;
    int best = fixed ? fm::PatchTable[program].bytes[3] & 0x3F : 0;
    for (int tl = 1; tl < 64 && !fixed; ++tl) {
      if (std::fabs(by_level[program][tl] - target) < std::fabs(by_level[program][best] - target)) best = tl;
    }
    std::printf("%d\t%d\t%d\t%.2f\t%.2f\t%.2f\n", program, fm::PatchTable[program].bytes[3] & 0x3F, best,
                by_level[program][best], target, by_level[program][best] - target);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "pitch") == 0) return Pitch();
  if (argc == 2 && std::strcmp(argv[1], "loudness") == 0) return Loudness();
  if (argc == 3 && std::strcmp(argv[1], "reference") == 0) return Reference(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "levels") == 0) return Levels(argv[2]);
  std::fprintf(stderr, "usage: fmtune pitch | loudness | reference SF2 | levels REFERENCE.tsv\n");
  return 2;
}
