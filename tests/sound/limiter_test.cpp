// The soft synthesizer's peak limiter: nothing over full scale gets
// through, and a signal that never reaches the ceiling is left bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "host/audio_limiter.h"

namespace {

constexpr int kRate = 48000;

// `seconds` of a stereo sine, the right side at half the left's amplitude.
std::vector<float> Sine(double amplitude, double hz, double seconds) {
  std::vector<float> out;
  const int frames = static_cast<int>(seconds * kRate);
  for (int i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * i / kRate);
    out.push_back(static_cast<float>(v));
    out.push_back(static_cast<float>(v / 2));
  }
  return out;
}

float Peak(const std::vector<float>& s, std::size_t from = 0) {
  float peak = 0;
  for (std::size_t i = from; i < s.size(); ++i) peak = std::max(peak, std::fabs(s[i]));
  return peak;
}

TEST(PeakLimiter, AQuietSignalPassesBitForBit) {
  const std::vector<float> in = Sine(0.9, 440, 1.0);
  std::vector<float> out = in;
  host::PeakLimiter limiter(kRate);
  limiter.Process(out.data(), static_cast<int>(out.size() / 2));
  EXPECT_EQ(out, in);
}

struct OverCase {
  const char* name;
  double amplitude;
  double hz;
};

TEST(PeakLimiter, AnOverFullSignalNeverExceedsFullScale) {
  const OverCase cases[] = {
      {"just over", 1.01, 440}, {"four times over", 4.0, 440}, {"low", 3.0, 30}, {"high", 2.0, 15000},
      {"a hundred times over", 100.0, 1000},
  };
  for (const OverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Quiet, then the loud burst in blocks of odd sizes, then quiet again.
    std::vector<float> signal = Sine(0.5, c.hz, 0.5);
    const std::vector<float> loud = Sine(c.amplitude, c.hz, 0.5);
    signal.insert(signal.end(), loud.begin(), loud.end());
    const std::vector<float> tail = Sine(0.5, c.hz, 2.0);
    signal.insert(signal.end(), tail.begin(), tail.end());
    host::PeakLimiter limiter(kRate);
    const int frames = static_cast<int>(signal.size() / 2);
    for (int at = 0; at < frames;) {
      const int block = std::min(frames - at, 1 + at % 777);
      limiter.Process(signal.data() + 2 * at, block);
      at += block;
    }
    EXPECT_LE(Peak(signal), 1.0f);
    EXPECT_LE(Peak(signal), host::PeakLimiter::kCeiling * 1.0001f);
    // The burst was brought to the ceiling, not far below it.
    EXPECT_GE(Peak(signal), host::PeakLimiter::kCeiling * 0.99f);
    // Two seconds after the burst the gain is back: the quiet part is untouched.
    EXPECT_EQ(limiter.gain(), 1.0f);
  }
}

TEST(PeakLimiter, BothSidesShareOneGain) {
  // The left side alone goes over; the right keeps its ratio to the left.
  std::vector<float> s = Sine(2.0, 440, 0.2);
  host::PeakLimiter limiter(kRate);
  limiter.Process(s.data(), static_cast<int>(s.size() / 2));
  for (std::size_t i = 0; i < s.size(); i += 2) EXPECT_NEAR(s[i + 1], s[i] / 2, 1e-6f) << "frame " << i / 2;
}

}  // namespace
