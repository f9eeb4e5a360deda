// `seqdeck song.mid` through its own command line, headless on the simulated
// clock, with the UART port driver and the MIDI capture: the song plays from
// its start and the program stays open after its end, unlike --play.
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
using test_support::ProcessResult;
using test_support::RunSeqdeckIn;

struct Sent {
  long long us;
  int byte;
};

std::vector<Sent> ReadCapture(const fs::path& path) {
  std::vector<Sent> sent;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    long long us = 0;
    std::string port, hex;
    if (s >> us >> port >> hex) sent.push_back({us, std::stoi(hex, nullptr, 16)});
  }
  return sent;
}

// When the three bytes first left, or -1.
long long MessageAt(const std::vector<Sent>& sent, int status, int data1, int data2) {
  for (std::size_t i = 0; i + 2 < sent.size(); ++i) {
    if (sent[i].byte == status && sent[i + 1].byte == data1 && sent[i + 2].byte == data2) return sent[i].us;
  }
  return -1;
}

// Format 0, 96 ticks per quarter, 120 beats per minute: note 60 at 0 s,
// note 62 from 1 s to 1.5 s (note-on with velocity 0), the end at 2 s.
std::string TwoNoteSong() {
  const std::string track = std::string("\x00\x90\x3C\x40", 4) + std::string("\x60\x90\x3C\x00", 4) +
                            std::string("\x60\x90\x3E\x40", 4) + std::string("\x60\x90\x3E\x00", 4) +
                            std::string("\x60\xFF\x2F\x00", 4);
  std::string smf("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00", 21);
  return smf + static_cast<char>(track.size()) + track;
}

class OpenSongProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path program = SEQDECK_PROGRAM_DIR;
    if (!fs::exists(program / "seqdeck") || !fs::exists(program / "midi_ipx.drv")) {
      GTEST_SKIP() << "seqdeck or midi_ipx.drv is not built in " << SEQDECK_PROGRAM_DIR;
    }
    std::string pattern = (fs::temp_directory_path() / "osXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy_file(program / "english.txl", dir_ / "english.txl");
    fs::copy_file(program / "midi_ipx.drv", dir_ / "midi_ipx.drv");
    fs::create_directory(dir_ / "songs000");
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary)
        << "[MIDI DRIVER]\r\nmidi_ipx\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\n"
           "off,5\r\n[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nsongs000\r\n";
    std::ofstream(dir_ / "machine.ini") << "[mpu401]\nout = none\n[audio]\ndevice = none\n";
    std::ofstream(dir_ / "song.mid", std::ios::binary) << TwoNoteSong();
    std::ofstream(dir_ / "quit.txt") << "wait 10000\nquit\n";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  ProcessResult Run(const std::string& arguments) {
    return RunSeqdeckIn(dir_, "--headless --clock=sim --machine=machine.ini --capture-midi=out.cap " + arguments);
  }

  fs::path dir_;
};

TEST_F(OpenSongProgram, PlaysFromTheStartAndStaysOpenAfterTheEnd) {
  const ProcessResult run = Run("--script=quit.txt song.mid");
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<Sent> sent = ReadCapture(dir_ / "out.cap");
  ASSERT_FALSE(sent.empty());
  const long long first_on = MessageAt(sent, 0x90, 0x3C, 0x40);
  const long long second_on = MessageAt(sent, 0x90, 0x3E, 0x40);
  const long long second_off = MessageAt(sent, 0x90, 0x3E, 0x00);
  // The note at the song's very start is played, before the one at 1 s.
  ASSERT_GE(first_on, 0);
  ASSERT_GT(second_on, first_on);
  // Half a second of song time, within one byte period of the port's pacing
  // (1300 timer counts, 1.09 ms).
  EXPECT_NEAR(second_off - second_on, 500000, 1100);
  // The song ended half a second after its last note, seconds before the
  // script's quit at 10 s; the program went on until then, and its end
  // still resets the module.
  EXPECT_LT(second_off + 500000, 8000000);
  EXPECT_GE(sent.back().us, 10000000);
  EXPECT_NE(run.out.find("SEQDECK V 1.25"), std::string::npos);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The two messages on the desktop, compared with reviewed screenshots: a
// song the reader cannot use, and one on no drive of the PC (drive C: here
// is the test's directory alone).
TEST_F(OpenSongProgram, SongsThatDoNotOpenShowTheirMessageOnTheDesktop) {
  std::ofstream(dir_ / "machine.ini") << "[drives]\nc = " << dir_.string()
                                      << "\n[mpu401]\nout = none\n[audio]\ndevice = none\n";
  std::string pattern = (fs::temp_directory_path() / "oxXXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path elsewhere = pattern;
  std::ofstream(elsewhere / "x.mid", std::ios::binary) << TwoNoteSong();
  const struct {
    std::string song, expected;
  } cases[] = {
      {"missing.mid", "format_error.png"},
      {(elsewhere / "x.mid").string(), "outside_drives.png"},
  };
  for (const auto& c : cases) {
    const fs::path shot = dir_ / c.expected;
    std::ofstream(dir_ / "shot.txt") << "wait 5000\nshot " << shot.string() << "\nquit\n";
    const ProcessResult run = Run("--script=shot.txt " + c.song);
    EXPECT_EQ(run.exit_code, 0) << c.song;
    const fs::path expected_path = fs::path(SEQDECK_SOURCE_DIR) / "tests/host/expected" / c.expected;
    if (std::getenv("SEQDECK_UPDATE_SHOTS")) fs::copy_file(shot, expected_path, fs::copy_options::overwrite_existing);
    const std::string expected = ReadBytes(expected_path);
    ASSERT_FALSE(expected.empty()) << c.expected;
    EXPECT_TRUE(ReadBytes(shot) == expected) << "the screen differs from tests/host/expected/" << c.expected;
  }
  std::error_code ignored;
  fs::remove_all(elsewhere, ignored);
}

TEST_F(OpenSongProgram, BatchPlayStillEndsWithItsSong) {
  const ProcessResult run = Run("--play=song.mid");
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<Sent> sent = ReadCapture(dir_ / "out.cap");
  ASSERT_FALSE(sent.empty());
  EXPECT_LT(sent.back().us, 3000000);
}

TEST_F(OpenSongProgram, SeqdeckParametersKeepTheirExitCodesBesideASong) {
  struct Case {
    const char* arguments;
    int exit_code;
    const char* printed;
  } cases[] = {
      {"/? song.mid", 3, "/?"},
      {"/x song.mid", 3, "\"/x\""},
      {"song.mid /x", 3, "\"/x\""},  // the song is no parameter: /x is the first
      {"--script=quit.txt /d3 song.mid", 0, "SEQDECK V 1.25"},
      {"--script=quit.txt missing.mid", 0, "SEQDECK V 1.25"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = Run(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments;
    EXPECT_NE(run.out.find(c.printed), std::string::npos) << c.arguments << "\n" << run.out;
  }
}

}  // namespace
