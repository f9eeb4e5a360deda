/*
 * Builds the machine, plugs the host's video, sound and MIDI into it, then gives the program a
 * thread of its own while the calling thread stays in the main loop until the program is done.
 * Teardown keeps a fixed order: join the program, stop the machine, detach the sound.
 */
#include "host/host_session.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

#include "pc/machine_config.h"
#include "shell/seqdeck_main.h"

namespace host {
namespace {

std::string ExecutableDir() {
  char buffer[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink writes no terminator, so the returned length marks the end of the path.
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/'));
}

std::string CurrentDir() {
  char buffer[PATH_MAX] = {};
  return getcwd(buffer, sizeof buffer) ? buffer : "/";
}

}  // namespace

int RunSession(const HostOptions& options, const pc::MachineConfig& config) {
  pc::Machine machine(config, options.clock);
  machine.drives().SetCurrentFromHost(CurrentDir());
  const std::string program_dir = machine.drives().DosPathOf(ExecutableDir()).value_or("C:\\");
  // A drive root already ends in a backslash: "C:\" becomes "C:\SEQDECK.EXE" with no second
  // separator.
  machine.process().SetCommandLine(program_dir + (program_dir.back() == '\\' ? "" : "\\") + "SEQDECK.EXE",
                                   options.dos_arguments);
  machine.requests().play_path = options.play_path;
  machine.requests().open_path = options.open_path;
  machine.requests().list_drivers = options.list_drivers;
  machine.requests().install_dir = pc::DefaultInstallDir();

  // The driver listing prints and ends: it needs neither a window nor sound.
  HostOptions session_options = options;
  if (options.list_drivers) session_options.headless = true;
  CatchQuitSignals();
  AttachVideoAndInput(machine, session_options);
  if (!options.list_drivers) AttachSoundAndMidi(machine, session_options);

  std::atomic<bool> program_done{false};
  int exit_code = 0;
  std::thread program([&] {
    exit_code = machine.RunProgram([&] { shell::SeqdeckMain(machine); });
    // Set before the two wake-ups, so a loop roused by them finds the flag already true.
    program_done.store(true);
    machine.NotifyInput();
    WakeMainThread();
  });
  RunMainThreadLoop(machine, session_options, program_done);
  // The join also makes `exit_code`, a plain int written on the other thread, readable here.
  program.join();
  machine.Stop();
  DetachSoundAndMidi(machine);
  return exit_code;
}

}  // namespace host
