// Scripted input (--script=FILE): one command a line, run at PC-clock times
// on the machine's scheduler, so under the simulated clock a script gives
// the same screenshots every run. Keys and the mouse go through the same
// BIOS and mouse-driver paths as the window's input.
//
//   wait MS          the next command runs MS milliseconds later
//   key NAME         one key press (names: host/key_map.h), 30 ms
//   type TEXT        the rest of the line, one key per character, 30 ms each
//   move X Y         the mouse to screen position (X, Y)
//   down / up        left button pressed / released
//   click X Y        move, press, release 30 ms later (30 ms)
//   dblclick X Y     two clicks 30 ms apart (90 ms)
//   shift-down/up    the left Shift key held / let go
//   shot FILE.png    the 640 x 350 screen as the DAC shows it
//   quit             Alt-X, and the machine is asked to quit; the script ends
// Blank lines and lines starting with '#' are skipped. Commands of another
// binding join through RegisterScriptCommand.
//
// Other bindings add commands by registering them before scripts load,
// e.g. from a static object in their binding file:
//   static const host::ScriptCommandRegistrar kMidiIn{"midi-in", check, run};
// `check` runs at load time on the words after the command name and returns
// an empty string or the problem (the load error names the line); `run`
// runs at the command's PC time with the CPU lock held and returns how long
// the command takes (0: the next one follows at once).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

using ScriptArgs = std::vector<std::string>;
using ScriptCheck = std::function<std::string(const ScriptArgs& args)>;
using ScriptRun = std::function<pc::PcTime(pc::Machine& machine, const ScriptArgs& args)>;

void RegisterScriptCommand(const std::string& name, ScriptCheck check, ScriptRun run);

struct ScriptCommandRegistrar {
  ScriptCommandRegistrar(const std::string& name, ScriptCheck check, ScriptRun run) {
    RegisterScriptCommand(name, std::move(check), std::move(run));
  }
};

class Script {
 public:
  struct Line {
    int number = 0;
    std::string command;
    ScriptArgs args;   // words after the command
    std::string rest;  // the text after the command, as written
  };

  // The problem is "FILE:LINE: what" (or "FILE: cannot read").
  struct LoadResult {
    std::unique_ptr<Script> script;
    std::string error;
  };
  static LoadResult Load(const std::string& path);
  static LoadResult Parse(const std::string& text, const std::string& file_name);

  // Schedules the first command at the machine's current PC time. The
  // script must outlive the machine's running.
  void Start(pc::Machine& machine);
  // True after the last command (or quit) has run.
  bool Finished() const { return finished_.load(); }
  // Messages of commands that failed at run time (e.g. an unwritable shot).
  int RunErrors() const { return run_errors_.load(); }

 private:
  void Step();

  std::string file_name_;
  std::vector<Line> lines_;
  std::size_t next_ = 0;
  pc::Machine* machine_ = nullptr;
  std::atomic<bool> finished_{false};
  std::atomic<int> run_errors_{0};
};

// Key press duration of `key`, each `type` character and a click.
constexpr pc::PcTime kScriptKeyTime = 30'000'000;

}  // namespace host
