// SEQDECK itself playing a song through the UART, serial and GM emulation
// drivers on the simulated clock, in a program directory of its own. The
// reference for "the bytes the host put" is a test build of the UART driver
// that writes every byte to the card the moment it is put; since that is the
// program compared with itself, small songs are also checked against whole
// streams written out by hand from the rules.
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

class ProgramPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path program = SEQDECK_PROGRAM_DIR;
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
  Capture Run(const std::string& driver, int mode, const std::string& arguments, int exit_status = 0) {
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
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit_status) << command;
    return ReadCapture(dir_ / "out.cap");
  }
  // A song written into the program directory.
  std::string SongFile(const std::string& name, const Bytes& smf) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()),
                                                       static_cast<std::streamsize>(smf.size()));
    return (dir_ / name).string();
  }

  static int NoteOns(const Bytes& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < b.size(); ++i) n += (b[i] & 0xF0) == 0x90 && b[i + 2] != 0;
    return n;
  }

  fs::path dir_;
};

class PlayThroughDriver : public ProgramPlay {
 protected:
  void SetUp() override {
    song_ = fs::path(SEQDECK_SHARED_DIR) / "demos" / "demo0001.mid";
    if (!fs::exists(song_)) GTEST_SKIP() << "no demo song under " << SEQDECK_SHARED_DIR;
    ProgramPlay::SetUp();
  }
  Capture Play(const std::string& driver, int mode) { return Run(driver, mode, "--play=" + song_.string()); }

  fs::path song_;
};

// Streams of a module in its own mode (synthesizer type 1), from the rules.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes PerChannel(std::initializer_list<std::uint8_t> message) {
  Bytes out;
  for (std::uint8_t n = 0; n < 16; ++n) {
    for (std::uint8_t b : message) out.push_back(b >= 0x80 ? static_cast<std::uint8_t>(b | n) : b);
  }
  return out;
}

Bytes VqReset() { return Cat({PerChannel({0xB0, 0x79, 0x00}), {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}}); }
// Master volume 127: checksum (128 - (0x44 + 0x7F) mod 128) mod 128 = 0x3D.
const Bytes kMasterVolume127{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7};
// Key shift 0 (data 0x40): checksum (128 - (0x45 + 0x40) mod 128) mod 128 = 0x7B.
const Bytes kKeyShift0{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x05, 0x40, 0x7B, 0xF7};

// The desktop opening: reset, the mixer of reset channels (volume 0, the
// sends and pan at 64), key shift, instruments (no program known goes out
// as program 0).
Bytes StartUpStream() {
  return Cat({VqReset(), PerChannel({0xB0, 0x07, 0x00, 0x0A, 0x40, 0x5B, 0x40, 0x5D, 0x40}), kMasterVolume127,
              kKeyShift0, PerChannel({0xB0, 0x00, 0x00, 0x20, 0x11, 0xC0, 0x00})});
}

// The sequencer's stop at the song's end.
Bytes StopAtEnd() { return PerChannel({0xB0, 0x78, 0x00, 0x79, 0x00, 0x0B, 0x7F}); }

// A format-0 file with one track of `events`, end of track added.
Bytes Smf0(const Bytes& events, std::uint16_t division = 96) {
  Bytes track = Cat({events, {0x00, 0xFF, 0x2F, 0x00}});
  const auto size = static_cast<std::uint32_t>(track.size());
  return Cat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<std::uint8_t>(division >> 8),
               static_cast<std::uint8_t>(division)},
              {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
               static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)},
              track});
}

// The whole stream of a song played to its end: start-up, the load's reset,
// the reset before the song's own setting, the start block (master volume,
// key shift, the chased state), the play from the start, the stop at the
// end and the reset of the normal end.
TEST_F(ProgramPlay, StartBlockStreamsWrittenByHand) {
  struct Case {
    const char* name;
    Bytes events;
    Bytes chased;  // the start block after master volume and key shift
    Bytes played;  // what the play from the start sends
  } cases[] = {
      {"program 0 on a note channel",
       {0x00, 0xC1, 0x00, 0x00, 0x91, 0x3C, 0x40, 0x60, 0x81, 0x3C, 0x00},
       {0xC1, 0x00},
       {0x91, 0x3C, 0x40, 0x91, 0x3C, 0x00}},
      {"program before volume, as the slots stand",
       {0x00, 0xB0, 0x07, 0x50, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00},
       {0xC0, 0x05, 0xB0, 0x07, 0x50},
       {0x90, 0x3C, 0x40, 0x90, 0x3C, 0x00}},
      // Parameter numbers go out at once in their order; of the two pans only
      // the last is kept; channel 1 comes before channel 2. Playing from the
      // start sends the set-up again: both pans, as each differs from the
      // value held just before it.
      {"parameter numbers first, last value, channel order",
       {0x00, 0xB2, 0x0A, 0x10, 0x00, 0xB2, 0x65, 0x00, 0x00, 0xB2, 0x64, 0x00, 0x00, 0xB2, 0x06, 0x0C,
        0x00, 0xB2, 0x0A, 0x70, 0x00, 0xB1, 0x01, 0x20, 0x00, 0x92, 0x3C, 0x40, 0x60, 0x82, 0x3C, 0x00},
       {0xB2, 0x65, 0x00, 0xB2, 0x64, 0x00, 0xB2, 0x06, 0x0C, 0xB1, 0x01, 0x20, 0xB2, 0x0A, 0x70},
       {0xB2, 0x0A, 0x10, 0xB2, 0x65, 0x00, 0xB2, 0x64, 0x00, 0xB2, 0x06, 0x0C, 0xB2, 0x0A, 0x70, 0xB1, 0x01,
        0x20, 0x92, 0x3C, 0x40, 0x92, 0x3C, 0x00}},
      {"sends and pitch bend by channel and slot",
       {0x00, 0xB3, 0x5D, 0x22, 0x00, 0xE1, 0x00, 0x40, 0x00, 0xB1, 0x5B, 0x11, 0x00, 0x93, 0x3C, 0x40,
        0x00, 0x91, 0x3E, 0x40, 0x60, 0x83, 0x3C, 0x00, 0x00, 0x81, 0x3E, 0x00},
       {0xB1, 0x5B, 0x11, 0xE1, 0x00, 0x40, 0xB3, 0x5D, 0x22},
       {0xE1, 0x00, 0x40, 0x93, 0x3C, 0x40, 0x91, 0x3E, 0x40, 0x93, 0x3C, 0x00, 0x91, 0x3E, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string song = SongFile("case.mid", Smf0(c.events));
    const Capture capture = Run("midi_ipx", 1, "--play=" + song);
    const Bytes expected = Cat({StartUpStream(), VqReset(), VqReset(), kMasterVolume127, kKeyShift0, c.chased,
                                c.played, StopAtEnd(), VqReset()});
    EXPECT_EQ(capture.bytes, expected);
  }
}

// A song that does not load ends the program the normal way: the module gets
// everything sent so far and the reset of the end; the host sees failure.
TEST_F(ProgramPlay, SongThatDoesNotLoadEndsNormallyWithStatusOne) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"SMPTE division (25 frames, 40 ticks)", Smf0({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00}, 0xE728)},
      {"data byte 0xC0 inside a note", Smf0({0x00, 0x90, 0x3C, 0xC0, 0x60, 0x80, 0x3C, 0x00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string song = SongFile("bad.mid", c.file);
    const Capture capture = Run("midi_ipx", 1, "--play=" + song, 1);
    // Start-up, the load's reset, the failure's reset, the end's reset.
    EXPECT_EQ(capture.bytes, Cat({StartUpStream(), VqReset(), VqReset(), VqReset()}));
  }
}

TEST_F(ProgramPlay, PlayNotReachingTheEndFails) {
  // Four seconds of one note.
  const std::string song =
      SongFile("long.mid", Smf0({0x00, 0x90, 0x3C, 0x40, 0x86, 0x00, 0x80, 0x3C, 0x00}));
  std::ofstream(dir_ / "quit.txt") << "wait 1000\nquit\n";
  {
    SCOPED_TRACE("asked to quit while the song plays");
    const Capture capture = Run("midi_ipx", 1, "--play=" + song + " --script=" + (dir_ / "quit.txt").string(), 1);
    const Bytes tail = Cat({StopAtEnd(), VqReset()});
    ASSERT_GE(capture.bytes.size(), tail.size());
    EXPECT_EQ(Bytes(capture.bytes.end() - static_cast<long>(tail.size()), capture.bytes.end()), tail);
  }
  {
    SCOPED_TRACE("played to its end");
    Run("midi_ipx", 1, "--play=" + song);
  }
  {
    SCOPED_TRACE("start-up ends early: no English language file");
    fs::remove(dir_ / "english.txl");
    Run("midi_ipx", 1, "--play=" + song, 1);
  }
}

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
  // The input chooser starts on channel 4: input is re-channelled there.
  EXPECT_EQ(thru, (Bytes{0x93, 0x3C, 0x40, 0x93, 0x3C, 0x00}));
  EXPECT_LT(c.us[first], 1'510'000) << "thru leaves within milliseconds";
}

}  // namespace
