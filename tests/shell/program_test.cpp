// SEQDECK through its own command line, started in a directory of its own
// that holds the English language file and a settings file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_seqdeck.h"

namespace {

namespace fs = std::filesystem;

using test_support::ProcessResult;
using test_support::RunSeqdeckIn;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const std::string kCfg =
    "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\non,5\r\n"
    "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nsongs000\r\n";

// A directory whose name fits 8.3, so its DOS path is the host path itself.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = SEQDECK_PROGRAM_DIR;
    if (!fs::exists(program_ / "seqdeck") || !fs::exists(program_ / "english.txl")) {
      GTEST_SKIP() << "seqdeck or english.txl is not built in " << SEQDECK_PROGRAM_DIR;
    }
    std::string pattern = (fs::temp_directory_path() / "shXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::copy_file(program_ / "english.txl", dir_ / "english.txl");
    fs::create_directory(dir_ / "songs000");
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary) << kCfg;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }
  std::string Script(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::string DosLibrary() const {
    std::string path = "c:" + (dir_ / "songs000").string();
    for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
  }

  fs::path program_;
  fs::path dir_;
};

TEST_F(ProgramTest, QuitPathsEndWithTheBannerAndSaveTheSettings) {
  const std::string alt_x = Script("altx.txt", "wait 3000\nkey Alt-X\n");
  const std::string quit = Script("quit.txt", "wait 1000\nquit\n");
  std::string first;
  for (const std::string& script : {alt_x, alt_x, quit}) {
    SCOPED_TRACE(script);
    std::ofstream(dir_ / "seqdeck.cfg", std::ios::binary) << kCfg;
    const ProcessResult run = RunSeqdeckIn(dir_, "--headless --clock=sim --script=" + script);
    EXPECT_EQ(run.exit_code, 0);
    const std::size_t banner = run.out.find("SEQDECK V 1.25");
    ASSERT_NE(banner, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SEQDECK V 1.25", banner + 1), std::string::npos) << run.out;
    if (first.empty()) {
      first = run.out;
    } else {
      EXPECT_EQ(run.out, first);  // simulated runs say the same every time
    }
    std::string expected = kCfg;
    expected.replace(expected.find("songs000"), 8, DosLibrary());
    EXPECT_EQ(ReadFile(dir_ / "seqdeck.cfg"), expected);
  }
}

TEST_F(ProgramTest, StartupStopsAndTheirExitCodes) {
  struct Case {
    const char* arguments;
    bool english;
    int exit_code;
    const char* says;
  } cases[] = {
      {"--headless --clock=sim /?", true, 3, "SEQDECK V 1.25"},
      {"--headless --clock=sim /d9", true, 3, "\"/d9\"."},
      {"--headless --clock=sim", false, 0, "Tonvale couldn't find \"ENGLISH.TXL\".\nPlease change startup-directory and restart.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    if (!c.english) fs::remove(dir_ / "english.txl");
    const ProcessResult run = RunSeqdeckIn(dir_, c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(dir_ / "seqdeck.cfg"), kCfg);
  }
}

// The desktop as the program draws it at start-up, with its decorations,
// the keyboard and every gadget, compared with a reviewed screenshot.
// The writer gives the same bytes for the same pixels. The shot waits for
// the information requester to close itself (240 slices, 3 s).
TEST_F(ProgramTest, TheDesktopStartsDrawnWithItsLayers) {
  const std::string shot = (dir_ / "desk.png").string();
  const std::string script = Script("shot.txt", "wait 3500\nshot " + shot + "\nwait 500\nquit\n");
  const ProcessResult run = RunSeqdeckIn(dir_, "--headless --clock=sim --script=" + script);
  EXPECT_EQ(run.exit_code, 0);
  const std::string expected = ReadFile(fs::path(SEQDECK_SOURCE_DIR) / "tests/shell/expected/desktop.png");
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(ReadFile(shot) == expected) << "the desktop differs from tests/shell/expected/desktop.png";
}

// Enter closes the start-up information requester before its time; Alt-F10
// opens the system requester over the desktop and Enter closes it again,
// leaving the desktop as it started.
TEST_F(ProgramTest, EnterClosesTheInformationAndAltF10OpensTheSystemRequester) {
  const std::string info = (dir_ / "info.png").string();
  const std::string sys = (dir_ / "sys.png").string();
  const std::string desk = (dir_ / "desk.png").string();
  const std::string script = Script("keys.txt", "wait 500\nshot " + info + "\nkey Enter\nwait 300\nkey Alt-F10\n"
                                                "wait 300\nshot " + sys + "\nkey Enter\nwait 300\nshot " + desk +
                                                "\nwait 300\nquit\n");
  const ProcessResult run = RunSeqdeckIn(dir_, "--headless --clock=sim --script=" + script);
  EXPECT_EQ(run.exit_code, 0);
  const std::string expected = ReadFile(fs::path(SEQDECK_SOURCE_DIR) / "tests/shell/expected/desktop.png");
  ASSERT_FALSE(expected.empty());
  EXPECT_FALSE(ReadFile(info) == expected);
  EXPECT_FALSE(ReadFile(sys) == expected);
  EXPECT_TRUE(ReadFile(desk) == expected) << "the desktop differs from tests/shell/expected/desktop.png";
}

// Without a settings file the desktop opens with its message; its Quit
// button, clicked, ends the program: the second shot shows the text screen
// it leaves behind, and no settings file is written.
TEST_F(ProgramTest, AMissingSettingsFileIsReportedAndQuitEndsTheProgram) {
  fs::remove(dir_ / "seqdeck.cfg");
  const std::string shot = (dir_ / "message.png").string();
  const std::string after = (dir_ / "after.png").string();
  const std::string script = Script("quit.txt", "wait 1000\nshot " + shot + "\nclick 250 233\nwait 1000\nshot " +
                                                    after + "\nwait 500\nquit\n");
  const ProcessResult run = RunSeqdeckIn(dir_, "--headless --clock=sim --script=" + script);
  EXPECT_EQ(run.exit_code, 0);
  const fs::path expected_path = fs::path(SEQDECK_SOURCE_DIR) / "tests/shell/expected/no_settings_file.png";
  if (std::getenv("SEQDECK_UPDATE_SHOTS")) fs::copy_file(shot, expected_path, fs::copy_options::overwrite_existing);
  const std::string expected = ReadFile(expected_path);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(ReadFile(shot) == expected) << "the message differs from tests/shell/expected/no_settings_file.png";
  EXPECT_TRUE(ReadFile(after) == ReadFile(fs::path(SEQDECK_SOURCE_DIR) / "tests/shell/expected/ended_text_mode.png"))
      << "the program did not end";
  EXPECT_FALSE(fs::exists(dir_ / "seqdeck.cfg"));
}

// Machines the interface cannot run on, each from its own machine file. The
// mouse stop waits for a key, which the script gives.
TEST_F(ProgramTest, MachinesThatCannotRunTheDesktopStopWithExitCodeThree) {
  struct Case {
    const char* machine;
    const char* says;
  } cases[] = {
      {"[machine]\ncpu = 8086\n", "SEQDECK cannot run on this computer:"},
      {"[machine]\ndisplay = ega-mono\n", "SEQDECK cannot find a usable display:"},
      {"[mouse]\npresent = no\n", "SEQDECK cannot find a mouse:"},
  };
  const std::string key = Script("key.txt", "wait 100\nkey Enter\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.machine);
    std::ofstream(dir_ / "machine.ini") << c.machine << "[audio]\ndevice = none\n[mpu401]\nout = none\n";
    const ProcessResult run =
        RunSeqdeckIn(dir_, "--headless --clock=sim --machine=" + (dir_ / "machine.ini").string() + " --script=" + key);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(dir_ / "seqdeck.cfg"), kCfg);
  }
}

}  // namespace
