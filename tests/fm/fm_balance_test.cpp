// The programs in balance: each program's loudness at note 60, velocity 100,
// over its first second through the real OPL3 emulator, against the same
// program through FluidSynth (tests/fm/fluid_loudness.tsv, made by
// `fmtune reference /usr/share/sounds/sf2/TimGM6mb.sf2`), after one global
// offset: that of the records the driver fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/fm/fm_tables.h"
#include "fmtune/fm_measure.h"

namespace {

using fm_measure::kOplRate;

constexpr double kBand = 4.0;

struct Figures {
  double first, onset, early, held;
};

// Rows "N" for programs and "drumN" for drum keys.
std::map<std::string, Figures> ReadReference() {
  std::map<std::string, Figures> ref;
  std::ifstream in(FM_LOUDNESS_REFERENCE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line[0] == 'p') continue;
    std::istringstream s(line);
    std::string name;
    Figures f{};
    if (s >> name >> f.first >> f.onset >> f.early >> f.held) ref[name] = f;
  }
  return ref;
}

double Window(const std::vector<float>& pcm, double from, double to) {
  return fm_measure::LoudnessDb(pcm, kOplRate, std::lround(from * kOplRate), std::lround(to * kOplRate));
}

double FirstSecond(const std::vector<float>& pcm) { return Window(pcm, 0, 1); }

class FmBalance : public ::testing::Test {
 protected:
  void SetUp() override {
    ref_ = ReadReference();
    ASSERT_EQ(ref_.size(), 128u + 27u) << "reference " << FM_LOUDNESS_REFERENCE;
    for (int program : {0, 1, 6}) {
      offset_ += (FirstSecond(fm_measure::RenderNote(program, 60, 100, 1.0)) - ref_[std::to_string(program)].first) / 3;
    }
  }
  std::map<std::string, Figures> ref_;
  double offset_ = 0;
};

// Sounds one FM voice cannot make as loud as the reference relative to the
// driver's own piano: their carriers are at full level and hold (or decay
// as the reference does), and FluidSynth's samples are louder still. Each
// keeps its measured shortfall (dB); the test fails if one gets worse by
// more than half a decibel, or if one reaches the band and should leave the list.
const std::map<std::string, double> kTooQuiet = {
    {"7", -5.2},  {"20", -4.2},  {"22", -4.0},  {"30", -5.8},  {"41", -5.3},  {"42", -8.1},
    {"44", -4.5}, {"62", -4.0},  {"78", -4.5},  {"83", -6.3},  {"85", -4.1},  {"97", -4.0},
    {"110", -6.5},
    // Drum keys: 36 and 38 are the driver's own records; the bank's kicks,
    // toms and clap are at full carrier level.
    {"drum29", -7.2}, {"drum30", -9.8}, {"drum35", -13.8}, {"drum36", -5.8}, {"drum38", -6.3},
    {"drum40", -7.5}, {"drum41", -6.9}, {"drum43", -5.0},  {"drum45", -5.0}, {"drum47", -6.3},
    {"drum48", -5.3},
};

void ExpectInBalance(const std::string& name, double error) {
  const auto listed = kTooQuiet.find(name);
  if (listed == kTooQuiet.end()) {
    EXPECT_LE(std::fabs(error), kBand) << name << " is " << error << " dB off the reference";
  } else {
    EXPECT_GE(error, listed->second - 0.5) << name << " got quieter: " << error << " dB";
    EXPECT_LT(error, -kBand + 0.1) << name << " is now within the band (" << error << " dB): unlist it";
  }
}

TEST_F(FmBalance, EveryProgramMatchesTheReferenceAfterOneOffset) {
  for (int program = 0; program < 128; ++program) {
    const std::string name = std::to_string(program);
    const double fm = FirstSecond(fm_measure::RenderNote(program, 60, 100, 1.0));
    ExpectInBalance(name, fm - ref_[name].first - offset_);
  }
}

TEST_F(FmBalance, EveryMappedDrumKeyMatchesTheReferenceAfterTheSameOffset) {
  for (int key = 0; key < 128; ++key) {
    if (fm::DrumMap[key] == 0) continue;
    const std::string name = "drum" + std::to_string(key);
    const double fm = FirstSecond(fm_measure::RenderNote(0, key, 100, 1.0, true));
    ExpectInBalance(name, fm - ref_[name].first - offset_);
  }
}

// Where the reference holds a note (it loses under 3 dB from 0.2..0.5 s to
// 1.5..2 s), so does the FM program: the bank let strings, basses, organs
// and pads fade by 18 to 65 dB.
TEST_F(FmBalance, HeldNotesOfSustainedProgramsStay) {
  int sustained = 0;
  for (int program = 0; program < 128; ++program) {
    const Figures& r = ref_[std::to_string(program)];
    if (r.early - r.held >= 3) continue;
    ++sustained;
    const auto pcm = fm_measure::RenderNote(program, 60, 100, 2.0);
    const double drop = Window(pcm, 0.2, 0.5) - Window(pcm, 1.5, 2.0);
    EXPECT_LE(drop, 5.0) << "program " << program << " fades by " << drop << " dB while held";
  }
  EXPECT_GT(sustained, 40);  // the reference's organs, strings, reeds, pipes and pads
}

}  // namespace
