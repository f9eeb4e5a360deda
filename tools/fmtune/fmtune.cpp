// Measures the FM driver's programs through the real OPL3 emulator, to set
// the patch values that tools/genmidi writes:
//
//   fmtune pitch              fundamental of every program at notes 36, 60
//                             and 84, and the transpose that puts it on the note
//   fmtune reference SF2      loudness of every program at note 60, velocity
//                             100, over its first second and in the windows
//                             that show its shape, and of every mapped drum
//                             key, through FluidSynth with the built-in
//                             module's settings
//   fmtune balance REF.tsv    the carrier level and envelope of every record
//                             that bring its loudness nearest REF after one
//                             global offset, and its held notes nearest REF's
//                             shape: rows of the converter's kCarrierTuning
//   fmtune loudness           the FM sounds' loudness as they are now
//   fmtune chroma A.wav B.wav similarity of two renders' pitch-class
//                             profiles every 100 ms (1 = the same harmony)
//
// Output is tab-separated on stdout.
#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "drivers/fm/fm_tables.h"
#include "fmtune/fm_measure.h"
#include "genmidi/carrier_tuning.h"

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

// The loudness of a held note in the windows that tell its shape: the
// first second (what is balanced), its onset, its early body and how much
// of it is left after one and a half seconds.
struct Curve {
  double first, onset, early, held;
};

Curve CurveOf(const std::vector<float>& mono, double rate) {
  auto window = [&](double from, double to) {
    return fm_measure::LoudnessDb(mono, rate, std::lround(from * rate), std::lround(to * rate));
  };
  return {window(0, 1), window(0, 0.1), window(0.2, 0.5), window(1.5, 2.0)};
}

constexpr double kCurveSeconds = 2.0;

// The keys the drum map plays, each with its record.
std::vector<std::pair<int, int>> DrumKeys() {
  std::vector<std::pair<int, int>> keys;
  for (int key = 0; key < 128; ++key) {
    if (fm::DrumMap[key] != 0) keys.emplace_back(key, fm::DrumBase + fm::DrumMap[key] - 1);
  }
  return keys;
}

void PrintCurve(const char* label, int number, const Curve& c) {
  std::printf("%s%d\t%.2f\t%.2f\t%.2f\t%.2f\n", label, number, c.first, c.onset, c.early, c.held);
}

int Reference(const char* soundfont) {
  constexpr int kRate = 48000;  // the host's mixing rate
  const int frames = static_cast<int>(kCurveSeconds * kRate);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  std::printf("# fmtune reference %s: FluidSynth %s, note %d velocity %d, K-weighted dB over the first second\n",
              soundfont, fluid_version_str(), kTestNote, kVelocity);
  std::printf("# onset 0..0.1 s, early 0.2..0.5 s, held 1.5..2 s of the same held note; drum keys on channel 10\n");
  std::printf("program\tloudness_db\tonset_db\tearly_db\theld_db\n");
  auto render = [&](int channel, int program, int note) {
    // A fresh synthesizer per sound, so no reverb tail carries over.
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, soundfont, 1) == FLUID_FAILED) {
      std::fprintf(stderr, "fmtune: cannot load %s\n", soundfont);
      std::exit(1);
    }
    fluid_synth_program_change(synth, channel, program);
    fluid_synth_noteon(synth, channel, note, kVelocity);
    std::vector<float> left(frames), right(frames), mono(frames);
    fluid_synth_write_float(synth, frames, left.data(), 0, 1, right.data(), 0, 1);
    for (int i = 0; i < frames; ++i) mono[i] = 32768.0f * (left[i] + right[i]) / 2.0f;
    delete_fluid_synth(synth);
    return CurveOf(mono, kRate);
  };
  for (int program = 0; program < 128; ++program) PrintCurve("", program, render(0, program, kTestNote));
  for (const auto& [key, record] : DrumKeys()) PrintCurve("drum", key, render(9, 0, key));
  delete_fluid_settings(settings);
  return 0;
}

int Loudness() {
  std::printf("program\tloudness_db\tonset_db\tearly_db\theld_db\n");
  for (int program = 0; program < 128; ++program) {
    PrintCurve("", program, CurveOf(fm_measure::RenderNote(program, kTestNote, kVelocity, kCurveSeconds), kOplRate));
  }
  for (const auto& [key, record] : DrumKeys()) {
    PrintCurve("drum", key, CurveOf(fm_measure::RenderNote(0, key, kVelocity, kCurveSeconds, true), kOplRate));
  }
  return 0;
}

struct ReferenceCurves {
  std::vector<Curve> programs = std::vector<Curve>(128, Curve{NAN, NAN, NAN, NAN});
  std::vector<Curve> drum_keys = std::vector<Curve>(128, Curve{NAN, NAN, NAN, NAN});
};

ReferenceCurves ReadReference(const char* path) {
  ReferenceCurves ref;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'p') continue;
    const bool drum = line.rfind("drum", 0) == 0;
    std::istringstream s(drum ? line.substr(4) : line);
    int number = -1;
    Curve c{};
    if (s >> number >> c.first >> c.onset >> c.early >> c.held && number >= 0 && number < 128) {
      (drum ? ref.drum_keys : ref.programs)[number] = c;
    }
  }
  return ref;
}

// A note of `record` with its registers replaced by those of `r`, levels
// scaled as the driver scales them: the sound the record would make if the
// table held `r`. Drum records play at a key of theirs.
std::vector<float> RenderRecord(int record, const genmidi::Record& r, double seconds) {
  int key = kTestNote;
  const bool drum = record >= fm::DrumBase;
  for (const auto& [k, rec] : DrumKeys()) {
    if (drum && rec == record) key = k;
  }
  auto replace = [&](fm_measure::Chip& chip, fm::FmSynth& synth) {
    const int s = kVelocity * synth.Channel(drum ? 9 : 0).EffectiveVolume / 127;
    auto scaled = [s](int reg40) {
      return fm::LevelTable[((63 - (reg40 & 0x3F)) * 2 * s / 127) / 2] | (reg40 & 0xC0);
    };
    const bool additive = (r[fm::kPatchFeedback] & 1) != 0;
    // Voice 0: operator slots 0 (modulator) and 3 (carrier), channel 0.
    const int writes[][2] = {{0x20, r[0]},
                             {0x23, r[1]},
                             {0x40, additive ? scaled(r[2]) : r[2]},
                             {0x43, scaled(r[3])},
                             {0x60, r[4]},
                             {0x63, r[5]},
                             {0x80, r[6]},
                             {0x83, r[7]},
                             {0xE0, r[9]},
                             {0xE3, r[10]},
                             {0xC0, r[8] | 0x30}};
    for (const auto& [reg, value] : writes) {
      chip.PortOut(fm::kDefaultPortBase, static_cast<std::uint8_t>(reg));
      chip.PortOut(fm::kDefaultPortBase + 1, static_cast<std::uint8_t>(value));
    }
  };
  return fm_measure::RenderNote(drum ? 0 : record, key, kVelocity, seconds, drum, replace);
}

genmidi::Record StoredRecord(int record) { return fm::PatchTable[record].bytes; }

bool IsFixedRecord(int record) {
  for (int fixed : {0, 1, 6, 128, 129, 132}) {
    if (record == fixed) return true;
  }
  return false;
}

// What a record's tuning is searched against: the first-second loudness
// plus the global offset, and the reference's shape.
struct Target {
  double first;
  Curve shape;
  bool envelope;  // programs: the envelope may change; drums keep theirs
};

struct Result {
  genmidi::CarrierTuning tuning;
  double first;
  double held_drop;
};

Curve Measure(int record, const genmidi::CarrierTuning& t, double seconds = kCurveSeconds) {
  genmidi::Record r = StoredRecord(record);
  genmidi::ApplyCarrierTuning(r, t);
  return CurveOf(RenderRecord(record, r, seconds), kOplRate);
}

// How far an envelope is from the reference's shape, with a shortfall in
// reach (the loudness at full carrier level below the target) weighing double.
// Drums are matched on how they fall in the first half second only.
double ShapeCost(const Curve& fm, const Target& target) {
  auto floor = [](double db) { return std::max(db, -120.0); };
  const double onset = (floor(fm.onset) - floor(fm.early)) - (target.shape.onset - target.shape.early);
  const double hold = (floor(fm.early) - floor(fm.held)) - (target.shape.early - target.shape.held);
  const double shortfall = std::max(0.0, target.first - 2.0 - fm.first);
  return (target.envelope ? 0.5 * std::fabs(onset) + std::fabs(hold) : std::fabs(onset)) + 2.0 * shortfall;
}

Result BalanceRecord(int record, const Target& target) {
  genmidi::CarrierTuning t = genmidi::CarrierOf(record, StoredRecord(record));
  // The envelope at full carrier level, one field group at a time; a change
  // must gain a little to be taken, so the bank's sound stays where it
  // already fits. Drums keep their way of ending and only decay otherwise.
  t.level = 0;
  // A program heard at its note keeps that pitch through every change.
  auto pitch = [&](const genmidi::CarrierTuning& c) {
    genmidi::Record r = StoredRecord(record);
    genmidi::ApplyCarrierTuning(r, c);
    const double expected = fm_measure::NoteHz(kTestNote);
    return fm_measure::EstimatePitch(RenderRecord(record, r, 0.6), kOplRate, kOplRate / 10, 4096, expected / 4.5,
                                     expected * 4.5).hz;
  };
  const double at_note = record < fm::DrumBase ? pitch(t) : 0;
  const double heard = std::fabs(fm_measure::Cents(at_note, fm_measure::NoteHz(kTestNote))) <= 50 ? at_note : 0;
  auto search = [&](auto&& vary, int from, int to) {
    double best_cost = ShapeCost(Measure(record, t), target) - 0.3;
    genmidi::CarrierTuning best = t;
    for (int value = from; value <= to; ++value) {
      genmidi::CarrierTuning c = t;
      vary(c, value);
      const double cost = ShapeCost(Measure(record, c), target);
      if (cost < best_cost) {
        best_cost = cost;
        best = c;
      }
    }
    if (heard > 0 && std::fabs(fm_measure::Cents(pitch(best), heard)) > 50) return;
    t = best;
  };
  if (target.envelope) {
    search([](genmidi::CarrierTuning& c, int v) { c.hold = 1, c.sustain = v; }, 0, 15);
  }
  search([](genmidi::CarrierTuning& c, int v) { c.decay = v; }, 0, 15);
  if (target.envelope) {
    search([](genmidi::CarrierTuning& c, int v) { c.attack = v; }, 1, 15);
    search([](genmidi::CarrierTuning& c, int v) { c.scaling = v; }, 0, 0);
  }
  // Loudness falls as the carrier's total level rises: the level nearest
  // the target by bisection.
  int low = 0, high = 63;
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    t.level = mid;
    (Measure(record, t, 1.0).first > target.first ? low : high) = mid;
  }
  t.level = low;
  const double at_low = Measure(record, t, 1.0).first;
  t.level = high;
  const double at_high = Measure(record, t, 1.0).first;
  t.level = std::fabs(at_low - target.first) <= std::fabs(at_high - target.first) ? low : high;
  const Curve c = Measure(record, t);
  return {t, c.first, c.early - c.held};
}

void RunInParallel(int jobs, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  const int count = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&] {
      for (int j = next++; j < jobs; j = next++) job(j);
    });
  }
  for (auto& thread : threads) thread.join();
}

bool SameTuning(const genmidi::CarrierTuning& a, const genmidi::CarrierTuning& b) {
  return a.level == b.level && a.scaling == b.scaling && a.hold == b.hold && a.sustain == b.sustain && a.attack == b.attack &&
         a.decay == b.decay;
}

int Balance(const char* reference_path) {
  const ReferenceCurves ref = ReadReference(reference_path);
  for (int program = 0; program < 128; ++program) {
    if (std::isnan(ref.programs[program].first)) {
      std::fprintf(stderr, "fmtune: no reference for program %d\n", program);
      return 1;
    }
  }
  // The global offset: that of the records whose values the driver fixes.
  double offset = 0;
  for (int program : {0, 1, 6}) {
    offset += (Measure(program, genmidi::CarrierOf(program, StoredRecord(program))).first -
               ref.programs[program].first) / 3.0;
  }
  // Records and their targets; a drum record heard from two keys aims
  // between their references.
  std::vector<std::pair<int, Target>> jobs;
  for (int program = 0; program < 128; ++program) {
    if (!IsFixedRecord(program)) jobs.push_back({program, {ref.programs[program].first + offset, ref.programs[program], true}});
  }
  std::vector<std::vector<Curve>> drum_refs(fm::kPatchCount);
  for (const auto& [key, record] : DrumKeys()) {
    if (!std::isnan(ref.drum_keys[key].first)) drum_refs[record].push_back(ref.drum_keys[key]);
  }
  for (int record = fm::DrumBase; record < fm::kPatchCount; ++record) {
    if (drum_refs[record].empty() || IsFixedRecord(record)) continue;
    Curve mean{0, 0, 0, 0};
    const double n = static_cast<double>(drum_refs[record].size());
    for (const Curve& c : drum_refs[record]) {
      mean = {mean.first + c.first / n, mean.onset + c.onset / n, mean.early + c.early / n, mean.held + c.held / n};
    }
    jobs.push_back({record, {mean.first + offset, mean, false}});
  }
  std::vector<Result> results(jobs.size());
  RunInParallel(static_cast<int>(jobs.size()), [&](int j) { results[j] = BalanceRecord(jobs[j].first, jobs[j].second); });

  std::printf("// fmtune balance %s: global offset %.2f dB (FM minus FluidSynth)\n", reference_path, offset);
  std::printf("// record, level, scaling, hold, sustain, attack, decay  // FM dB, target, error; held drop FM / reference\n");
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const int record = jobs[j].first;
    const Target& target = jobs[j].second;
    const Result& r = results[j];
    const bool changed = !SameTuning(r.tuning, genmidi::CarrierOf(record, StoredRecord(record)));
    std::printf("%s{%d, %d, %d, %d, %d, %d, %d},  // %.1f %.1f %+.1f", changed ? "" : "// same: ", record,
                r.tuning.level, r.tuning.scaling, r.tuning.hold, r.tuning.sustain, r.tuning.attack, r.tuning.decay, r.first,
                target.first, r.first - target.first);
    if (target.envelope) std::printf("; %.1f / %.1f", r.held_drop, target.shape.early - target.shape.held);
    std::printf("\n");
  }
  return 0;
}

// A 16-bit PCM WAV file as mono samples and its rate; empty if unreadable.
std::vector<float> ReadWav(const char* path, double& rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  std::vector<float> mono;
  if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF") return mono;
  int channels = 0, bits = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    const std::size_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      channels = static_cast<int>(u16(body + 2));
      rate = u32(body + 4);
      bits = static_cast<int>(u16(body + 14));
    } else if (id == "data" && channels > 0 && bits == 16) {
      const std::size_t end = std::min(bytes.size(), body + size);
      for (std::size_t f = body; f + 2 * channels <= end; f += 2 * channels) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += static_cast<std::int16_t>(u16(f + 2 * c));
        mono.push_back(static_cast<float>(sum / channels));
      }
    }
    at = body + size + (size & 1);
  }
  return mono;
}

void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * 3.14159265358979323846 / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Pitch-class profiles every 100 ms: the spectrum's energy from 55 Hz to
// 5 kHz folded onto the twelve semitones (C = 0); frames quieter than
// -60 dBFS are empty.
std::vector<std::array<double, 12>> Chroma(const std::vector<float>& mono, double rate) {
  constexpr int kWindow = 8192;
  const long hop = std::lround(rate / 10);
  std::vector<std::array<double, 12>> frames;
  std::vector<std::complex<double>> buf(kWindow);
  for (long start = 0; start + kWindow <= static_cast<long>(mono.size()); start += hop) {
    double power = 0;
    for (int i = 0; i < kWindow; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * i / kWindow);
      const double x = mono[start + i] / 32768.0;
      power += x * x;
      buf[i] = x * hann;
    }
    std::array<double, 12> profile{};
    if (power / kWindow > 1e-6) {
      Fft(buf);
      for (int bin = 1; bin < kWindow / 2; ++bin) {
        const double hz = bin * rate / kWindow;
        if (hz < 55 || hz > 5000) continue;
        const int pc = ((static_cast<int>(std::lround(12 * std::log2(hz / 440.0))) + 9) % 12 + 12) % 12;
        profile[pc] += std::norm(buf[bin]);
      }
    }
    frames.push_back(profile);
  }
  return frames;
}

// Renderers start a song after different set-up times: each render is
// compared from its first sample above -40 dBFS.
std::vector<float> FromFirstSound(std::vector<float> mono) {
  const auto first = std::find_if(mono.begin(), mono.end(), [](float x) { return std::fabs(x) > 328; });
  mono.erase(mono.begin(), first);
  return mono;
}

// The mean cosine similarity of two renders' profiles, frame by frame, over
// the frames where both sound.
int ChromaSimilarity(const char* a_path, const char* b_path) {
  double rate_a = 0, rate_b = 0;
  const auto a = FromFirstSound(ReadWav(a_path, rate_a)), b = FromFirstSound(ReadWav(b_path, rate_b));
  if (a.empty() || b.empty()) {
    std::fprintf(stderr, "fmtune: cannot read %s\n", a.empty() ? a_path : b_path);
    return 1;
  }
  const auto ca = Chroma(a, rate_a), cb = Chroma(b, rate_b);
  double sum = 0;
  int n = 0;
  for (std::size_t i = 0; i < std::min(ca.size(), cb.size()); ++i) {
    double dot = 0, na = 0, nb = 0;
    for (int k = 0; k < 12; ++k) {
      dot += ca[i][k] * cb[i][k];
      na += ca[i][k] * ca[i][k];
      nb += cb[i][k] * cb[i][k];
    }
    if (na <= 0 || nb <= 0) continue;
    sum += dot / std::sqrt(na * nb);
    ++n;
  }
  std::printf("%.3f\n", n ? sum / n : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "pitch") == 0) return Pitch();
  if (argc == 2 && std::strcmp(argv[1], "loudness") == 0) return Loudness();
  if (argc == 3 && std::strcmp(argv[1], "reference") == 0) return Reference(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "balance") == 0) return Balance(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "chroma") == 0) return ChromaSimilarity(argv[2], argv[3]);
  std::fprintf(stderr, "usage: fmtune pitch | loudness | reference SF2 | balance REFERENCE.tsv | chroma A.wav B.wav\n");
  return 2;
}
