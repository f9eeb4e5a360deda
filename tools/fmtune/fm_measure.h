// Measuring one held note of the FM synthesizer through the real OPL3
// emulator (Nuked OPL3 in libadplug): its perceived fundamental and its
// loudness. Shared by the tuning tool and the pitch and balance tests.
#pragma once

#include <adplug/nemuopl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "drivers/fm/fm_synth.h"

namespace fm_measure {

inline constexpr int kOplRate = 49716;
inline constexpr double kPitInputHz = 1193180.0;

class Chip : public fm::ChipPortsType {
 public:
  Chip() : opl_(kOplRate) { opl_.init(); }
  void PortOut(std::uint16_t port, std::uint8_t value) override {
    const int offset = port - fm::kDefaultPortBase;
    if (offset < 0 || offset > 3) return;
    if (offset % 2 == 0) {
      address_[offset / 2] = value;
    } else {
      opl_.setchip(offset / 2);
      opl_.write(address_[offset / 2], value);
    }
  }
  std::uint8_t PortIn(std::uint16_t) override { return 0; }
  void DisableInterrupts() override {}
  void EnableInterrupts() override {}
  // Appends `frames` frames of the left output (both sides carry the same).
  void Render(int frames, std::vector<float>& mono) {
    stereo_.resize(2 * static_cast<std::size_t>(frames));
    opl_.update(stereo_.data(), frames);
    for (int i = 0; i < frames; ++i) mono.push_back(stereo_[2 * i]);
  }

 private:
  CNemuopl opl_;
  int address_[2] = {0, 0};
  std::vector<std::int16_t> stereo_;
};

// What may act on the chip and synthesizer right after the note starts,
// before the first sample.
using AfterStart = std::function<void(Chip&, fm::FmSynth&)>;

// One note held for `seconds` on channel 0 (or a drum key on channel 9)
// after a GM reset, as a song starts; ticks at the driver's period.
inline std::vector<float> RenderNote(int program, int note, int velocity, double seconds, bool drum = false,
                                     const AfterStart& after_start = {}) {
  Chip chip;
  fm::FmSynth synth(chip);
  synth.InitChip();
  for (int b : {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) synth.Put(static_cast<std::uint8_t>(b));
  const int ch = drum ? 9 : 0;
  synth.Put(static_cast<std::uint8_t>(0xC0 | ch));
  synth.Put(static_cast<std::uint8_t>(program));
  synth.Put(static_cast<std::uint8_t>(0x90 | ch));
  synth.Put(static_cast<std::uint8_t>(note));
  synth.Put(static_cast<std::uint8_t>(velocity));
  if (after_start) after_start(chip, synth);
  std::vector<float> out;
  const double frames_per_tick = fm::kTickPeriod * kOplRate / kPitInputHz;
  const long total = std::lround(seconds * kOplRate);
  double next = 0;
  long done = 0;
  while (done < total) {
    synth.Tick();
    next += frames_per_tick;
    const long until = std::min<long>(total, std::lround(next));
    chip.Render(static_cast<int>(until - done), out);
    done = until;
  }
  return out;
}

// ITU-R BS.1770 K-weighting (the shelf that models the head, then a high
// pass that also removes the chip's DC), as two biquads at any rate.
class KWeighting {
 public:
  explicit KWeighting(double rate) {
    const double pi = 3.14159265358979323846;
    {
      const double k = std::tan(pi * 1681.974450955533 / rate);
      const double q = 0.7071752369554196;
      const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
      const double vb = std::pow(vh, 0.4996667741545416);
      const double a0 = 1.0 + k / q + k * k;
      shelf_ = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    {
      const double k = std::tan(pi * 38.13547087602444 / rate);
      const double q = 0.5003270373238773;
      const double a0 = 1.0 + k / q + k * k;
      high_pass_ = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
  }
  double operator()(double x) { return high_pass_(shelf_(x)); }

 private:
  struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double operator()(double x) {
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      return y;
    }
  };
  Biquad shelf_{}, high_pass_{};
};

// K-weighted mean power of frames [from, to), in dB relative to a full-scale
// 16-bit square wave; -inf for silence.
inline double LoudnessDb(const std::vector<float>& mono, double rate, long from, long to) {
  KWeighting k(rate);
  double sum = 0;
  long n = 0;
  for (long i = 0; i < to && i < static_cast<long>(mono.size()); ++i) {
    const double y = k(mono[i] / 32768.0);
    if (i >= from) {
      sum += y * y;
      ++n;
    }
  }
  return n == 0 || sum <= 0 ? -HUGE_VAL : 10.0 * std::log10(sum / static_cast<double>(n));
}

struct Pitch {
  double hz = 0;        // 0: no period found
  double aperiodicity;  // 0 = perfectly periodic .. 1 = noise
};

// The perceived fundamental of frames [from, from + window) by the YIN
// method: the shortest lag at which the sound repeats well, so a missing
// fundamental still counts and a weak one gives way to the octave above.
// Periods between rate / max_hz and rate / min_hz are considered.
inline Pitch EstimatePitch(const std::vector<float>& mono, double rate, long from, int window, double min_hz,
                           double max_hz) {
  const int min_lag = std::max(2, static_cast<int>(rate / max_hz));
  const int max_lag = static_cast<int>(rate / min_hz) + 1;
  if (from + window + max_lag + 1 > static_cast<long>(mono.size())) return {0, 1};
  std::vector<double> d(max_lag + 2, 0.0);
  const float* x = mono.data() + from;
  for (int lag = 1; lag <= max_lag + 1; ++lag) {
    double sum = 0;
    for (int j = 0; j < window; ++j) {
      const double diff = x[j] - x[j + lag];
      sum += diff * diff;
    }
    d[lag] = sum;
  }
  std::vector<double> norm(max_lag + 2, 1.0);
  double running = 0;
  for (int lag = 1; lag <= max_lag + 1; ++lag) {
    running += d[lag];
    norm[lag] = running > 0 ? d[lag] * lag / running : 1.0;
  }
  // A shorter lag wins only if the sound repeats there nearly as well as at
  // the best lag: a strong third harmonic alone does not make the pitch.
  const double deepest = *std::min_element(norm.begin() + min_lag, norm.begin() + max_lag + 1);
  const double threshold = std::min(0.15, deepest + 0.03);
  int best = -1;
  for (int lag = min_lag; lag <= max_lag; ++lag) {
    if (norm[lag] < threshold) {
      while (lag < max_lag && norm[lag + 1] < norm[lag]) ++lag;
      best = lag;
      break;
    }
  }
  if (best < 0) best = static_cast<int>(std::min_element(norm.begin() + min_lag, norm.begin() + max_lag + 1) - norm.begin());
  // A parabola through the dip and its neighbours places it between samples.
  double lag = best;
  const double a = norm[best - 1], b = norm[best], c = norm[best + 1];
  if (a - 2 * b + c > 0) lag += 0.5 * (a - c) / (a - 2 * b + c);
  return {rate / lag, norm[best]};
}

// The fundamental of a program held at `note`, from 0.1 s on, once the
// attack has settled; two octaves either side of the note are considered.
inline Pitch ProgramPitch(int program, int note) {
  const auto pcm = RenderNote(program, note, 100, 0.6);
  const double expected = 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
  return EstimatePitch(pcm, kOplRate, kOplRate / 10, 4096, expected / 4.5, expected * 4.5);
}

inline double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double Cents(double hz, double reference_hz) { return 1200.0 * std::log2(hz / reference_hz); }

}  // namespace fm_measure
