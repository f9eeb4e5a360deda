// SEQDECK started with /c in a program directory of its own (the FM, a UART
// and the serial driver, English and Danish), driven by a script: the
// configuration requester at start-up, the FM driver's own requester behind
// Reconfigure, and what Save and Cancel leave on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/png_io.h"
#include "support/run_seqdeck.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += std::string(line) + "\r\n";
  return out;
}

const std::string kCfg = Lines({"[MIDI DRIVER]", "midi_fmx", "[PALETTE]", "palette1", "[LANGUAGE]", "english.txl",
                                "[AUTOSHUFFLE]", "on,5", "[SONG SHOW]", "stdm", "[SONG LIBRARY]", "songs000"});

// Screen positions: the requester's inner origin is (101, 66); the FM
// driver's requester opens at (242, 60), its inner origin (254, 96).
constexpr int kReqX = 89, kReqY = 30, kReqWide = 460, kReqHigh = 292;
constexpr const char* kClickReconfigure = "click 181 248\n";
constexpr const char* kClickSave = "click 411 293\n";
constexpr const char* kClickCancel = "click 227 293\n";
constexpr const char* kClickFmPort260 = "click 294 163\n";
constexpr const char* kClickFmOk = "click 319 227\n";
// The driver list's lines start at (131, 173), 13 pixels each: FM Synth
// Driver, Portcard IPX, Serial (Orna-xx), [None].
constexpr const char* kClickSerialDriver = "click 180 205\n";
// A click on a chooser's box leaves its list open, with the chosen entry
// over the box; a second click chooses. Language: Dansk, English (chosen),
// the list's top at y 102. Palette: eight, palette1 chosen, top at y 102.
constexpr const char* kOpenLanguages = "click 240 121\nwait 100\n";
constexpr const char* kChooseDansk = "click 240 108\nwait 300\n";
constexpr const char* kOpenPalettes = "click 440 121\nwait 100\n";
std::string ChoosePalette(int k) { return "click 440 " + std::to_string(102 + 13 * k + 6) + "\nwait 200\n"; }

class ConfigProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = SEQDECK_PROGRAM_DIR;
    for (const char* file : {"seqdeck", "english.txl", "dansk.txl", "midi_fmx.drv", "midi_ipx.drv", "midi_com.drv"}) {
      if (!fs::exists(program_ / file)) GTEST_SKIP() << file << " is not built in " << SEQDECK_PROGRAM_DIR;
    }
    std::string pattern = (fs::temp_directory_path() / "cfXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    for (const char* file : {"english.txl", "dansk.txl", "midi_fmx.drv", "midi_ipx.drv", "midi_com.drv"})
      fs::copy_file(program_ / file, dir_ / file);
    fs::create_directory(dir_ / "songs000");
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary) << kCfg;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  // Runs /c with the script; true when it ended normally.
  bool Run(const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script << "wait 500\nquit\n";
    const auto run =
        test_support::RunSeqdeckIn(dir_, "--headless --clock=sim --script=" + (dir_ / "script.txt").string() + " /c");
    return run.exit_code == 0;
  }
  std::string Shot(const std::string& name) const { return "shot " + (dir_ / (name + ".png")).string() + "\n"; }

  // The requester's rectangle of a shot against its reviewed image (the
  // whole shot is written instead with SEQDECK_UPDATE_SHOTS set); the
  // desktop around it is not this test's.
  void CompareShot(const std::string& name) {
    const std::string expected = std::string(APP_EXPECTED_DIR) + "/" + name + ".png";
    if (std::getenv("SEQDECK_UPDATE_SHOTS")) {
      fs::copy_file(dir_ / (name + ".png"), expected, fs::copy_options::overwrite_existing);
      return;
    }
    const host::PngImage want = host::ReadPngRgb(expected);
    const host::PngImage got = host::ReadPngRgb((dir_ / (name + ".png")).string());
    ASSERT_EQ(want.error, "") << expected;
    ASSERT_EQ(got.error, "") << name;
    ASSERT_EQ(want.rgb.size(), got.rgb.size());
    int differing = 0;
    for (int y = kReqY; y < kReqY + kReqHigh; ++y)
      for (int x = kReqX; x < kReqX + kReqWide; ++x)
        for (int c = 0; c < 3; ++c) {
          const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3 + c;
          if (want.rgb[i] != got.rgb[i]) ++differing;
        }
    EXPECT_EQ(differing, 0) << name << " differs from " << expected;
  }

  fs::path program_;
  fs::path dir_;
};

TEST_F(ConfigProgramTest, AtStartUpReconfigureAndSaveStoreTheDriversPort) {
  ASSERT_TRUE(Run(std::string("wait 500\n") + Shot("config_start") + kClickReconfigure + "wait 200\n" +
                  Shot("config_start_fm_settings") + kClickFmPort260 + "wait 100\n" + kClickFmOk + "wait 100\n" +
                  kClickSave + "wait 300\n"));
  CompareShot("config_start");
  CompareShot("config_start_fm_settings");
  EXPECT_EQ(ReadFile(dir_ / "midi_fmx.cfg"), Lines({"[PORT]", "608"}));
  // Save wrote the settings; the library is kept as the directory it ended in.
  const std::string cfg = ReadFile(dir_ / "seqdeck.cfg");
  EXPECT_EQ(
      cfg.substr(0, Lines({"[MIDI DRIVER]", "midi_fmx", "[PALETTE]", "palette1", "[LANGUAGE]", "english.txl"}).size()),
      Lines({"[MIDI DRIVER]", "midi_fmx", "[PALETTE]", "palette1", "[LANGUAGE]", "english.txl"}));
}

// Choices through the list and the choosers.
class ConfigChoicesTest : public ConfigProgramTest {
 protected:
  std::string Cfg() const { return ReadFile(dir_ / "seqdeck.cfg"); }
  std::string Head(const std::string& driver, int palette, const std::string& language) const {
    return "[MIDI DRIVER]\r\n" + driver + "\r\n[PALETTE]\r\npalette" + std::to_string(palette) + "\r\n[LANGUAGE]\r\n" +
           language + "\r\n";
  }
};

// From the FM synthesizer to a card or the serial port at run time: after
// Save the sound module's state leaves through the chosen port alone.
TEST_F(ConfigChoicesTest, ADriverSavedIsTheOneThatSends) {
  struct Case {
    const char* click;
    const char* driver;
    const char* port;
  };
  const Case cases[] = {{"click 180 192\n", "midi_ipx", "mpu401@330"}, {kClickSerialDriver, "midi_com", "com2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary) << kCfg;
    std::ofstream(dir_ / "script.txt") << "wait 500\n" << c.click << "wait 300\n" << kClickSave << "wait 500\nquit\n";
    const fs::path capture = dir_ / "capture.txt";
    const auto run = test_support::RunSeqdeckIn(dir_, "--headless --clock=sim --capture-midi=" + capture.string() +
                                                          " --script=" + (dir_ / "script.txt").string() + " /c");
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(Cfg().substr(0, Head(c.driver, 1, "english.txl").size()), Head(c.driver, 1, "english.txl"));
    std::istringstream lines(ReadFile(capture));
    int on_port = 0, elsewhere = 0;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t tab = line.find('\t');
      const std::string port = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
      (port == c.port ? on_port : elsewhere) += 1;
    }
    EXPECT_GT(on_port, 0);
    EXPECT_EQ(elsewhere, 0);
  }
}

TEST_F(ConfigChoicesTest, PaletteThenCancelBringsTheColoursBack) {
  ASSERT_TRUE(Run(std::string("wait 500\n") + kOpenPalettes + Shot("config_palettes_open") + ChoosePalette(5) +
                  Shot("config_palette5") + kClickCancel + "wait 300\n" + kOpenLanguages));
  CompareShot("config_palettes_open");
  CompareShot("config_palette5");
  // Cancel after the start-up opening shows the information requester,
  // which marks the settings for writing at the end: the stored palette.
  EXPECT_EQ(Cfg().substr(0, Head("midi_fmx", 1, "english.txl").size()), Head("midi_fmx", 1, "english.txl"));
}

TEST_F(ConfigChoicesTest, PaletteAndLanguageSavedAsShown) {
  ASSERT_TRUE(Run(std::string("wait 500\n") + kOpenPalettes + ChoosePalette(3) + kOpenLanguages + kChooseDansk +
                  Shot("config_palette3_dansk") + kClickSave + "wait 300\n"));
  CompareShot("config_palette3_dansk");
  EXPECT_EQ(Cfg().substr(0, Head("midi_fmx", 3, "dansk.txl").size()), Head("midi_fmx", 3, "dansk.txl"));
}

TEST_F(ConfigChoicesTest, DriverAndLanguageSavedAsShown) {
  ASSERT_TRUE(Run(std::string("wait 500\n") + kClickSerialDriver + "wait 300\n" + Shot("config_serial_chosen") +
                  kOpenLanguages + kChooseDansk + Shot("config_serial_dansk") + kClickSave + "wait 300\n"));
  CompareShot("config_serial_chosen");
  CompareShot("config_serial_dansk");
  EXPECT_EQ(Cfg().substr(0, Head("midi_com", 1, "dansk.txl").size()), Head("midi_com", 1, "dansk.txl"));
}

// midi_ipx's requester opens at (159, 50), inner origin (171, 86): the 300h
// radio, then its OK. The card sits at 330h, so 300h fails its test and the
// port message asks over the requester; Esc is its cancel reply, the first
// button, which keeps the new port.
TEST_F(ConfigProgramTest, EscOnThePortMessageKeepsTheNewPort) {
  std::string cfg = kCfg;
  cfg.replace(cfg.find("midi_fmx"), 8, "midi_ipx");
  std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary) << cfg;
  ASSERT_TRUE(Run(std::string("wait 500\n") + kClickReconfigure + "wait 200\nclick 211 123\nwait 300\n" +
                  Shot("config_ipx_port_message") + "key Esc\nwait 300\nclick 319 272\nwait 200\n" + kClickSave +
                  "wait 300\n"));
  CompareShot("config_ipx_port_message");
  EXPECT_EQ(ReadFile(dir_ / "midi_ipx.cfg"),
            Lines({"[MIDI PORT]", "768", "[INTERRUPT]", "5", "[SYNTHESIZER TYPE]", "1"}));
}

TEST_F(ConfigProgramTest, CancelKeepsWhatTheDriversRequesterChanged) {
  ASSERT_TRUE(Run(std::string("wait 500\n") + kClickReconfigure + "wait 200\n" + kClickFmPort260 + "wait 100\n" +
                  kClickFmOk + "wait 100\n" + kClickCancel + "wait 300\n"));
  EXPECT_EQ(ReadFile(dir_ / "midi_fmx.cfg"), Lines({"[PORT]", "608"}));
}

}  // namespace
