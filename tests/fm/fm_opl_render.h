// Test harness: the synthesizer's port writes played into a real OPL3
// emulator (Nuked OPL3 through libadplug), rendered on a simulated clock
// with the tick routine at its period.
#pragma once

#include <adplug/nemuopl.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "drivers/fm/fm_synth.h"

namespace fm_test {

inline constexpr int kOplRate = 49716;
inline constexpr double kPitInputHz = 1193180.0;

class OplChip : public fm::ChipPortsType {
 public:
  explicit OplChip(std::uint16_t base = 0x220) : base_(base), opl_(kOplRate) { opl_.init(); }

  void PortOut(std::uint16_t port, std::uint8_t value) override {
    const int offset = port - base_;
    if (offset < 0 || offset > 3) return;
    const int bank = offset / 2;
    if (offset % 2 == 0) {
      address_[bank] = value;
    } else {
      opl_.setchip(bank);
      opl_.write(address_[bank], value);
      ++writes_;
    }
  }
  std::uint8_t PortIn(std::uint16_t) override { return 0; }
  void DisableInterrupts() override {}
  void EnableInterrupts() override {}

  // Appends `frames` stereo frames to `out`.
  void Render(int frames, std::vector<std::int16_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + 2 * static_cast<std::size_t>(frames));
    opl_.update(out.data() + at, frames);
  }
  long writes() const { return writes_; }

 private:
  std::uint16_t base_;
  int address_[2] = {0, 0};
  CNemuopl opl_;
  long writes_ = 0;
};

// Renders `seconds` of sound, running the tick routine every 5681 timer
// counts; `at_tick(n)` may feed MIDI bytes before tick n.
template <typename AtTick>
std::vector<std::int16_t> RenderTicks(fm::FmSynth& synth, OplChip& chip, double seconds, AtTick at_tick) {
  std::vector<std::int16_t> out;
  const double frames_per_tick = fm::kTickPeriod * kOplRate / kPitInputHz;
  const long total = std::lround(seconds * kOplRate);
  double next = 0;
  long done = 0;
  for (long tick = 0; done < total; ++tick) {
    at_tick(tick);
    synth.Tick();
    next += frames_per_tick;
    const long until = std::min<long>(total, std::lround(next));
    if (until > done) chip.Render(static_cast<int>(until - done), out);
    done = until;
  }
  return out;
}

// Power of one frequency in the left channel of frames [from, to).
inline double Goertzel(const std::vector<std::int16_t>& stereo, long from, long to, double hz) {
  const double w = 2.0 * M_PI * hz / kOplRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (long i = from; i < to; ++i) {
    // Hann window keeps neighbouring semitones apart.
    const double win = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i - from) / (to - from - 1));
    const double s0 = win * stereo[2 * i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The frequency the chip plays for a pitch in the driver's units.
inline double PitchHz(int pitch) {
  const int block = pitch / 343;
  const int fnum = 343 + pitch % 343;
  return fnum * static_cast<double>(kOplRate) / std::ldexp(1.0, 20 - block);
}

}  // namespace fm_test
