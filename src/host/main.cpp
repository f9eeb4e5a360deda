// seqdeck: starts the virtual PC and runs SEQDECK on it.
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/host_session.h"
#include "host/rtmidi_ports.h"
#include "pc/machine_config.h"

// Requests that need no machine are answered first, so help and the port list work even when the
// machine file is broken. Bad flags and an unreadable machine file both end with the usage exit
// code; otherwise the session's code is returned.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const host::ParseResult parsed = host::ParseHostOptions(arguments);
  if (!parsed.options) {
    std::fprintf(stderr, "seqdeck: %s\n", parsed.error.c_str());
    return host::kUsageExitCode;
  }
  const host::HostOptions& options = *parsed.options;
  if (options.help) {
    std::fputs(host::HostOptionsHelp().c_str(), stdout);
    return 0;
  }
  // The host's own ports need no machine (and no window).
  if (options.list_midi_ports) return host::PrintMidiPorts();

  pc::MachineConfig config = pc::MachineConfig::Defaults();
  std::string machine_file = options.machine_file;
  // A file named on the command line comes before the default path; with neither, the built-in
  // defaults stand.
  if (machine_file.empty()) machine_file = pc::DefaultMachineConfigPath().value_or("");
  if (!machine_file.empty()) {
    const pc::ConfigResult loaded = pc::LoadMachineConfig(machine_file);
    if (!loaded.config) {
      std::fprintf(stderr, "seqdeck: %s\n", loaded.error.c_str());
      return host::kUsageExitCode;
    }
    // Replaces the defaults as a whole; nothing is merged here.
    config = *loaded.config;
  }
  return host::RunSession(options, config);
}
