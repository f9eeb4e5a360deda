// Every program sounds at the note it is played at: the perceived
// fundamental of each program held at note 60 through the real OPL3
// emulator, against 261.6 Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "fmtune/fm_measure.h"

namespace {

using fm_measure::Cents;
using fm_measure::EstimatePitch;
using fm_measure::kOplRate;

std::vector<float> Partials(double f0, const std::vector<std::pair<int, double>>& harmonics) {
  std::vector<float> out(kOplRate / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double v = 0;
    for (const auto& [h, amplitude] : harmonics) v += amplitude * std::sin(2 * M_PI * f0 * h * i / kOplRate);
    out[i] = static_cast<float>(8000 * v);
  }
  return out;
}

TEST(FmPitchEstimate, FindsTheFundamentalAPersonHears) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, double>> harmonics;
    double heard;  // times f0
  };
  const Case cases[] = {
      {"sine", {{1, 1.0}}, 1},
      {"missing fundamental", {{2, 1.0}, {3, 1.0}, {4, 1.0}}, 1},
      {"weak fundamental under equal harmonics", {{1, 0.4}, {2, 1.0}, {3, 1.0}, {4, 1.0}}, 1},
      {"only even harmonics: an octave up", {{2, 1.0}, {4, 0.5}, {6, 0.3}}, 2},
      {"a doubled carrier with faint sidebands", {{1, 0.01}, {2, 1.0}, {3, 0.01}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double f0 = 261.63;
    const auto p = EstimatePitch(Partials(f0, c.harmonics), kOplRate, kOplRate / 10, 4096, f0 / 4.5, f0 * 4.5);
    EXPECT_NEAR(Cents(p.hz, f0 * c.heard), 0, 10);
  }
}

// Programs without one clear pitch (see tools/genmidi): bells and a shamisen
// whose partials step by 7/2 of the note, rain, guitar harmonics, blown
// bottle, the music box, the drums that sweep down and the effects.
const std::set<int> kNoClearPitch = {9, 10, 31, 76, 96, 106, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

TEST(FmPitch, EveryPitchedProgramSoundsAtNote60) {
  const double c4 = 440.0 * std::pow(2.0, -9.0 / 12.0);
  for (int program = 0; program < 128; ++program) {
    if (kNoClearPitch.count(program)) continue;
    const auto p = fm_measure::ProgramPitch(program, 60);
    ASSERT_GT(p.hz, 0) << program;
    // Within a quarter tone, in the right octave.
    EXPECT_NEAR(Cents(p.hz, c4), 0, 50) << "program " << program << " sounds at " << p.hz << " Hz";
  }
}

}  // namespace
