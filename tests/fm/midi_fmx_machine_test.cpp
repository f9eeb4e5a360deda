// midi_fmx loaded by the driver host on the simulated-clock PC, playing into
// the virtual OPL3: its tick runs from the timer server at 5681 counts and
// its settings file holds the port.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "drivers/host/vq_drv.h"
#include "pc/machine.h"
#include "pc/opl3.h"
#include "pc/pc_time.h"
#include "pc/temp_dir.h"
#include "playback/tm_server.h"

namespace {

namespace fs = std::filesystem;

struct Write {
  pc::PcTime when;
  int bank, reg, value;
};

class LogSink : public pc::Opl3Sink {
 public:
  void OplWrite(pc::PcTime when, int bank, std::uint8_t reg, std::uint8_t value) override {
    writes.push_back({when, bank, reg, value});
  }
  std::vector<Write> writes;
};

// Binary mode keeps the carriage returns, which the comparisons with the settings text include.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the built driver file, copied to a temporary directory that serves as drive D, on a
// simulated PC. The directory is declared before the machine because Config() already needs its
// path while the machine is being constructed.
class MidiFmxOnMachine : public ::testing::Test {
 protected:
  MidiFmxOnMachine() : machine_(Config(), pc::ClockMode::kSimulated) {
    fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / "midi_fmx.drv", dir_.path() / "midi_fmx.drv");
    opl_ = machine_.FindDevice<pc::Opl3>();
    sink_ = std::make_shared<LogSink>();
    if (opl_ != nullptr) opl_->SetSink(sink_);
    // The timer server has to be running before the driver host, since the driver registers its
    // tick there on opening. The destructor takes the two down in reverse.
    playback::TmServerAttach(machine_);
    playback::Init_Timer();
    drivers::VqDrvAttach(machine_, "D:");
  }
  ~MidiFmxOnMachine() override {
    drivers::VqDrvDetach();
    playback::TmServerDetach();
  }
  pc::MachineConfig Config() const {
    pc::MachineConfig config = pc::MachineConfig::Defaults();
    config.drives['D' - 'A'] = dir_.str();
    return config;
  }
  void Put(std::initializer_list<int> bytes) {
    for (int b : bytes) drivers::MIDI_Put(static_cast<std::uint8_t>(b));
  }

  TempDir dir_;
  pc::Machine machine_;
  pc::Opl3* opl_ = nullptr;
  std::shared_ptr<LogSink> sink_;
};

TEST_F(MidiFmxOnMachine, TickRunsFromTheTimerServerAtItsPeriod) {
  ASSERT_NE(opl_, nullptr) << "the default machine has an OPL3 at 220h";
  ASSERT_EQ(drivers::OpenDriver("midi_fmx"), DRVERR_OK);
  EXPECT_STREQ(drivers::MIDI_GetDevCaps()->Name, "FM Synth Driver");
  ASSERT_EQ(drivers::MIDI_Open(nullptr, 0), 0);
  EXPECT_EQ(opl_->Register(1, 0x05), 0x01);
  EXPECT_EQ(opl_->Register(0, 0xBD), 0x40);

  Put({0x90, 60, 100});
  // 0x31 is key on (0x20), block 4 and high bits 1; together with 0x57 that is F-number 343,
  // middle C.
  EXPECT_EQ(opl_->Register(0, 0xB0), 0x31);
  EXPECT_EQ(opl_->Register(0, 0xA0), 0x57);
  Put({0xB0, 1, 127});  // deepest vibrato: the F-number moves at every vibrato step
  // Drops the writes of opening and note start, so the times collected below come from the vibrato
  // alone.
  sink_->writes.clear();
  // Two periods of 5681 counts at the PC timer's 1.193182 MHz last about 9.5 ms, so 200 ms hold
  // about 21 moves. The check for 15 leaves room at the ends.
  machine_.WaitUntil(machine_.Now() + pc::MsToNs(200));

  std::vector<pc::PcTime> moves;
  for (const Write& w : sink_->writes) {
    if (w.bank == 0 && w.reg == 0xA0) moves.push_back(w.when);
  }
  ASSERT_GE(moves.size(), 15u);
  // Vibrato advances on every second tick: two periods of 5681 counts apart.
  const pc::PcTime two_ticks = pc::ClocksToNs(2 * 5681);
  for (std::size_t i = 1; i < moves.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(moves[i] - moves[i - 1]), static_cast<double>(two_ticks), 1000.0) << i;
  }

  drivers::MIDI_Close();
  sink_->writes.clear();
  // About ten ticks would fit into this time if the timer were still registered.
  machine_.WaitUntil(machine_.Now() + pc::MsToNs(50));
  EXPECT_TRUE(sink_->writes.empty()) << "closed: the tick is gone";
  drivers::CloseDriver();
  // No settings file existed before, so the driver's default was written: 544 is 220h. The setting
  // is read after CloseDriver, once it has been saved.
  EXPECT_EQ(ReadFile(dir_.path() / "midi_fmx.cfg"), "[PORT]\r\n544\r\n");
}

TEST_F(MidiFmxOnMachine, PortFromTheSettingsFile) {
  ASSERT_NE(opl_, nullptr);
  // 576 is 240h. The file must exist before OpenDriver.
  dir_.WriteFile("midi_fmx.cfg", "[PORT]\r\n576\r\n");
  ASSERT_EQ(drivers::OpenDriver("midi_fmx"), DRVERR_OK);
  drivers::MIDI_Open(nullptr, 0);
  Put({0x90, 60, 100});
  machine_.WaitUntil(machine_.Now() + pc::MsToNs(20));
  // The log was never cleared, so this also covers the chip initialisation done by MIDI_Open.
  EXPECT_TRUE(sink_->writes.empty()) << "the driver talks to 240h, where no chip answers";
  drivers::MIDI_Close();
  drivers::CloseDriver();
  EXPECT_EQ(ReadFile(dir_.path() / "midi_fmx.cfg"), "[PORT]\r\n576\r\n");
}

// Hostile settings files: a port outside the choices (32 is the interrupt
// controller's), a negative, a huge or a non-numeric value. The driver plays
// the chip at 220h, leaves the interrupt controller alone and writes its
// default back.
TEST_F(MidiFmxOnMachine, HostilePortValuesFallBackTo220h) {
  ASSERT_NE(opl_, nullptr);
  // 546 is 222h, inside the chip's port range but not one of the choices; 70000 does not fit 16
  // bits; 0x240 would be a valid port but is not written in decimal.
  for (const char* value : {"32", "33", "546", "65535", "-544", "70000", "OPL3", "0x240"}) {
    SCOPED_TRACE(value);
    dir_.WriteFile("midi_fmx.cfg", std::string("[PORT]\r\n") + value + "\r\n");
    ASSERT_EQ(drivers::OpenDriver("midi_fmx"), DRVERR_OK);
    // Port 21h is the interrupt controller's mask register. It is read before opening and compared
    // after playing, so a register write that went astray there would show.
    const std::uint8_t mask = machine_.ports().In(0x21);
    drivers::MIDI_Open(nullptr, 0);
    sink_->writes.clear();
    Put({0x90, 60, 100});
    machine_.WaitUntil(machine_.Now() + pc::MsToNs(20));
    const bool note_on = std::any_of(sink_->writes.begin(), sink_->writes.end(), [](const Write& w) {
      // Registers 0xB0 to 0xB8 hold the key-on bit, 0x20, for the nine channels of a bank.
      return w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20) != 0;
    });
    EXPECT_TRUE(note_on) << "the note reached the chip at 220h";
    EXPECT_EQ(machine_.ports().In(0x21), mask);
    Put({0x80, 60, 0});
    drivers::MIDI_Close();
    drivers::CloseDriver();
    EXPECT_EQ(ReadFile(dir_.path() / "midi_fmx.cfg"), "[PORT]\r\n544\r\n");
  }
}

}  // namespace
