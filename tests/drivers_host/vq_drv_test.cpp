/*
 * Runs the driver host against small test driver modules on a simulated machine: scanning the
 * program directory, loading, settings files, start, MIDI traffic and unloading. The modules write
 * a text trace to a probe port, so a test sees which of their routines ran and in what order, next
 * to the host's own results, timers, vectors and heap. The calling order under test is OpenDriver,
 * MIDI_Open, use, MIDI_Close, CloseDriver, where opening reads the settings file and closing
 * rewrites it. The fixture shares process-wide state with the host, so it resets hooks, speed and
 * environment for each test.
 */
#include "drivers/host/vq_drv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/temp_dir.h"
#include "playback/tm_server.h"
#include "shell/platform.h"

namespace drivers {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kProbePort = 0x2E0;  // the test drivers' log
constexpr std::uint16_t kDataPort = 0x2E4;   // tdalpha's output
constexpr std::uint16_t kInputPort = 0x2E5;  // tdalpha's MIDI input
// The same number as the default [ALPHA IRQ] below. The tests raise this line and look up its
// vector, so the two must agree.
constexpr int kAlphaIrq = 5;

const char* const kAllDrivers[] = {"tdalpha", "tdsame_a", "tdsame_b", "tdmarked", "tdnosig"};

struct Received {
  std::uint16_t status, data1, data2;
  bool operator==(const Received&) const = default;
};
// The callback is a plain function and cannot reach the fixture, so it stores its messages here;
// the fixture empties it before each test.
std::vector<Received> g_received;
void InProc(std::uint16_t status, std::uint16_t data1, std::uint16_t data2) {
  g_received.push_back({status, data1, data2});
}

// A file that does not exist reads as an empty string, so a test that cares about the difference
// has to check existence too.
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

// 816 is 0x330, the same port the driver's requester shows as the label 330.
const std::string kAlphaDefaults = Lines({"[ALPHA PORT]", "816", "[ALPHA IRQ]", "5", "[ALPHA MODE]", "2"});

// The program directory is the root of a drive of its own: a DOS path
// through /tmp would hold aliases that change whenever another test run
// adds or removes a directory there.
pc::MachineConfig ConfigWithProgramDrive(const TempDir& dir, std::size_t heap_bytes = 64u << 20) {
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  // Drives are indexed from A, so D is entry 3; the fixture attaches the host to the same letter.
  config.drives['D' - 'A'] = dir.str();
  config.heap_bytes = heap_bytes;
  return config;
}

class DriverHost : public ::testing::Test {
 protected:
  explicit DriverHost(std::size_t heap_bytes = 64u << 20)
      : machine_(ConfigWithProgramDrive(dir_, heap_bytes), pc::ClockMode::kSimulated,
                 pc::Console([this](std::string_view s) { console_ += s; })) {
    // Test modules leave these marks in the environment when their code runs. The environment
    // belongs to the whole process, so a mark from an earlier test must go first.
    unsetenv("SEQDECK_TESTDRV_MARKED_RAN");
    unsetenv("SEQDECK_TESTDRV_NOSIG_RAN");
    g_received.clear();
    ports_[0] =
        machine_.ports().Map(kProbePort, 1, nullptr, [this](std::uint16_t, std::uint8_t v) { log_ += char(v); });
    ports_[1] =
        machine_.ports().Map(kDataPort, 1, nullptr, [this](std::uint16_t, std::uint8_t v) { sent_.push_back(v); });
    ports_[2] = machine_.ports().Map(
        kInputPort, 1, [this](std::uint16_t) { return Next(); }, nullptr);
    // The timer server comes first because drivers are handed its timer routines; the destructor
    // takes the two down in reverse.
    playback::TmServerAttach(machine_);
    VqDrvAttach(machine_, "D:");
    // Speed and hooks are globals of the host and would carry over from the test before. The
    // callback test counts on the 500.
    SetMaxSpeed(500);
    SetDriverRequesterHooks({});
  }
  // The driver list's entries as (DosName, LongName), in list order.
  static std::vector<std::pair<std::string, std::string>> Listed() {
    std::vector<std::pair<std::string, std::string>> out;
    // The list has a head and a tail that are no drivers: the walk starts after the head and stops
    // at the node without a successor. Without a list the result is empty.
    for (const shell::Select_List* e = DriverList ? DriverList->Next : nullptr; e && e->Next; e = e->Next)
      out.emplace_back(e->DosName, e->LongNameText());
    return out;
  }
  ~DriverHost() override {
    // Done while the machine still exists, since members are destroyed only after this body has
    // run.
    VqDrvDetach();
    playback::TmServerDetach();
  }

  void Install(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      fs::copy_file(fs::path(SEQDECK_TEST_DRIVER_DIR) / (std::string(name) + ".drv"),
                    dir_.path() / (std::string(name) + ".drv"));
    }
  }
  fs::path Cfg(const std::string& name) const { return dir_.path() / (name + ".cfg"); }
  // Serves one queued byte for each read of the input port, and 0xFF once the queue is empty.
  std::uint8_t Next() {
    if (input_.empty()) return 0xFF;
    const std::uint8_t b = input_.front();
    input_.pop_front();
    return b;
  }
  // Empties the trace as it returns it, so each check covers only what ran since the last one.
  std::string TakeLog() { return std::exchange(log_, {}); }
  // Both halves count: the entry points must answer as the built-in driver, and no image may be
  // left in memory.
  static bool NullDriverInPlace() { return MIDI_GetDevCaps() == &NoDriverCaps && DriverImage == nullptr; }

  // The order of these members matters. The machine's constructor uses the directory and the
  // console string, so they come before it. The port claims come last and are therefore destroyed
  // first, before the buffers their handlers write to and before the machine.
  TempDir dir_;
  std::string console_;
  pc::Machine machine_;
  // The driver list lives on the program's heap.
  shell::MachineBinding binding_{machine_};
  std::string log_;
  std::vector<std::uint8_t> sent_;
  std::deque<std::uint8_t> input_;
  std::array<pc::PortBus::Claim, 3> ports_;  // probe, data and input port
};

// Two files must be left out for different reasons: junk.drv is no module at all, while
// tdnosig.drv is a real one without the signature and must be turned down before it is loaded.
TEST_F(DriverHost, ScanListsUsableDriversSortedAndRunsNoCodeOfAnUnsignedFile) {
  Install({"tdalpha", "tdsame_a", "tdsame_b", "tdmarked", "tdnosig"});
  dir_.WriteFile("junk.drv", "not a driver at all");
  dir_.WriteFile("notes.txt", "x");
  const std::size_t free_before = machine_.heap().TotalFree();

  ReadDriverDir();

  // Sorted by long name; the two drivers that share one come out by file name. The entry for no
  // driver stands last and is included in DriverNum.
  const std::vector<std::pair<std::string, std::string>> expected{{"tdalpha", "Alpha Test Driver"},
                                                                  {"tdmarked", "Marked Driver"},
                                                                  {"tdsame_a", "Same Name Driver"},
                                                                  {"tdsame_b", "Same Name Driver"},
                                                                  {"none", "[None]"}};
  EXPECT_EQ(Listed(), expected);
  EXPECT_EQ(DriverNum, 5);
  // Loading a module runs its constructor, and the unsigned file was never loaded.
  EXPECT_NE(std::getenv("SEQDECK_TESTDRV_MARKED_RAN"), nullptr);
  EXPECT_EQ(std::getenv("SEQDECK_TESTDRV_NOSIG_RAN"), nullptr);
  // After the scan nothing is loaded, and each usable driver has a settings
  // file with its defaults.
  EXPECT_TRUE(NullDriverInPlace());
  // Only the list itself stays on the heap: a head, five entries, a tail.
  EXPECT_EQ(free_before - machine_.heap().TotalFree(), 7 * sizeof(shell::Select_List));
  // These files did not exist before the scan: loading each driver and closing it again wrote its
  // defaults.
  EXPECT_EQ(ReadFile(Cfg("tdalpha")), kAlphaDefaults);
  EXPECT_EQ(ReadFile(Cfg("tdsame_b")), Lines({"[BETA LEVEL]", "7"}));
  EXPECT_FALSE(fs::exists(Cfg("tdnosig")));
  EXPECT_FALSE(fs::exists(Cfg("junk")));

  ListDrivers();
  EXPECT_EQ(console_,
            "tdalpha\tAlpha Test Driver\n"
            "tdmarked\tMarked Driver\n"
            "tdsame_a\tSame Name Driver\n"
            "tdsame_b\tSame Name Driver\n"
            "none\t[None]\n");
}

TEST_F(DriverHost, AnEmptyDirectoryListsOnlyNone) {
  // The entry for no driver does not depend on any file, so a finished scan leaves at least one
  // choice.
  ReadDriverDir();
  EXPECT_EQ(Listed(), (std::vector<std::pair<std::string, std::string>>{{"none", "[None]"}}));
  EXPECT_EQ(DriverNum, 1);
}

TEST_F(DriverHost, OpenDriverResults) {
  Install({"tdalpha", "tdnosig"});
  dir_.WriteFile("junk.drv", std::string(4096, '\x7f'));
  // Only files in the program directory count, whatever the name says.
  fs::create_directory(dir_.path() / "sub");
  // The copy makes sure that a real, signed driver exists at that path. The result not found for
  // both spellings must then come from the name, not from a missing file.
  fs::copy_file(dir_.path() / "tdalpha.drv", dir_.path() / "sub" / "tdalpha.drv");
  struct Case {
    const char* name;
    std::uint8_t result;
    const char* driver_name;
  };
  // Not found means there is no such file in the program directory or the name is not a plain one;
  // unknown means the file is there but is no signed driver. Each failure leaves the built-in
  // driver in place.
  const Case cases[] = {
      {"none", DRVERR_OK, "none"},          {"missing", DRVERR_NOT_FOUND, "none"},
      {"tdnosig", DRVERR_UNKNOWN, "none"},  {"junk", DRVERR_UNKNOWN, "none"},
      {"sub\\tdalpha", DRVERR_NOT_FOUND, "none"}, {"sub/tdalpha", DRVERR_NOT_FOUND, "none"},
      {"", DRVERR_NOT_FOUND, "none"},
      {"tdalpha", DRVERR_OK, "tdalpha"},
  };
  const std::size_t free_before = machine_.heap().TotalFree();
  for (const Case& c : cases) {
    EXPECT_EQ(OpenDriver(c.name), c.result) << c.name;
    EXPECT_EQ(DriverName, c.driver_name) << c.name;
    if (std::string(c.name) == "tdalpha") {
      ASSERT_NE(DriverImage, nullptr);
      EXPECT_EQ(std::string(MIDI_GetDevCaps()->Name), "Alpha Test Driver");
      EXPECT_LT(machine_.heap().TotalFree(), free_before);
      // The host services are in the image before the driver's first call.
      const DriverImageType* image = DriverImageRecord();
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->Add_Timer, &playback::Add_Timer);
      EXPECT_EQ(image->Modify_Timer, &playback::Modify_Timer);
      EXPECT_EQ(image->Remove_Timer, &playback::Remove_Timer);
      EXPECT_EQ(image->DriverCallback, &DriverCallback);
      EXPECT_EQ(image->Pc, DriverPcServices());
      CloseDriver();
    } else {
      EXPECT_TRUE(NullDriverInPlace()) << c.name;
    }
    // Holds after the failures too: an attempt that is broken off must give back what it took from
    // the heap.
    EXPECT_EQ(machine_.heap().TotalFree(), free_before) << c.name;
  }
  EXPECT_EQ(std::getenv("SEQDECK_TESTDRV_NOSIG_RAN"), nullptr);
  CloseDriver();  // nothing loaded: does nothing
  EXPECT_TRUE(NullDriverInPlace());
}

// A driver file named like the program would read and rewrite the
// program's own SEQDECK.CFG as its settings file: it is never loaded, in any
// spelling, and none of its code runs.
TEST_F(DriverHost, ADriverNamedLikeTheProgramIsNeverLoaded) {
  // This module is used because its code leaves a mark in the environment, so a load would show
  // even if it were undone afterwards.
  fs::copy_file(fs::path(SEQDECK_TEST_DRIVER_DIR) / "tdmarked.drv", dir_.path() / "seqdeck.drv");
  Install({"tdalpha"});
  const std::string program_cfg = Lines({"[DRIVER]", "seqdeck", "[VOLUME]", "100"});
  dir_.WriteFile("SEQDECK.CFG", program_cfg);

  ReadDriverDir();
  ASSERT_EQ(Listed().size(), 2u);
  EXPECT_EQ(Listed()[0].first, "tdalpha");
  EXPECT_EQ(Listed()[1].first, "none");
  EXPECT_EQ(DriverNum, 2);

  // DOS file names ignore case while the host's may not, so the comparison with the program's name
  // has to ignore it as well.
  for (const char* name : {"seqdeck", "SEQDECK", "SeqDeck"}) {
    EXPECT_EQ(OpenDriver(name), DRVERR_NOT_FOUND) << name;
    EXPECT_EQ(DriverName, "none") << name;
    EXPECT_TRUE(NullDriverInPlace()) << name;
    CloseDriver();
  }
  EXPECT_EQ(OpenConfiguredDriver("seqdeck", &InProc, 0), DriverStartResult::kDriverNotFound);
  // The write path needs the same guard as the load path: it derives the file name from the driver
  // name and would otherwise replace the program's settings.
  WriteDriverSettings("seqdeck");

  EXPECT_EQ(std::getenv("SEQDECK_TESTDRV_MARKED_RAN"), nullptr) << "no code of seqdeck.drv ran";
  EXPECT_EQ(ReadFile(dir_.path() / "SEQDECK.CFG"), program_cfg);
  EXPECT_FALSE(fs::exists(dir_.path() / "seqdeck.cfg"));
}

// The 4096-byte heap is too small for a driver image, while the rest of the fixture stays the
// same.
class DriverHostSmallHeap : public DriverHost {
 protected:
  DriverHostSmallHeap() : DriverHost(4096) {}
};

TEST_F(DriverHostSmallHeap, TooLittleMemoryGivesNoMemAndOutOfMemoryAtStartUp) {
  Install({"tdalpha"});
  EXPECT_EQ(OpenDriver("tdalpha"), DRVERR_NO_MEM);
  EXPECT_EQ(DriverName, "none");
  EXPECT_TRUE(NullDriverInPlace());
  // Lack of memory keeps a result of its own at start-up, whereas not found and unknown are both
  // reported as driver not found.
  EXPECT_EQ(OpenConfiguredDriver("tdalpha", &InProc, 0), DriverStartResult::kOutOfMemory);
  EXPECT_TRUE(TakeLog().empty());  // no code of the driver ran
}

// Opening hands the file's pairs to the driver one at a time, which the trace shows as readF for
// the first and readN for the later ones. Closing asks the driver for its pairs again and writes a
// new file from them.
TEST_F(DriverHost, SettingsFilesAreReadPairByPairAndRewrittenWhole) {
  Install({"tdalpha"});
  struct Case {
    const char* what;
    // An empty string here means that no file is created.
    std::string file;
    const char* reads;  // what the driver was handed
    std::string rewritten;
  };
  // Reading ends at the first bad value and keeps what came before. With abc as the IRQ, port 900
  // stays, but the mode falls back to 2 although its own pair was valid. 70000 exceeds 65535 in
  // the first pair, so nothing is handed over. An extra pair reaches the driver but is not written
  // back.
  const Case cases[] = {
      {"missing", "", "", kAlphaDefaults},
      {"all three", Lines({"[ALPHA PORT]", "900", "[ALPHA IRQ]", "7", "[ALPHA MODE]", "1"}),
       "readF 900 [ALPHA PORT];readN 7 [ALPHA IRQ];readN 1 [ALPHA MODE];",
       Lines({"[ALPHA PORT]", "900", "[ALPHA IRQ]", "7", "[ALPHA MODE]", "1"})},
      {"second value not a number", Lines({"[ALPHA PORT]", "900", "[ALPHA IRQ]", "abc", "[ALPHA MODE]", "1"}),
       "readF 900 [ALPHA PORT];", Lines({"[ALPHA PORT]", "900", "[ALPHA IRQ]", "5", "[ALPHA MODE]", "2"})},
      {"more pairs than the driver knows",
       Lines({"[ALPHA PORT]", "1", "[ALPHA IRQ]", "2", "[ALPHA MODE]", "1", "[EXTRA]", "44"}),
       "readF 1 [ALPHA PORT];readN 2 [ALPHA IRQ];readN 1 [ALPHA MODE];readN 44 [EXTRA];",
       Lines({"[ALPHA PORT]", "1", "[ALPHA IRQ]", "2", "[ALPHA MODE]", "1"})},
      {"blank lines and trailing text", "[ALPHA PORT]\r\n\r\n  777 ports\r\n[ALPHA IRQ]\r\n3\r\n",
       "readF 777 [ALPHA PORT];readN 3 [ALPHA IRQ];",
       Lines({"[ALPHA PORT]", "777", "[ALPHA IRQ]", "3", "[ALPHA MODE]", "2"})},
      {"value beyond 16 bits", Lines({"[ALPHA PORT]", "70000", "[ALPHA IRQ]", "3"}), "", kAlphaDefaults},
      {"lines ended by LF only", "[ALPHA PORT]\n123\n", "readF 123 [ALPHA PORT];",
       Lines({"[ALPHA PORT]", "123", "[ALPHA IRQ]", "5", "[ALPHA MODE]", "2"})},
  };
  for (const Case& c : cases) {
    // The close in the case before has just written a file, which this case would otherwise read.
    fs::remove(Cfg("tdalpha"));
    if (!c.file.empty()) dir_.WriteFile("tdalpha.cfg", c.file);
    // Drops anything logged earlier, so that the trace compared below begins with this open.
    TakeLog();
    ASSERT_EQ(OpenDriver("tdalpha"), DRVERR_OK) << c.what;
    EXPECT_EQ(TakeLog(), c.reads) << c.what;
    CloseDriver();
    EXPECT_EQ(TakeLog(), "write0;write1;write2;") << c.what;
    EXPECT_EQ(ReadFile(Cfg("tdalpha")), c.rewritten) << c.what;
  }
}

TEST_F(DriverHost, AReloadedDriverStartsFromItsBuiltInDefaults) {
  Install({"tdalpha"});
  dir_.WriteFile("tdalpha.cfg", Lines({"[ALPHA PORT]", "900"}));
  ASSERT_EQ(OpenDriver("tdalpha"), DRVERR_OK);
  CloseDriver();
  // Without this the second open would read the 900 that CloseDriver has just saved. With no file,
  // only port data left over from the first load could bring it back, and 816 shows there is none.
  fs::remove(Cfg("tdalpha"));
  ASSERT_EQ(OpenDriver("tdalpha"), DRVERR_OK);
  CloseDriver();
  EXPECT_EQ(ReadFile(Cfg("tdalpha")), kAlphaDefaults);
}

TEST_F(DriverHost, AnUnwritableSettingsFileIsSilentlySkipped) {
  Install({"tdalpha"});
  fs::create_directory(Cfg("tdalpha"));  // a directory where the file would go
  // The directory can be neither read as settings nor replaced by a file, yet the driver loads
  // with its defaults and closes normally.
  ASSERT_EQ(OpenDriver("tdalpha"), DRVERR_OK);
  CloseDriver();
  EXPECT_TRUE(fs::is_directory(Cfg("tdalpha")));
  EXPECT_TRUE(NullDriverInPlace());
}

TEST_F(DriverHost, StartUpResults) {
  Install({"tdalpha", "tdnosig"});
  struct Case {
    const char* name;
    const char* cfg;  // settings file of tdalpha, or nullptr
    DriverStartResult result;
    const char* driver_name;
  };
  // Port 0 makes the driver's own open routine fail. The driver then stays loaded, as its name
  // shows, because the error text is fetched from it afterwards.
  const Case cases[] = {
      {"none", nullptr, DriverStartResult::kOk, "none"},
      {"missing", nullptr, DriverStartResult::kDriverNotFound, "none"},
      {"tdnosig", nullptr, DriverStartResult::kDriverNotFound, "none"},
      {"tdalpha", "[ALPHA PORT]\r\n0\r\n", DriverStartResult::kDriverErr, "tdalpha"},
      {"tdalpha", nullptr, DriverStartResult::kOk, "tdalpha"},
  };
  for (const Case& c : cases) {
    fs::remove(Cfg("tdalpha"));
    if (c.cfg) dir_.WriteFile("tdalpha.cfg", c.cfg);
    EXPECT_EQ(OpenConfiguredDriver(c.name, &InProc, 7), c.result) << c.name;
    EXPECT_EQ(DriverName, c.driver_name) << c.name;
    if (c.result == DriverStartResult::kDriverErr) {
      // The start-up message takes its paragraphs from the driver; the
      // reference is cleared by the call.
      const ErrorType* error = MIDI_GetError();
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->Title, 199);
      EXPECT_EQ(error->Page1->Text, 200);
      EXPECT_EQ(error->Page2->Text, 201);
      EXPECT_EQ(MIDI_GetError(), nullptr);
    }
    // Called for each case, even after a failed open or with no driver loaded, so it has to cope
    // with both.
    MIDI_Close();
    CloseDriver();
    EXPECT_TRUE(NullDriverInPlace()) << c.name;
  }
  // The failed open must not have left a timer running either.
  EXPECT_EQ(playback::Tm_ActiveCount(), 1);  // only the chain is left
}

// Start, use and end of a driver in the order the program calls it.
TEST_F(DriverHost, LifeOfADriverInCallingOrder) {
  Install({"tdalpha"});
  // Differs from the fixture's 500, so the driver's timer can be recognised by its speed below.
  SetMaxSpeed(600);
  ReadDriverDir();
  EXPECT_EQ(TakeLog(), "write0;write1;write2;");  // settings file created at the scan

  ASSERT_EQ(OpenConfiguredDriver("tdalpha", &InProc, 0x1234), DriverStartResult::kOk);
  // 4660 is 0x1234 in decimal: the third argument reaches the driver's open routine unchanged.
  EXPECT_EQ(TakeLog(), "readF 816 [ALPHA PORT];readN 5 [ALPHA IRQ];readN 2 [ALPHA MODE];open 4660;");
  // The driver's output timer runs at the period the host allows.
  int slot = 0;
  // Slots count from 1, which leaves 0 free to mean that none was found.
  for (int s = 1; s <= playback::Tm_MaxTimers; ++s) {
    if (playback::Tm_Slot(s).Active && playback::Tm_Slot(s).Speed == 600) slot = s;
  }
  ASSERT_NE(slot, 0);

  // Output leaves in the order of the MIDI_Put calls, one byte per tick.
  for (const std::uint8_t b : {0x90, 0x3C, 0x64, 0x3E, 0x64}) MIDI_Put(b);
  // 65536 clocks are one full period of the PC timer. The ten further periods of 600 are twice
  // what five bytes need at one per tick.
  machine_.Delay(pc::ClocksToNs(65536 + 600 * 10));
  EXPECT_EQ(sent_, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64, 0x3E, 0x64}));

  // Input arrives through the driver's interrupt handler.
  input_ = {0x90, 0x40, 0x7F};
  // The handler fetches the three bytes one by one from the input port and delivers them as a
  // single message.
  machine_.RunAsHardware([&] { machine_.pic().Raise(kAlphaIrq); });
  EXPECT_EQ(g_received, (std::vector<Received>{{0x90, 0x40, 0x7F}}));

  // Program end: MIDI_Close (drains, removes its timer and handler), then CloseDriver.
  MIDI_Put(0xB0);
  // No time is let pass after the put, so the byte can only get out because MIDI_Close empties the
  // queue before it removes the timer.
  MIDI_Close();
  EXPECT_EQ(sent_.back(), 0xB0);
  EXPECT_EQ(playback::Tm_Slot(slot).Active, playback::TIMERSLOT_INACTIVE);
  EXPECT_EQ(TakeLog(), "close;");
  CloseDriver();
  EXPECT_EQ(TakeLog(), "write0;write1;write2;");
  EXPECT_TRUE(NullDriverInPlace());
  // IRQ 5 belongs to vector 0x08 + 5 = 0x0D. An entry left there would point into a module that is
  // gone.
  EXPECT_EQ(machine_.vectors().Get(0x08 + kAlphaIrq).routine, nullptr);
}

// The configuration requester: close the driver, try another one, cancel.
TEST_F(DriverHost, ChoosingAnotherDriverAndCancellingReloadsTheConfiguredOne) {
  Install({"tdalpha", "tdsame_a"});
  ASSERT_EQ(OpenConfiguredDriver("tdalpha", &InProc, 0), DriverStartResult::kOk);
  MIDI_Close();
  CloseDriver();
  ASSERT_EQ(OpenDriver("tdsame_a"), DRVERR_OK);
  EXPECT_EQ(std::string(MIDI_GetDevCaps()->Name), "Same Name Driver");
  // OpenDriver only loads a driver; its timer starts with MIDI_Open. The one active timer is the
  // chain's own.
  EXPECT_EQ(playback::Tm_ActiveCount(), 1);  // loaded, not opened
  TakeLog();
  // Trying a driver out leaves its settings file behind even when the choice is cancelled, because
  // closing writes it.
  CloseDriver();  // cancel
  EXPECT_EQ(ReadFile(Cfg("tdsame_a")), Lines({"[BETA LEVEL]", "7"}));
  ASSERT_EQ(OpenDriver("tdalpha"), DRVERR_OK);
  EXPECT_EQ(MIDI_Open(&InProc, 0), 0);
  EXPECT_EQ(TakeLog(), "readF 816 [ALPHA PORT];readN 5 [ALPHA IRQ];readN 2 [ALPHA MODE];open 0;");
  // The chain's timer and the output timer of the reopened driver.
  EXPECT_EQ(playback::Tm_ActiveCount(), 2);
  MIDI_Close();
  CloseDriver();
}

TEST_F(DriverHost, UnloadingAnOpenDriverLeavesNoRoutineOfItBehind) {
  Install({"tdalpha"});
  ASSERT_EQ(OpenConfiguredDriver("tdalpha", &InProc, 0), DriverStartResult::kOk);
  EXPECT_EQ(playback::Tm_ActiveCount(), 2);
  // The host has to remove the driver's timer and interrupt handler itself here. Once the module
  // is unloaded, a call to either would jump into memory that no longer holds its code.
  CloseDriver();  // without MIDI_Close
  EXPECT_EQ(playback::Tm_ActiveCount(), 1);
  EXPECT_EQ(machine_.vectors().Get(0x08 + kAlphaIrq).routine, nullptr);
  // Lets four full timer periods pass and raises the interrupt, so a routine left behind would be
  // called now.
  machine_.Delay(pc::ClocksToNs(65536 * 4));
  machine_.RunAsHardware([&] { machine_.pic().Raise(kAlphaIrq); });
  EXPECT_TRUE(g_received.empty());
}

struct HookLog {
  int closes = 0;
  const ErrorType* error = nullptr;
  TextType* title = nullptr;
  std::vector<std::pair<GadgetType*, int>> radios;
};
// The hook functions capture nothing, so they record here. Tests that use it reset it first.
HookLog g_hooks;

TEST_F(DriverHost, DriverCallbackMessages) {
  g_hooks = HookLog{};
  PageType page{nullptr, 300};
  ErrorType error{321, &page, nullptr, nullptr, nullptr};
  GadgetType gadget{};

  // Before the toolkit sets its hooks the requester messages do nothing.
  EXPECT_EQ(DriverCallback(CM_CLOSE_REQ, nullptr), 0);
  EXPECT_EQ(DriverCallback(CM_DRIVER_ERR, &error), 0);
  EXPECT_EQ(DriverCallback(CM_SEL_RADIO, &gadget), 0);

  DriverRequesterHooks hooks;
  hooks.close_topmost = [] { ++g_hooks.closes; };
  hooks.open_error = [](const ErrorType* e, TextType* title) {
    g_hooks.error = e;
    g_hooks.title = title;
  };
  hooks.set_radio = [](GadgetType* g, std::uint8_t status) { g_hooks.radios.push_back({g, status}); };
  SetDriverRequesterHooks(hooks);
  // Zeroed so that the 321 checked below must have been copied from the error's Title by the
  // callback.
  DriverErrorTitle.Text = 0;

  struct Case {
    std::uint16_t msg;
    void* data;
    std::uint16_t result;
  };
  // Message 0, 6 and 0xFFFF are answered with 0 and reach no hook, even when data comes with them.
  // The totals below would show a stray call.
  const Case cases[] = {{CM_CLOSE_REQ, nullptr, 0}, {CM_DRIVER_ERR, &error, 0}, {CM_UNSEL_RADIO, &gadget, 0},
                        {CM_SEL_RADIO, &gadget, 0}, {CM_MAXSPEED, nullptr, 500}, {0, nullptr, 0},
                        {6, &gadget, 0},            {0xFFFF, nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(DriverCallback(c.msg, c.data), c.result) << c.msg;
  EXPECT_EQ(g_hooks.closes, 1);
  EXPECT_EQ(g_hooks.error, &error);
  EXPECT_EQ(g_hooks.title, &DriverErrorTitle);
  EXPECT_EQ(DriverErrorTitle.Text, 321);
  // The callback turns the message into a status: unselecting passes 1 and selecting passes 0, in
  // the order of the table.
  EXPECT_EQ(g_hooks.radios, (std::vector<std::pair<GadgetType*, int>>{{&gadget, 1}, {&gadget, 0}}));
  // The speed is looked up at each call, so a change takes effect while a driver is loaded.
  for (const std::uint16_t speed : {400, 900}) {
    SetMaxSpeed(speed);
    EXPECT_EQ(DriverCallback(CM_MAXSPEED, nullptr), speed);
  }
}

// The settings button: MIDI_InitResource, then the requester from the caps;
// the driver's gadget routines work the radios through DriverCallback.
TEST_F(DriverHost, SettingsRequesterResourcesAndRadioRoutines) {
  g_hooks = HookLog{};
  DriverRequesterHooks hooks;
  // Also stores the status in the gadget, so the final state of both radios can be checked along
  // with the calls.
  hooks.set_radio = [](GadgetType* g, std::uint8_t status) {
    g_hooks.radios.push_back({g, status});
    static_cast<ThreeStateInfoType*>(g->GadgetInfo)->Status = status;
  };
  SetDriverRequesterHooks(hooks);
  Install({"tdalpha"});
  ASSERT_EQ(OpenDriver("tdalpha"), DRVERR_OK);
  TakeLog();
  // Has to run before the resources are used: it prepares the title, layers and gadgets that the
  // caps point to.
  MIDI_InitResource();
  EXPECT_EQ(TakeLog(), "init;");
  const CapsType* caps = MIDI_GetDevCaps();
  ASSERT_NE(caps->Res_Title, nullptr);
  EXPECT_EQ(caps->Res_Title->Text, 388);
  EXPECT_EQ(caps->X, 197);
  EXPECT_EQ(caps->H, 222);
  ASSERT_NE(caps->Res_GFXLayer, nullptr);
  EXPECT_EQ(caps->Res_GFXLayer->GFXType, LAYER_GROUP);
  // The label is the second layer, behind the group. Its text 330 is port 816 in hexadecimal.
  const auto* label = static_cast<const TextPType*>(caps->Res_GFXLayer->Next->GFXLayer);
  EXPECT_EQ(caps->Res_GFXLayer->Next->GFXType, LAYER_PTXT);
  EXPECT_STREQ(label->Text, "330");

  GadgetType* radio_a = caps->Res_Gadgets;
  ASSERT_NE(radio_a, nullptr);
  GadgetType* radio_b = radio_a->NextGadget;
  ASSERT_NE(radio_b, nullptr);
  ASSERT_NE(radio_b->UserData, nullptr);
  // UserData holds the gadget's routine. It must select its own radio with status 0 and also
  // release the other with 1, since the hook sets just the one it is given.
  radio_b->UserData();  // the user chose the second radio
  EXPECT_EQ(static_cast<ThreeStateInfoType*>(radio_b->GadgetInfo)->Status, 0);
  EXPECT_EQ(static_cast<ThreeStateInfoType*>(radio_a->GadgetInfo)->Status, 1);
  EXPECT_EQ(g_hooks.radios, (std::vector<std::pair<GadgetType*, int>>{{radio_b, 0}, {radio_a, 1}}));
  CloseDriver();
}

TEST_F(DriverHost, NullDriverAnswersEveryEntryPoint) {
  const CapsType* caps = MIDI_GetDevCaps();
  EXPECT_EQ(caps, &NoDriverCaps);
  EXPECT_STREQ(caps->Name, "None");
  EXPECT_EQ(caps->Mode, MIDI_GM);
  EXPECT_EQ(caps->Version, 0x0100);
  EXPECT_EQ(caps->Res_Title, nullptr);
  EXPECT_EQ(MIDI_GetError(), nullptr);
  // Reports success, so the program can run without a driver; bytes put afterwards go nowhere, as
  // the empty output shows.
  EXPECT_EQ(MIDI_Open(&InProc, 0), 0);
  MIDI_Put(0x90);
  MIDI_InitResource();
  MIDI_Close();
  EXPECT_TRUE(sent_.empty());
  // Without a driver there are no settings, so not even an empty file may appear.
  WriteDriverSettings("none");
  EXPECT_FALSE(fs::exists(Cfg("none")));
}

}  // namespace
}  // namespace drivers

namespace drivers {
namespace {

// Every driver module the build put into the program directory passes the
// loader: signature, image record, a Name, a settings round trip.
TEST_F(DriverHost, EveryDeliveredDriverLoads) {
  std::vector<std::string> names;
  // With an error code a missing directory gives an empty loop instead of an exception, and the
  // test is skipped.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SEQDECK_PROGRAM_DIR, ec)) {
    if (entry.path().extension() != ".drv") continue;
    names.push_back(entry.path().stem().string());
    // The scan runs on copies, so the settings files it writes land in the temporary directory.
    fs::copy_file(entry.path(), dir_.path() / entry.path().filename());
  }
  if (names.empty()) GTEST_SKIP() << "no driver modules in " << SEQDECK_PROGRAM_DIR;
  ReadDriverDir();
  // One more than the files, for the entry without a driver; a module the scan turned down would
  // make the count too low.
  EXPECT_EQ(DriverNum, names.size() + 1);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(OpenDriver(name), DRVERR_OK);
    const CapsType* caps = MIDI_GetDevCaps();
    ASSERT_NE(caps, nullptr);
    ASSERT_NE(caps->Name, nullptr);
    EXPECT_GT(std::strlen(caps->Name), 0u);
    // A long name may have up to 38 characters.
    EXPECT_LE(std::strlen(caps->Name), 38u);
    EXPECT_TRUE(caps->Mode == MIDI_VQ || caps->Mode == MIDI_GM);
    // Taken before the close, which rewrites the file. Equal contents then show that the driver
    // reads back exactly what it wrote.
    const std::string written = ReadFile(Cfg(name));  // written at the scan
    CloseDriver();
    EXPECT_EQ(ReadFile(Cfg(name)), written);  // read back and written unchanged
    EXPECT_TRUE(NullDriverInPlace());
  }
}

}  // namespace
}  // namespace drivers
