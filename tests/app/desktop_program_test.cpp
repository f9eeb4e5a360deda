// The desktop through the whole program under the simulated clock: a demo
// song loaded through the file requester and played while a script turns knobs, moves faders and sliders, mutes
// and solos, and opens the instrument requester and the chord window. Every step's screen is
// compared with a reviewed PNG in tests/app/expected; with
// SEQDECK_UPDATE_SHOTS set the PNGs are written there instead (review them
// before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_seqdeck.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kCfg =
    "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\noff,5\r\n"
    "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nsongs000\r\n";

// Each step: script lines, then the screenshot of that name.
struct Step {
  std::string name;
  std::string lines;
};
const std::vector<Step> kSteps{
    // The information requester closes itself; F5 opens the file requester.
    {"desktop_file_requester", "wait 3500\nkey F5\nwait 2000\n"},
    // A double click on the first song loads it, a click on Play plays it.
    {"desktop_playing", "dblclick 160 133\nwait 1500\nclick 570 35\nwait 2500\n"},
    // Channel 1's pan knob turned right, channel 2's fader up, channel 3
    // off and channel 4 solo.
    {"desktop_mixed",
     "move 14 111\ndown\nmove 30 111\nmove 44 111\nup\nwait 200\n"
     "move 36 243\ndown\nmove 36 200\nmove 36 180\nup\nwait 200\n"
     "click 60 96\nwait 200\nclick 83 96\nwait 200\nclick 83 96\nwait 300\n"},
    // The tempo knob dragged right, the transpose slider paged up twice and
    // the time knob dragged on: the song stops for the drag and plays on
    // from where the knob was let go.
    {"desktop_sliders",
     "move 560 117\ndown\nmove 600 117\nup\nwait 200\n"
     "click 620 146\nwait 200\nclick 620 146\nwait 300\n"
     "move 530 88\ndown\nmove 560 88\nmove 575 88\nup\nwait 1000\n"},
    // Channel 1's instrument requester; a click on Strings tries it.
    {"desktop_instruments", "click 426 164\nwait 500\nclick 490 73\nwait 300\n"},
    {"desktop_after_requester", "click 318 281\nwait 500\n"},
    // The chord window while the song plays, then closed.
    {"desktop_chord_playing", "key Alt-F9\nwait 1500\n"},
    {"desktop_chord_closed", "click 319 191\nwait 500\n"},
    // The MIDI input chooser opens as a row to its left; a click on "2"
    // chooses channel 2.
    {"desktop_midi_in_open", "click 628 296\nwait 300\n"},
    {"desktop_midi_in_chosen", "click 310 296\nwait 300\n"},
};

class DeskTopProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = SEQDECK_PROGRAM_DIR;
    song_ = program_ / "SONGS000" / "demo0001.mid";
    if (!fs::exists(program_ / "seqdeck") || !fs::exists(program_ / "english.txl") || !fs::exists(song_)) {
      GTEST_SKIP() << "seqdeck, english.txl or the demo songs are not built in " << SEQDECK_PROGRAM_DIR;
    }
    std::string pattern = (fs::temp_directory_path() / "dkXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy_file(program_ / "english.txl", dir_ / "english.txl");
    fs::create_directory(dir_ / "songs000");
    fs::copy_file(song_, dir_ / "songs000" / "demo0001.mid");
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary) << kCfg;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  fs::path program_;
  fs::path song_;
  fs::path dir_;
};

TEST_F(DeskTopProgram, AScriptedSessionDrawsEveryStepAsReviewed) {
  std::string script;
  for (const Step& s : kSteps) script += s.lines + "shot " + (dir_ / (s.name + ".png")).string() + "\n";
  script += "quit\n";
  std::ofstream(dir_ / "session.txt") << script;
  // Drive C: is the test's folder, so the file requester shows the same path
  // in every run.
  std::ofstream(dir_ / "machine.ini") << "[drives]\nc = " << dir_.string() << "\n";
  const test_support::ProcessResult run = test_support::RunSeqdeckIn(
      dir_, "--headless --clock=sim --machine=" + (dir_ / "machine.ini").string() +
                " --script=" + (dir_ / "session.txt").string());
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const fs::path expected = fs::path(SEQDECK_SOURCE_DIR) / "tests/app/expected";
  const bool update = std::getenv("SEQDECK_UPDATE_SHOTS") != nullptr;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    const std::string shot = ReadFile(dir_ / (s.name + ".png"));
    ASSERT_FALSE(shot.empty()) << "no screenshot";
    if (update) {
      fs::create_directories(expected);
      std::ofstream(expected / (s.name + ".png"), std::ios::binary) << shot;
      continue;
    }
    EXPECT_TRUE(shot == ReadFile(expected / (s.name + ".png")))
        << "differs from tests/app/expected/" << s.name << ".png";
  }
}

}  // namespace
