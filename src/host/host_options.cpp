/*
 * Splits the command line into host flags, parameters for the DOS program and a song to open. One
 * table describes the flags and drives both the parser and the help text. Parsing reads flags
 * until the first word that is not one, leaves the remaining words as DOS arguments and then takes
 * the songs out of those.
 */
#include "host/host_options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

namespace host {
namespace {

enum class Value { kNone, kRequired };

// One row per flag: a new flag needs only a row here and a field in HostOptions, as parser and
// help both walk the table.
struct FlagInfo {
  const char* name;
  Value value;
  const char* help;  // "VALUE: what it does" for flags that take a value
  // Stores the flag; returns an empty string or the reason the value is bad.
  std::function<std::string(HostOptions&, const std::string&)> store;
  // False while the feature behind the flag is not part of this build.
  bool available = true;
};

// Refuses an empty value, so "--wav=" is an error and leaves the field as it was.
std::string SetString(std::string& field, const std::string& value) {
  if (value.empty()) return "needs a value";
  field = value;
  return {};
}

const std::vector<FlagInfo>& Flags() {
  // Built once, on the first call, and kept, so pointers to its rows stay valid.
  static const std::vector<FlagInfo> flags{
      {"help", Value::kNone, "show the host flags and exit",
       [](HostOptions& o, const std::string&) { o.help = true; return std::string{}; }},
      {"headless", Value::kNone, "no window and no audio device; screen and sound run in memory",
       [](HostOptions& o, const std::string&) { o.headless = true; return std::string{}; }},
      {"clock", Value::kRequired, "real|sim: the real clock, or simulated time for deterministic runs (default real)",
       [](HostOptions& o, const std::string& v) {
         if (v == "real") o.clock = pc::ClockMode::kReal;
         else if (v == "sim") o.clock = pc::ClockMode::kSimulated;
         else return std::string("expects real or sim");
         return std::string{};
       }},
      {"machine", Value::kRequired, "FILE: the machine configuration (INI) to use",
       [](HostOptions& o, const std::string& v) { return SetString(o.machine_file, v); }},
      {"play", Value::kRequired, "PATH: load the song at host path PATH, play it to its end, then quit",
       [](HostOptions& o, const std::string& v) { return SetString(o.play_path, v); }},
      {"capture-midi", Value::kRequired, "FILE: log every byte leaving a virtual MIDI port",
       [](HostOptions& o, const std::string& v) { return SetString(o.capture_midi_file, v); }},
      {"wav", Value::kRequired, "FILE: record the audio output as 16-bit stereo WAV",
       [](HostOptions& o, const std::string& v) { return SetString(o.wav_file, v); }},
      {"script", Value::kRequired, "FILE: scripted keyboard, mouse and MIDI input with screenshots",
       [](HostOptions& o, const std::string& v) { return SetString(o.script_file, v); }},
      {"list-drivers", Value::kNone, "print the driver list of the start-up scan and exit",
       [](HostOptions& o, const std::string&) { o.list_drivers = true; return std::string{}; }},
      {"list-midi-ports", Value::kNone, "print the host's MIDI output and input ports and exit",
       [](HostOptions& o, const std::string&) { o.list_midi_ports = true; return std::string{}; }},
  };
  return flags;
}

std::string Lower(std::string text) {
  // The unsigned char matters: std::tolower is undefined for negative values, which bytes of UTF-8
  // names can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The forms SEQDECK reads as its first parameter (/d3extra counts as /d3).
bool IsSeqdeckParameter(const std::string& word) {
  const std::string w = Lower(word);
  if (w == "/i" || w == "/install" || w == "/c" || w == "/configure" || w == "/?") return true;
  // "/d3" and "/D3extra" pass; "/d" is too short and "/dx" has no digit.
  return w.size() >= 3 && w.rfind("/d", 0) == 0 && std::isdigit(static_cast<unsigned char>(w[2]));
}

bool NamesASong(const std::string& word) {
  // Parameters are ruled out before the disk is looked at, since "/c" could also be a path on the
  // host.
  if (word.empty() || IsSeqdeckParameter(word)) return false;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(word, error);
  // What exists is judged by its kind alone: a regular file counts whatever its extension, and a
  // directory named "x.mid" does not.
  if (std::filesystem::exists(status)) return std::filesystem::is_regular_file(status);
  // Nothing was found under that name, so the extension decides; a mistyped "sogn.mid" is still
  // taken as the song to open and not passed on as a DOS parameter.
  const std::string extension = Lower(std::filesystem::path(word).extension().string());
  return extension == ".mid" || extension == ".midi" || extension == ".smf" || extension == ".kar";
}

// Songs leave the DOS command line; the first one is opened.
void TakeSongArguments(HostOptions& options) {
  std::vector<std::string> rest;
  for (const std::string& word : options.dos_arguments) {
    if (!NamesASong(word)) {
      rest.push_back(word);
    } else if (options.open_path.empty()) {
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(word, error);
      // An absolute path stays right if the working directory changes later. From /music/new,
      // "../old/a.mid" becomes /music/old/a.mid; if the directory cannot be read, the word is used
      // as given.
      options.open_path = (error ? std::filesystem::path(word) : absolute).lexically_normal().string();
    }
  }
  options.dos_arguments = std::move(rest);
}

}  // namespace

// On failure only the error is set; the options are stored in the result after all words have
// passed.
ParseResult ParseHostOptions(const std::vector<std::string>& arguments) {
  HostOptions options;
  ParseResult result;
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // The first word that is not a flag ends the loop, so in "song.mid --wav=x" the second word
    // goes to the DOS arguments.
    if (word.rfind("--", 0) != 0 || word.size() == 2) break;
    const auto equals = word.find('=');
    // In "--wav=a=b" the first '=' is at 5, so the name is the 3 characters from 2, "wav", and the
    // value keeps the later '=': "a=b".
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const bool has_value = equals != std::string::npos;
    const std::string value = has_value ? word.substr(equals + 1) : std::string{};
    const FlagInfo* found = nullptr;
    for (const auto& flag : Flags()) {
      if (name == flag.name) found = &flag;
    }
    if (!found) {
      result.error = "unknown flag --" + name + " (see --help)";
      return result;
    }
    if (!found->available) {
      result.error = "--" + name + " is not available in this build";
      return result;
    }
    if (found->value == Value::kNone && has_value) {
      result.error = "--" + name + " takes no value";
      return result;
    }
    if (found->value == Value::kRequired && !has_value) {
      result.error = "--" + name + " needs a value: --" + name + "=...";
      return result;
    }
    // The reason completes a sentence that starts with the flag, as in "--clock expects real or
    // sim". A flag given twice simply stores again, so the last value wins.
    if (const std::string problem = found->store(options, value); !problem.empty()) {
      result.error = "--" + name + " " + problem;
      return result;
    }
  }
  // "--" on its own ends the host flags.
  if (i < arguments.size() && arguments[i] == "--") ++i;
  options.dos_arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  TakeSongArguments(options);
  result.options = options;
  return result;
}

std::string HostOptionsHelp() {
  std::string text = "usage: seqdeck [host flags] [SEQDECK parameters] [song.mid]\n";
  for (const auto& flag : Flags()) {
    if (!flag.available) continue;
    std::string help = flag.help;
    std::string left = std::string("  --") + flag.name;
    if (flag.value == Value::kRequired) {
      // The text before the first ": " moves to the left column: "FILE: record..." gives
      // "--wav=FILE". A flag that takes a value must therefore have ": " in its help.
      const auto colon = help.find(": ");
      left += "=" + help.substr(0, colon);
      help = help.substr(colon + 2);
    }
    // Pads to 24 columns, or by one space when the flag is longer, so the two columns never touch.
    left.resize(std::max<std::size_t>(left.size() + 1, 24), ' ');
    text += left + help + "\n";
  }
  return text;
}

}  // namespace host
