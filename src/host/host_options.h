// The platform's own command-line flags. They come first (--name or
// --name=value); the first word that is not such a flag, and everything after
// it, is the DOS command line the program sees.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pc/scheduler.h"

namespace host {

struct HostOptions {
  bool help = false;
  bool headless = false;
  pc::ClockMode clock = pc::ClockMode::kReal;
  std::string machine_file;
  std::string play_path;
  std::string capture_midi_file;
  std::string wav_file;
  std::string script_file;
  bool list_drivers = false;
  bool list_midi_ports = false;
  std::vector<std::string> dos_arguments;
};

struct ParseResult {
  std::optional<HostOptions> options;
  std::string error;  // one line naming the offending flag
};

ParseResult ParseHostOptions(const std::vector<std::string>& arguments);

// One line per flag, for --help.
std::string HostOptionsHelp();

// Exit code for a command-line or machine-file error (EX_USAGE).
constexpr int kUsageExitCode = 64;

}  // namespace host
