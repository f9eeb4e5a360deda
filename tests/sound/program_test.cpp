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

// Each test runs the built executable through the shell with a scratch directory of its own, then
// checks the exit status and what the run left behind. RunSeqdeck sends both output streams to
// files in that directory and reads them back after the process has ended. One test compares the
// printed port list with the list obtained in this process; the other runs one script twice and
// compares the recordings. Both skip when the executable is absent.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

ProgramRun RunSeqdeck(const std::string& arguments, const sound_test::TempDir& dir) {
  const std::string out = dir.File("stdout"), err = dir.File("stderr");
  // The shell splits this line at spaces, so the directories must contain none. A run still going
  // after 120 seconds is ended by timeout, which then exits with 124 and fails the status checks.
  const std::string command = "timeout 120 " + std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck " + arguments + " >" + out + " 2>" + err;
  ProgramRun run;
  const int raw = std::system(command.c_str());
  // -1 stands for a shell that did not exit normally, so it cannot pass for status 0.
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

TEST(SeqdeckProgram, HeadlessSimulatedRunRecordsTheSameWavAndCaptureEveryTime) {
  if (!std::filesystem::exists(std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck")) {
    GTEST_SKIP() << "the seqdeck executable is not built";
  }
  sound_test::TempDir dir;
  {
    std::FILE* script = std::fopen(dir.File("run.script").c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("wait 400\nmidi-in 90 3c 40\nwait 100\nquit\n", script);
    std::fclose(script);
  }
  std::string wavs[2], captures[2];
  for (int run = 0; run < 2; ++run) {
    const std::string wav = dir.File("run" + std::to_string(run) + ".wav");
    const std::string capture = dir.File("run" + std::to_string(run) + ".tsv");
    const ProgramRun result = RunSeqdeck("--headless --clock=sim --wav=" + wav + " --capture-midi=" + capture +
                                             " --script=" + dir.File("run.script"),
                                         dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto parsed = sound_test::ReadWav(wav);
    ASSERT_TRUE(parsed.valid);
    EXPECT_EQ(parsed.rate, 48000);
    // 400 + 100 ms of waits at 48000 frames a second make 24000 frames.
    EXPECT_GE(parsed.frames(), static_cast<std::size_t>(parsed.rate) / 2);  // the script's half second at least
    ASSERT_TRUE(std::filesystem::exists(capture));
    wavs[run] = sound_test::ReadFile(wav);
    captures[run] = sound_test::ReadFile(capture);
  }
  EXPECT_EQ(wavs[0], wavs[1]);
  EXPECT_EQ(captures[0], captures[1]);
}

}  // namespace
