// SEQDECK itself playing a song through the UART, serial and GM emulation
// drivers on the simulated clock, in a program directory of its own. The
// reference for "the bytes the host put" is a test build of the UART driver
// that writes every byte to the card the moment it is put.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Capture {
  std::vector<std::string> ports;
  Bytes bytes;
  std::vector<long long> us;
};

Capture ReadCapture(const fs::path& path) {
  Capture c;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    long long us = 0;
    std::string port, hex;
    if (!(s >> us >> port >> hex)) continue;
    c.us.push_back(us);
    c.ports.push_back(port);
    c.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex, nullptr, 16)));
  }
  return c;
}

// The GM emulation's output mapping, from its channel table.
Bytes GmEmulated(const Bytes& in) {
  constexpr std::array<int, 16> kMap{1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 0, 0, 0, 0, 0, 0};
  Bytes out;
  int status = 0, position = 0;
  bool sysex = false;
  for (std::uint8_t b : in) {
    if (b == 0xF0 || b == 0xF7) {
      sysex = b == 0xF0;
      out.push_back(b);
    } else if (b & 0x80) {
      sysex = false;
      status = (b & 0xF0) | kMap[b & 0x0F];
      position = 0;
      out.push_back(static_cast<std::uint8_t>(status));
    } else if (sysex) {
      out.push_back(b);
    } else {
      const bool controller = (status & 0xF0) == 0xB0 && position % 2 == 0;
      ++position;
      out.push_back(controller && b == 120 ? 123 : b);
    }
  }
  return out;
}

class PlayThroughDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path program = SEQDECK_PROGRAM_DIR;
    song_ = fs::path(SEQDECK_SHARED_DIR) / "demos" / "demo0001.mid";
    if (!fs::exists(song_)) GTEST_SKIP() << "no demo song under " << SEQDECK_SHARED_DIR;
    std::string pattern = (fs::temp_directory_path() / "udXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy_file(program / "english.txl", dir_ / "english.txl");
    for (const char* name : {"midi_ipx", "midi_com", "midi_lkn"}) {
      fs::copy_file(program / (std::string(name) + ".drv"), dir_ / (std::string(name) + ".drv"));
    }
    fs::copy_file(fs::path(SEQDECK_UART_TEST_DRIVER_DIR) / "uartdir.drv", dir_ / "uartdir.drv");
    fs::create_directory(dir_ / "songs000");
    std::ofstream(dir_ / "machine.ini") << "[mpu401]\npresent = yes\nbase = 0x330\nirq = 5\nout = none\nin = none\n"
                                           "[com2]\npresent = yes\nconnect = none\n[audio]\ndevice = none\n";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Runs SEQDECK with `driver` (and the synthesizer type `mode` where the
  // driver has one); returns the capture.
  Capture Run(const std::string& driver, int mode, const std::string& arguments) {
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary)
        << "[MIDI DRIVER]\r\n" << driver
        << "\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\noff,5\r\n"
           "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nsongs000\r\n";
    const std::string m = std::to_string(mode);
    std::ofstream(dir_ / "midi_ipx.cfg", std::ios::binary)
        << "[MIDI PORT]\r\n816\r\n[INTERRUPT]\r\n5\r\n[SYNTHESIZER TYPE]\r\n" << m << "\r\n";
    std::ofstream(dir_ / "uartdir.cfg", std::ios::binary)
        << "[MIDI PORT]\r\n816\r\n[INTERRUPT]\r\n5\r\n[SYNTHESIZER TYPE]\r\n" << m << "\r\n";
    std::ofstream(dir_ / "midi_com.cfg", std::ios::binary) << "[SERIAL PORT]\r\n760\r\n[SYNTHESIZER TYPE]\r\n" << m
                                                           << "\r\n";
    fs::remove(dir_ / "out.cap");
    const std::string command = "cd '" + dir_.string() + "' && '" + std::string(SEQDECK_PROGRAM_DIR) +
                                "/seqdeck' --headless --clock=sim --machine=machine.ini --capture-midi=out.cap " +
                                arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return ReadCapture(dir_ / "out.cap");
  }
  Capture Play(const std::string& driver, int mode) { return Run(driver, mode, "--play=" + song_.string()); }

  static int NoteOns(const Bytes& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < b.size(); ++i) n += (b[i] & 0xF0) == 0x90 && b[i + 2] != 0;
    return n;
  }

  fs::path song_;
  fs::path dir_;
};

TEST_F(PlayThroughDriver, UartPortCardSendsExactlyWhatTheHostPut) {
  const Capture direct = Play("uartdir", 1);
  const Capture paced = Play("midi_ipx", 1);
  ASSERT_GT(NoteOns(direct.bytes), 100) << "the song played";
  EXPECT_EQ(paced.bytes, direct.bytes);
  for (const std::string& port : paced.ports) ASSERT_EQ(port, "mpu401@330");
  // The reset first: reset all controllers on every channel, then the VQ reset.
  Bytes reset;
  for (int n = 0; n < 16; ++n) reset.insert(reset.end(), {static_cast<std::uint8_t>(0xB0 + n), 0x79, 0x00});
  reset.insert(reset.end(), {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
  ASSERT_GE(paced.bytes.size(), reset.size());
  EXPECT_EQ(Bytes(paced.bytes.begin(), paced.bytes.begin() + static_cast<long>(reset.size())), reset);
}

TEST_F(PlayThroughDriver, SerialDriverOnCom2SendsExactlyWhatTheHostPut) {
  const Capture direct = Play("uartdir", 2);
  const Capture serial = Play("midi_com", 2);
  ASSERT_GT(NoteOns(direct.bytes), 100);
  EXPECT_EQ(serial.bytes, direct.bytes);
  for (const std::string& port : serial.ports) ASSERT_EQ(port, "com2");
}

TEST_F(PlayThroughDriver, GmEmulationSendsTheDownloadThenTheMappedStream) {
  const Capture direct = Play("uartdir", 2);
  const Capture emulated = Play("midi_lkn", 2);
  ASSERT_GT(emulated.bytes.size(), 1920u);
  const Bytes download(emulated.bytes.begin(), emulated.bytes.begin() + 1920);
  for (std::size_t i = 0; i < 1920; i += 15) {
    EXPECT_EQ(download[i], 0xF0);
    EXPECT_EQ(download[i + 3], 0x16) << "the module's model number";
    EXPECT_EQ(download[i + 14], 0xF7);
  }
  EXPECT_EQ(Bytes(emulated.bytes.begin() + 1920, emulated.bytes.end()), GmEmulated(direct.bytes));
}

TEST_F(PlayThroughDriver, MidiInputComesBackOutAsThru) {
  std::ofstream(dir_ / "thru.txt") << "wait 1500\nmidi-in 91 3c 40 3c 00\nwait 500\nquit\n";
  const Capture c = Run("midi_ipx", 1, "--script=" + (dir_ / "thru.txt").string());
  // Everything from the input's arrival until the program's own reset at the end.
  std::size_t first = 0;
  while (first < c.us.size() && c.us[first] < 1'500'000) ++first;
  ASSERT_LT(first, c.bytes.size());
  const Bytes thru(c.bytes.begin() + static_cast<long>(first),
                   c.bytes.begin() + static_cast<long>(std::min(first + 6, c.bytes.size())));
  EXPECT_EQ(thru, (Bytes{0x91, 0x3C, 0x40, 0x91, 0x3C, 0x00}));
  EXPECT_LT(c.us[first], 1'510'000) << "thru leaves within milliseconds";
}

}  // namespace
