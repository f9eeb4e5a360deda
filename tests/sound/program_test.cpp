// The seqdeck executable's sound flags, end to end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/rtmidi_ports.h"
#include "sound/sound_test_util.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

ProgramRun RunSeqdeck(const std::string& arguments, const sound_test::TempDir& dir) {
  const std::string out = dir.File("stdout"), err = dir.File("stderr");
  const std::string command = std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck " + arguments + " >" + out + " 2>" + err;
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = sound_test::ReadFile(out);
  run.err = sound_test::ReadFile(err);
  return run;
}

TEST(SeqdeckProgram, ListMidiPortsPrintsThePortsOrWhyThereAreNone) {
  if (!std::filesystem::exists(std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck")) {
    GTEST_SKIP() << "the seqdeck executable is not built";
  }
  sound_test::TempDir dir;
  const ProgramRun run = RunSeqdeck("--headless --list-midi-ports", dir);
  EXPECT_EQ(run.status, 0);
  const host::MidiPortList list = host::ListMidiPorts();
  EXPECT_EQ(run.out, host::FormatMidiPortList(list));
  if (list.error.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.err, "seqdeck: " + list.error + ": no MIDI ports\n");
  }
}

}  // namespace
