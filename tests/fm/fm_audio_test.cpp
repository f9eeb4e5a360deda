// The synthesizer through a real OPL3 emulator: what comes out is audible
// and at the right pitches.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "drivers/fm/fm_tables.h"
#include "fm/fm_opl_render.h"

namespace {

using fm_test::Goertzel;
using fm_test::OplChip;
using fm_test::PitchHz;
using fm_test::RenderTicks;

// Notes 36..96 ranked by their power in the rendered sound, strongest first.
std::vector<int> RankNotes(const std::vector<std::int16_t>& pcm, long from, long to) {
  std::vector<std::pair<double, int>> powers;
  for (int note = 36; note <= 96; ++note) {
    powers.push_back({Goertzel(pcm, from, to, PitchHz(fm::PitchTable[note])), note});
  }
  std::sort(powers.rbegin(), powers.rend());
  std::vector<int> ranked;
  for (const auto& p : powers) ranked.push_back(p.second);
  return ranked;
}

double Rms(const std::vector<std::int16_t>& pcm, long from, long to) {
  double sum = 0;
  for (long i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
  return std::sqrt(sum / static_cast<double>(2 * (to - from)));
}

TEST(FmAudio, CMajorChordSoundsAtItsThreeNotes) {
  struct Case {
    int program;
    int first_voice_bank;  // voices 9.. live in bank 1
    std::vector<int> sounding;
  };
  const Case cases[] = {
      {0, 0, {60, 64, 67}},
      {0, 1, {60, 64, 67}},
      {19, 0, {60, 64, 67}},  // a patch taken from the bank, at concert pitch too
      {32, 1, {60, 64, 67}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    OplChip chip;
    fm::FmSynth synth(chip);
    synth.InitChip();
    if (c.first_voice_bank == 1) {
      // Occupy bank 0 with silent notes so the chord plays on voices of bank 1.
      for (int b : {0xB1, 7, 0, 0x91}) synth.Put(static_cast<std::uint8_t>(b));
      for (int i = 0; i < 9; ++i) {
        synth.Put(static_cast<std::uint8_t>(40 + i));
        synth.Put(100);
      }
    }
    const auto pcm = RenderTicks(synth, chip, 0.6, [&](long tick) {
      if (tick != 0) return;
      for (int b : {0xC0, c.program, 0x90, 60, 110, 64, 110, 67, 110}) synth.Put(static_cast<std::uint8_t>(b));
    });
    const long from = fm_test::kOplRate / 10;
    const long to = static_cast<long>(pcm.size() / 2);
    EXPECT_GT(Rms(pcm, from, to), 300.0) << "audible";
    const auto ranked = RankNotes(pcm, from, to);
    std::vector<int> top(ranked.begin(), ranked.begin() + 3);
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, c.sounding);
  }
}

}  // namespace
