/*
 * These tests run SeqdeckMain inside the test process on a virtual PC with a simulated clock, then
 * check its console output, exit code, settings file, heap use and screen mode. Each test writes
 * files into the scratch drive and queues timed events; most then call Run, which builds the
 * machine, schedules the events and returns when the program ends. Program state such as
 * ConfigError, OurDir and the song and gui variables is global, so it can still be read after a
 * run and also carries over into the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "drivers/host/vq_drv.h"
#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/msg_queue.h"
#include "gui/per_bar.h"
#include "pc/dos_drives.h"
#include "pc/vga.h"
#include "playback/tm_server.h"
#include "shell/ehandler.h"
#include "shell/main_loop.h"
#include "shell/seqdeck_main.h"
#include "shell/vq_cfg.h"
#include "shell_fixture.h"
#include "song/song.h"
#include "song/vq_load.h"
#include "song/vq_stdm.h"

namespace shell {
namespace {

// The library path is in upper case on purpose. A save writes it back as c:\songs, so a file still
// equal to kCfg shows that the program did not save.
const std::string kCfg =
    "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette2\r\n[LANGUAGE]\r\nenglish.txl\r\n[AUTOSHUFFLE]\r\non,5\r\n"
    "[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\nC:\\SONGS\r\n";

// Binary mode keeps the CR LF pairs, so comparisons are byte for byte. A file that cannot be
// opened reads as an empty string.
std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Strips each "cursor home, erase display" sequence so that expected output can be written as
// plain text. Other escape sequences stay in and would fail a comparison.
std::string WithoutScreenClears(std::string text) {
  const std::string clear = "\x1b[H\x1b[2J";
  for (std::size_t at; (at = text.find(clear)) != std::string::npos;) text.erase(at, clear.size());
  return text;
}

// Runs the whole program on the simulated clock; `events` are scheduled at
// PC times (ns) before it starts.
class StartupTest : public ::testing::Test {
 protected:
  // No settings file is written here. A test that leaves it out starts the program with
  // Config_Not_Found.
  void SetUp() override {
    fixture_.WriteTxl("SEQDECK/english.txl", shell_test::FullLanguage());
    std::filesystem::create_directories(fixture_.dir.path() / "SONGS");
  }
  // The machine must be built first, because the command line and the scheduler belong to it.
  // events_ is not emptied, so a second Run in the same test schedules the same events again.
  // Output is appended to whatever fixture_.output already holds, so a test that runs twice clears
  // it in between.
  int Run(const std::vector<std::string>& parameters, const std::string& start = "SEQDECK") {
    pc::Machine& machine = fixture_.Build(start);
    machine.process().SetCommandLine("C:\\SEQDECK\\SEQDECK.EXE", parameters);
    for (const auto& [when, action] : events_) machine.scheduler().Schedule(when, action);
    const int code = machine.RunProgram([&] { SeqdeckMain(machine); });
    Detach();
    fixture_.output = WithoutScreenClears(fixture_.output);
    return code;
  }
  // The program leaves the timer server and the driver host bound to its
  // machine; the next test's machine must not inherit that.
  static void Detach() {
    playback::TmServerDetach();
    drivers::VqDrvDetach();
  }
  // The machine does not exist yet when a test calls this, so the lambda looks it up through
  // fixture_ when the event fires. That also makes it work for the new machine of a second Run.
  void PressAltXAt(pc::PcTime when) {
    events_.push_back({when, [this] { fixture_.machine->bios().PushKey({0x2D, 0}); }});
  }
  std::string CurrentDir() {
    std::string dir;
    fixture_.machine->dos().GetCurrentDir(0, dir);
    return dir;
  }
  std::filesystem::path CfgPath() const { return fixture_.dir.path() / "SEQDECK" / "SEQDECK.CFG"; }

  shell_test::PcFixture fixture_;
  std::vector<std::pair<pc::PcTime, std::function<void()>>> events_;
};

// The write time is compared as well as the text, since rewriting the same bytes would pass a
// check of the contents alone.
TEST_F(StartupTest, WithoutEnglishTheProgramSaysSoAndTouchesNothing) {
  std::filesystem::remove(fixture_.dir.path() / "SEQDECK" / "english.txl");
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", "[PALETTE]\r\npalette9\r\n");
  const auto written = std::filesystem::last_write_time(CfgPath());
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(fixture_.output, "\nTonvale couldn't find \"ENGLISH.TXL\".\nPlease change startup-directory and restart.\n");
  EXPECT_EQ(ReadHostFile(CfgPath()), "[PALETTE]\r\npalette9\r\n");
  EXPECT_EQ(std::filesystem::last_write_time(CfgPath()), written);
}

// Both runs share one directory. The first reads C:\SONGS and saves c:\songs; the second starts
// from that saved file and must leave it the same.
TEST_F(StartupTest, AltXEndsCleanlySavesTheSettingsAndPrintsTheBanner) {
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  PressAltXAt(10 * pc::kNsPerSecond);
  std::string first_output;
  pc::PcTime first_end = 0;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    fixture_.output.clear();
    ASSERT_EQ(Run({}), 0);
    const std::string banner = BannerText();
    // The opening banner is a newline, the text and a newline; the closing one has two newlines on
    // either side of the text.
    EXPECT_EQ(fixture_.output, "\n" + banner + "\n\n\n" + banner + "\n\n");
    EXPECT_EQ(ConfigError, Ok);
    // The information requester marked the settings for saving; the library
    // is the directory current at the end.
    std::string expected = kCfg;
    expected.replace(expected.find("C:\\SONGS"), 8, "c:\\songs");
    EXPECT_EQ(ReadHostFile(CfgPath()), expected);
    EXPECT_EQ(CurrentDir(), "C:\\SEQDECK");
    // Everything the program took from the heap went back.
    EXPECT_EQ(fixture_.machine->heap().Used(), 0u);
    EXPECT_FALSE(gui::GFXQueueCreated());
    // Ten idle seconds took waits, not a spinning loop.
    EXPECT_GE(fixture_.machine->Now(), 10 * pc::kNsPerSecond);
    EXPECT_GT(MainLoopWaits, 0u);
    // Allows four passes per delivered interrupt plus ten: 1000 interrupts permit 4010 passes. A
    // loop that polled without waiting would go far beyond that.
    EXPECT_LE(MainLoopPasses, 4 * fixture_.machine->InterruptsDelivered() + 10);
    if (run == 0) {
      first_output = fixture_.output;
      first_end = fixture_.machine->Now();
    } else {
      EXPECT_EQ(fixture_.output, first_output);
      EXPECT_EQ(fixture_.machine->Now(), first_end);
    }
  }
}

// No key is pressed here, so the closing banner and the saved settings come from the quit request
// alone.
TEST_F(StartupTest, AQuitRequestEndsLikeTheExitCommand) {
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  events_.push_back({2 * pc::kNsPerSecond, [this] { fixture_.machine->RequestQuit(); }});
  ASSERT_EQ(Run({}), 0);
  const std::string banner = BannerText();
  EXPECT_EQ(fixture_.output, "\n" + banner + "\n\n\n" + banner + "\n\n");
  EXPECT_NE(ReadHostFile(CfgPath()).find("c:\\songs"), std::string::npos);
  EXPECT_EQ(fixture_.machine->heap().Used(), 0u);
}

// Alt-X normally saves the settings, but not after a configuration error. The file's absence is
// checked on the host and again through the machine's DOS search, where a nonzero result means no
// match.
TEST_F(StartupTest, AStartWithAConfigurationErrorDoesNotRewriteTheFile) {
  PressAltXAt(pc::kNsPerSecond);
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(ConfigError, Config_Not_Found);
  EXPECT_FALSE(std::filesystem::exists(CfgPath()));
  pc::SearchRec found;
  EXPECT_NE(fixture_.machine->dos().FindFirst("C:\\SEQDECK\\SEQDECK.CFG", pc::kAttrAny, found), 0);
}

// SetUp puts the language file only in SEQDECK, so the root needs its own copy. OurDir holds "C:"
// without a backslash, which in DOS means the drive's current directory, so returning to the root
// takes "C:\".
TEST_F(StartupTest, ARootStartDirectoryIsRestoredAtTheEnd) {
  fixture_.WriteTxl("english.txl", shell_test::FullLanguage());
  fixture_.dir.WriteFile("SEQDECK.CFG", kCfg);
  PressAltXAt(pc::kNsPerSecond);
  ASSERT_EQ(Run({}, ""), 0);
  EXPECT_EQ(OurDir, "C:");
  EXPECT_EQ(CurrentDir(), "C:\\");
  EXPECT_NE(ReadHostFile(fixture_.dir.path() / "SEQDECK.CFG").find("c:\\songs"), std::string::npos);
}

// Only the first unknown parameter, /x, is reported. Text 391 is printed between 343 and 344, and
// text 345 is the prefix of the last line.
TEST_F(StartupTest, UsageTextEndsWithExitCodeThreeWithoutTheClosingBanner) {
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  EXPECT_EQ(Run({"/x", "/c"}), 3);
  const std::string usage =
      "\nusage 339\n\nusage 340\n\nusage 341\nusage 342\nusage 343\nusage 391\nusage 344\n\n"
      "Unknown parameter \"/x\".\n";
  EXPECT_EQ(fixture_.output, "\n" + BannerText() + "\n" + usage);
  EXPECT_EQ(ReadHostFile(CfgPath()), kCfg);
  EXPECT_EQ(fixture_.machine->heap().Used(), 0u);
}

// Each case fails one check and passes those before it: the 286 gets as far as the display
// message. All three settings are assigned every time because fixture_.config persists between
// cases.
TEST_F(StartupTest, An8086NoUsableDisplayOrNoMouseEndsWithExitCodeThree) {
  struct Case {
    pc::CpuType cpu;
    pc::DisplayType display;
    bool mouse;
    const char* message;
  } cases[] = {
      {pc::CpuType::k8086, pc::DisplayType::kVgaColor, true, "\nt348\nt349\n"},
      {pc::CpuType::k286, pc::DisplayType::kNone, true, "\nt350\nt351\n"},
      {pc::CpuType::k386, pc::DisplayType::kEgaMono, true, "\nt350\nt351\n"},
      {pc::CpuType::k386, pc::DisplayType::kVgaColor, false, "\nt352\nt353\n\nt394\nt395\nt396\n"},
  };
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fixture_.output.clear();
    fixture_.config.cpu = c.cpu;
    fixture_.config.display = c.display;
    fixture_.config.mouse_present = c.mouse;
    EXPECT_EQ(Run({}), 3);
    EXPECT_EQ(fixture_.output, "\n" + BannerText() + "\n" + c.message);
    EXPECT_EQ(ReadHostFile(CfgPath()), kCfg);
  }
}

TEST_F(StartupTest, TheDesktopOpensInTheConfiguredPalette) {
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);  // palette2
  std::uint8_t pixel = 0xFF;
  bool graphics = false;
  pc::Rgb shown;
  // The screen is sampled while the desktop is up, because the program returns to text mode before
  // Run returns.
  events_.push_back({pc::kNsPerSecond, [&] {
                       pc::Vga* vga = fixture_.machine->FindDevice<pc::Vga>();
                       pixel = gui::GetPix(503, 100);  // background beside the information requester
                       graphics = vga->GraphicsMode();
                       shown = vga->DacEntry(vga->AttributeRegister(9));
                     }});
  PressAltXAt(2 * pc::kNsPerSecond);
  ASSERT_EQ(Run({}), 0);
  EXPECT_TRUE(graphics);
  EXPECT_EQ(pixel, 9);
  // Palette entries are three bytes each, so colour 9 starts at 9 * 3 = 27 in palette 2, the one
  // kCfg selects.
  EXPECT_EQ(shown, (pc::Rgb{gui::VGAPalette[2][27], gui::VGAPalette[2][28], gui::VGAPalette[2][29]}));
  // Text mode again after the end.
  EXPECT_FALSE(fixture_.machine->FindDevice<pc::Vga>()->GraphicsMode());
}

void FailingJob() { Pc().process().RunError(201); }

// The exit code is the error number itself. An end time of at least 3 s shows that the program
// waited for the key, and the unchanged file shows that this Alt-X did not save.
TEST_F(StartupTest, ARunTimeErrorWaitsForAKeyAndReleasesEverything) {
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  events_.push_back({pc::kNsPerSecond, [] { gui::PutSys(FailingJob, nullptr, 0); }});
  PressAltXAt(3 * pc::kNsPerSecond);  // the key that closes the fatal-error window
  EXPECT_EQ(Run({}), 201);
  EXPECT_EQ(fixture_.output, "\n" + BannerText() + "\nRuntime error 201 at 0000:0000.\n");
  EXPECT_GE(fixture_.machine->Now(), 3 * pc::kNsPerSecond);
  EXPECT_EQ(ReadHostFile(CfgPath()), kCfg);
  EXPECT_FALSE(gui::GFXQueueCreated());
  EXPECT_EQ(CurrentDir(), "C:\\SEQDECK");
}

// What a run leaves of the song and screen units (the adapter it found, a
// flag or counter set late) is gone before the next run starts.
TEST_F(StartupTest, ResetProgramStateForgetsWhatARunLeftInTheSongAndScreenUnits) {
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  PressAltXAt(pc::kNsPerSecond);
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(gui::ResMode, gui::ResModeType::VGAColor);
  EXPECT_EQ(gui::VideoSeg, 0xA000);
  // These stand in for leftovers of a run. Tempo, for example, must go from 77 back to 0, while
  // TextLookup must become non-null again.
  song::SMF_MemError = true;
  song::NEvents = 5;
  song::Tempo = 77;
  song::ShowPerBar = true;
  gui::SaveBackOfs = 0;
  gui::Number_Of_Chars = 3;
  gui::TextLookup = nullptr;
  gui::LastPerBarWidth = 40;
  ResetProgramState();
  EXPECT_EQ(gui::ResMode, gui::ResModeType::None);
  EXPECT_EQ(gui::VideoSeg, 0);
  EXPECT_EQ(gui::SaveBackOfs, gui::kSaveBackStart);
  EXPECT_EQ(gui::Number_Of_Chars, 0);
  EXPECT_NE(gui::TextLookup, nullptr);
  EXPECT_EQ(gui::LastPerBarWidth, 0);
  EXPECT_FALSE(song::SMF_MemError);
  EXPECT_EQ(song::NEvents, 0);
  EXPECT_EQ(song::Tempo, 0);
  EXPECT_FALSE(song::ShowPerBar);
}

// Run is not used because it would build a new machine and lose the list_drivers request, so
// Detach has to be called here. The invalid driver file must not stop the scan or change the exit
// code.
TEST_F(StartupTest, DriverListingPrintsTheScanAlone) {
  fixture_.dir.WriteFile("SEQDECK/SEQDECK.CFG", kCfg);
  fixture_.dir.WriteFile("SEQDECK/midi_bad.drv", "not a driver");
  pc::Machine& machine = fixture_.Build("SEQDECK");
  machine.requests().list_drivers = true;
  const int code = machine.RunProgram([&] { SeqdeckMain(machine); });
  Detach();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fixture_.output.find(BannerText()), std::string::npos);
  EXPECT_NE(fixture_.output.find("none\t[None]\n"), std::string::npos);
  EXPECT_EQ(ReadHostFile(CfgPath()), kCfg);
  EXPECT_EQ(machine.heap().Used(), 0u);
}

}  // namespace
}  // namespace shell
