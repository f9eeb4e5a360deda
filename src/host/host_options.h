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
  std::string open_path;  // the song named among the SEQDECK parameters, as an absolute host path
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

// After the host flags, a word that names an existing file, or one that
// ends like a MIDI file (so a mistyped name gets the load's message, not the
// usage text), is a song to open: the first becomes `open_path`, and none
// reaches SEQDECK. SEQDECK's own parameters are never taken.
ParseResult ParseHostOptions(const std::vector<std::string>& arguments);

// One line per flag, for --help.
std::string HostOptionsHelp();

// Exit code for a command-line or machine-file error (EX_USAGE).
constexpr int kUsageExitCode = 64;

}  // namespace host
