/*
 * Runs scripts against a simulated machine and checks what the program under them received and
 * what the screenshots hold. RunScript parses a text, starts it on a fresh machine and runs
 * Painter there, which draws a known picture, logs keys and mouse calls, and leaves its loop on
 * the quit request that ends its scripts. The log and the PNG files are compared afterwards.
 * Further tests cover shift keys, load errors and registered commands, and the last two start the
 * built seqdeck executable as a child process.
 */
#include "host/script.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "host/png_io.h"
#include "pc/mouse_driver.h"
#include "pc/temp_dir.h"
#include "pc/vga.h"

// POSIX leaves this declaration to the program; posix_spawn gets it below so that the child
// inherits the environment.
extern char** environ;

namespace host {
namespace {

// Repeats the formula that Painter::Run loads into the DAC, expanded to eight bits, so the two
// must change together. For i = 5 the six-bit values 20, 43 and 21 become 80, 174 and 85.
pc::Rgb DacColour(int i) {
  const auto six = [](int v) { return static_cast<std::uint8_t>(v * 255 / 63); };
  return pc::Rgb{six(i * 4), six(63 - i * 4), six((i * 17) % 64)};
}

// A small program: graphics mode, a palette of its own, sixteen colour bars;
// every key repaints the bottom band, the mouse routine records its calls.
struct Painter {
  pc::Machine* machine = nullptr;
  std::vector<pc::KeyCode> keys;
  struct MouseCall {
    std::uint16_t events;
    int x, y;
    bool locked;
  };
  std::vector<MouseCall> mouse_calls;

  static void OnMouse(void* context, std::uint16_t events, std::uint16_t, std::int16_t x, std::int16_t y) {
    auto* self = static_cast<Painter*>(context);
    self->mouse_calls.push_back(MouseCall{events, x, y, self->machine->cpu().InterruptsDisabledHere()});
  }

  // Fills rows y0 to y1 - 1 in whole bytes of eight pixels, so the side edges fall on multiples of
  // eight. Each plane takes one bit of the colour: 5 writes FFh to planes 0 and 2 and zero to
  // planes 1 and 3.
  static void Fill(pc::Vga& vga, int y0, int y1, int x0_byte, int x1_byte, int colour) {
    for (int y = y0; y < y1; ++y) {
      for (int b = x0_byte; b < x1_byte; ++b) {
        for (int p = 0; p < pc::Vga::kPlanes; ++p) vga.Plane(p)[y * 80 + b] = (colour >> p) & 1 ? 0xFF : 0x00;
      }
    }
    vga.MarkChanged();
  }

  void Run() {
    pc::Vga& vga = *machine->FindDevice<pc::Vga>();
    pc::VideoRegs mode;
    // The mode comes first, because setting it clears the planes and brings its own default
    // palette, which would undo earlier loading and drawing.
    mode.ax = 0x0010;
    vga.VideoService(mode);
    // Colour i selects DAC entry i, so the block loaded below decides how each bar looks. The
    // seventeenth byte is the border colour.
    std::uint8_t table[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 9};
    pc::VideoRegs pal;
    pal.ax = 0x1002;
    pal.table = table;
    vga.VideoService(pal);
    std::vector<std::uint8_t> dac;
    for (int i = 0; i < 16; ++i) {
      dac.insert(dac.end(), {static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(63 - i * 4),
                             static_cast<std::uint8_t>((i * 17) % 64)});
    }
    pc::VideoRegs block;
    block.ax = 0x1012;
    block.cx = 16;
    block.table = dac.data();
    vga.VideoService(block);
    // Five bytes are 40 pixels, so sixteen bars span the 640 pixel line. Rows from 300 down stay
    // at colour 0 until the first key.
    for (int i = 0; i < 16; ++i) Fill(vga, 0, 300, i * 5, i * 5 + 5, i);

    pc::MouseDriver& mouse = *machine->FindDevice<pc::MouseDriver>();
    mouse.Reset();
    mouse.SetEventRoutine(pc::kMouseMoved | pc::kMouseLeftDown | pc::kMouseLeftUp, &OnMouse, this);

    while (!machine->QuitRequested()) {
      pc::KeyCode key;
      bool got = false;
      {
        // The inner scope ends the guard before the loop paints or waits, so neither happens with
        // interrupts disabled.
        pc::InterruptsOff off(machine->cpu());
        got = machine->bios().ReadKey(key);
      }
      if (got) {
        keys.push_back(key);
        // A key without a character falls back on its scan code: F5 has character 0 and scan code
        // 3Fh, which gives colour 15.
        Fill(vga, 300, 350, 0, 80, (key.character ? key.character : key.scan) & 15);
        continue;
      }
      machine->Wait();
    }
    // Collects keys still queued when the quit request ends the loop, so the log does not depend
    // on which of the two came first.
    pc::KeyCode left;
    while (machine->bios().ReadKey(left)) keys.push_back(left);
  }
};

// Pixels take three bytes and rows have no padding: (10, 349) at width 640 starts at byte (349 *
// 640 + 10) * 3 = 670110. The point must lie inside the image, so the size is asserted before the
// calls.
pc::Rgb PixelAt(const PngImage& image, int x, int y) {
  const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 3;
  return pc::Rgb{image.rgb[o], image.rgb[o + 1], image.rgb[o + 2]};
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
  Painter painter;
  int exit_code = -1;
  bool script_finished = false;
};

// The machine ends with this function, so painter.machine must not be used in the returned
// outcome; the logs and results remain valid.
Outcome RunScript(const TempDir& dir, const std::string& text) {
  Outcome run;
  pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kSimulated);
  run.painter.machine = &machine;
  Script::LoadResult loaded = Script::Parse(text, "test.script");
  // A fatal assertion needs a function returning void. A parse failure is therefore only recorded
  // here, and the early return leaves exit_code at -1.
  EXPECT_TRUE(loaded.script) << loaded.error;
  if (!loaded.script) return run;
  // Must come before RunProgram, which returns only when Painter has ended, and Painter waits for
  // the script's quit.
  loaded.script->Start(machine);
  run.exit_code = machine.RunProgram([&] { run.painter.Run(); });
  run.script_finished = loaded.script->Finished();
  (void)dir;
  return run;
}

TEST(Script, DrivesKeysAndMouseAndShootsTheScreenAsTheDacShowsIt) {
  TempDir dir;
  const std::string a = (dir.path() / "a.png").string(), b = (dir.path() / "b.png").string();
  const std::string text = "# draw, look, press, look\nwait 100\nshot " + a + "\ntype é\nkey F5\nwait 10\nshot " + b +
                           "\nclick 100 50\nquit\n";
  const Outcome run = RunScript(dir, text);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.script_finished);

  ASSERT_GE(run.painter.keys.size(), 2u);
  EXPECT_EQ(run.painter.keys[0].Word(), 0x0082) << "é as code page 865";
  EXPECT_EQ(run.painter.keys[1].Word(), 0x3F00) << "F5";
  ASSERT_EQ(run.painter.keys.size(), 3u);
  EXPECT_EQ(run.painter.keys[2].Word(), 0x2D00) << "quit types Alt-X";

  // One click command gives three calls: the move to (100, 50), then the press and the release
  // there.
  ASSERT_EQ(run.painter.mouse_calls.size(), 3u);
  const std::uint16_t expected_events[] = {pc::kMouseMoved, pc::kMouseLeftDown, pc::kMouseLeftUp};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(run.painter.mouse_calls[i].events, expected_events[i]) << i;
    EXPECT_EQ(run.painter.mouse_calls[i].x, 100) << i;
    EXPECT_EQ(run.painter.mouse_calls[i].y, 50) << i;
    EXPECT_TRUE(run.painter.mouse_calls[i].locked) << i;
  }

  const PngImage first = ReadPngRgb(a), second = ReadPngRgb(b);
  ASSERT_TRUE(first.error.empty()) << first.error;
  ASSERT_TRUE(second.error.empty()) << second.error;
  ASSERT_EQ(first.width, 640);
  ASSERT_EQ(first.height, 350);
  // Samples opposite corners of each bar, so an edge that is off by one pixel shows; bar 15 covers
  // x 600 to 639.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(PixelAt(first, i * 40, 0), DacColour(i)) << i;
    EXPECT_EQ(PixelAt(first, i * 40 + 39, 299), DacColour(i)) << i;
  }
  EXPECT_EQ(PixelAt(first, 10, 349), DacColour(0)) << "no key yet";
  EXPECT_EQ(PixelAt(second, 10, 349), DacColour(0x3F & 15)) << "band painted for F5";
  EXPECT_EQ(PixelAt(second, 45, 10), DacColour(1));
}

TEST(Script, ShiftStateIsHeldWhileItsKeyIsDown) {
  pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kSimulated);
  Script::LoadResult loaded =
      Script::Parse("key Shift-Left\nwait 5\nshift-down\nkey b\nshift-up\nwait 5\nkey Alt-F9\nwait 5\n", "k.s");
  ASSERT_TRUE(loaded.script) << loaded.error;
  loaded.script->Start(machine);
  struct Seen {
    std::uint16_t key;
    std::uint8_t flags;
  };
  std::vector<Seen> seen;
  std::vector<std::uint8_t> flags_between;
  machine.RunProgram([&] {
    // This script has no quit, so the loop ends when its last command is done.
    while (!loaded.script->Finished()) {
      pc::KeyCode key;
      if (machine.bios().ReadKey(key)) {
        seen.push_back(Seen{key.Word(), machine.bios().ShiftFlags()});
      } else if (machine.Now() > 0 && seen.size() == 1) {
        flags_between.push_back(machine.bios().ShiftFlags());
      }
      machine.Wait();
    }
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].key, 0x4B00);
  EXPECT_EQ(seen[0].flags & 0x0F, pc::kShiftLeft);
  // The high byte is the scan code and the low byte the character: 62h is a lower-case b, although
  // Shift is held.
  EXPECT_EQ(seen[1].key, 0x3062);
  EXPECT_EQ(seen[1].flags & 0x0F, pc::kShiftLeft) << "held by shift-down";
  EXPECT_EQ(seen[2].key, 0x7000);
  EXPECT_EQ(seen[2].flags & 0x0F, pc::kShiftAlt);
  ASSERT_FALSE(flags_between.empty());
  EXPECT_EQ(flags_between.back() & 0x0F, 0) << "Shift let go after Shift-Left";
  EXPECT_EQ(machine.bios().ShiftFlags() & 0x0F, 0);
}

TEST(Script, TheSameScriptGivesByteIdenticalShots) {
  TempDir dir;
  std::string images[2];
  for (int round = 0; round < 2; ++round) {
    const std::string shot = (dir.path() / ("r" + std::to_string(round) + ".png")).string();
    RunScript(dir, "wait 250\nkey a\nwait 40\nshot " + shot + "\nquit\n");
    images[round] = ReadBytes(shot);
  }
  // A file that cannot be read gives an empty string, and two of those would compare equal.
  ASSERT_FALSE(images[0].empty());
  EXPECT_EQ(images[0], images[1]);
}

TEST(Script, LoadErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"wait\n", "x.s:1:"},           {"wait -5\n", "x.s:1:"},      {"key Nope\n", "x.s:1:"},
      {"# note\n\nmove 1\n", "x.s:3:"}, {"click 1 y\n", "x.s:1:"},  {"shot\n", "x.s:1:"},
      {"down now\n", "x.s:1:"},        {"wait 1\nfly 2 3\n", "x.s:2:"}, {"type \xff\xfe\n", "x.s:1:"},
      {"type €\n", "x.s:1:"},
  };
  for (const auto& c : cases) {
    const Script::LoadResult loaded = Script::Parse(c.text, "x.s");
    EXPECT_FALSE(loaded.script) << c.text;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(loaded.error.rfind(c.where, 0), 0u) << c.text << " -> " << loaded.error;
  }
  EXPECT_TRUE(Script::Parse("wait 0\r\nkey Alt-X\r\n  type a b\r\nshift-down\nshift-up\ndblclick 3 4\n", "ok").script);
  EXPECT_EQ(Script::Load("/nonexistent/s.txt").error.find("cannot read") != std::string::npos, true);
}

TEST(Script, RegisteredCommandsAreCheckedAtLoadAndRunInTurn) {
  std::vector<std::pair<std::string, pc::PcTime>> ran;
  // The first function checks the arguments at load, where an empty string means accepted. The
  // second runs the command and returns the time before the next one: started at 5 ms and
  // returning 7 ms, it lets the second command run at 12 ms.
  RegisterScriptCommand(
      "probe-cmd", [](const ScriptArgs& args) { return args.size() == 1 ? std::string{} : std::string("needs one word"); },
      [&ran](pc::Machine& machine, const ScriptArgs& args) {
        ran.emplace_back(args[0], machine.Now());
        return 7 * pc::kNsPerMs;
      });
  const Script::LoadResult bad = Script::Parse("wait 1\nprobe-cmd\n", "p.s");
  EXPECT_EQ(bad.error, "p.s:2: needs one word");

  pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kSimulated);
  Script::LoadResult loaded = Script::Parse("wait 5\nprobe-cmd one\nprobe-cmd two\nquit\n", "p.s");
  ASSERT_TRUE(loaded.script) << loaded.error;
  loaded.script->Start(machine);
  machine.RunProgram([&] {
    while (!machine.QuitRequested()) machine.Wait();
  });
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], (std::pair<std::string, pc::PcTime>{"one", 5 * pc::kNsPerMs}));
  EXPECT_EQ(ran[1], (std::pair<std::string, pc::PcTime>{"two", 12 * pc::kNsPerMs}));
}

// The program as users run it: --headless --clock=sim --script.
std::string RunSeqdeck(const std::string& arguments, int& exit_code) {
  // popen captures only standard output, so standard error is joined to it for the search for the
  // error message.
  const std::string command = std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pipe ? pclose(pipe) : -1;
  // pclose gives a wait status that must be decoded first. A run ended by a signal, or a pipe that
  // did not open, yields -1.
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(SeqdeckScript, HeadlessRunWritesTheShotAndBadScriptsExitWith64) {
  if (!std::filesystem::exists(std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck")) {
    GTEST_SKIP() << "the seqdeck executable is not built in " << SEQDECK_PROGRAM_DIR;
  }
  TempDir dir;
  const std::string shot = (dir.path() / "s.png").string();
  dir.WriteFile("good.s", "wait 20\nshot " + shot + "\nwait 20\n");
  dir.WriteFile("bad.s", "wait 20\nshoot x.png\n");
  int code = -1;
  RunSeqdeck("--headless --clock=sim --script=" + (dir.path() / "good.s").string(), code);
  EXPECT_EQ(code, 0);
  const PngImage image = ReadPngRgb(shot);
  ASSERT_TRUE(image.error.empty()) << image.error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 350);

  const std::string bad = (dir.path() / "bad.s").string();
  const std::string output = RunSeqdeck("--headless --clock=sim --script=" + bad, code);
  EXPECT_EQ(code, 64);
  EXPECT_NE(output.find(bad + ":2:"), std::string::npos) << output;
}

TEST(SeqdeckScript, TerminationSignalEndsALongSessionNormally) {
  std::string program = std::string(SEQDECK_PROGRAM_DIR) + "/seqdeck";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "the seqdeck executable is not built in " << SEQDECK_PROGRAM_DIR;
  TempDir dir;
  // Ten minutes in milliseconds, and --clock=sim is left out, so an exit within seconds cannot
  // come from the script running out.
  dir.WriteFile("long.s", "wait 600000\n");
  std::string script_flag = "--script=" + (dir.path() / "long.s").string();
  std::string name = "seqdeck", headless = "--headless";
  char* argv[] = {name.data(), headless.data(), script_flag.data(), nullptr};
  const std::string path = program;
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
  // Give it time to install its handlers; then it must end by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {
    // With WNOHANG the call returns 0 while the child still runs, so 200 rounds of 25 ms allow
    // about 5 s.
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (!ended) {
    // The child is killed and reaped before the assertion below can leave the test, so no process
    // stays behind.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended) << "still running 5 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal instead of by the program";
}

}  // namespace
}  // namespace host
