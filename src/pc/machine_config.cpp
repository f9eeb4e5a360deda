/*
 * Turns the INI text of a machine file into a MachineConfig, or into a one-line error. Loading
 * reads the whole file under a size limit and hands its text to the parser, which starts from the
 * defaults and looks up every section.key in one shared table of small parser functions. Those
 * functions check a value before they store it, and the first failure ends the parse with no
 * config returned. Two further helpers derive default paths from the environment.
 */
#include "pc/machine_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

namespace pc {
namespace {

// Carriage returns count as blanks, so files with CRLF line ends parse the same. Text of blanks
// only gives an empty string.
std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// above 0x7F can hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Accepts decimal or 0x-prefixed hex within min..max, bounds included; `out` is untouched on
// failure. The base is chosen by hand so that a leading zero does not mean octal: "010" is 10 and
// "0x10" is 16. A bare "0x" stays in base 10, stops at the x and is refused.
bool ParseNumber(const std::string& value, long min, long max, long& out) {
  if (value.empty()) return false;
  char* end = nullptr;
  const int base = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X') ? 16 : 10;
  const long number = std::strtol(value.c_str(), &end, base);
  // The whole text must be consumed, so "5x" fails. A value too large for long comes back clamped
  // to the limit of long, which the range test then refuses.
  if (*end != '\0' || number < min || number > max) return false;
  out = number;
  return true;
}

bool ParseBool(const std::string& value, bool& out) {
  const std::string v = Lower(value);
  // The comma expression stores the setting and then returns true for "understood"; the "no" line
  // below therefore also returns true, with `out` false.
  if (v == "yes" || v == "true" || v == "on" || v == "1") return out = true, true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return out = false, true;
  return false;
}

// Checks the form only, not whether the port exists. Both prefixes are 7 characters long, so a
// size above 7 demands a name after the colon: "rtmidi:" fails, "rtmidi:0" passes. The comparison
// is case-sensitive.
bool ValidConnection(const std::string& value, bool serial_allowed, bool auto_allowed) {
  if (value == "none" || value == "fluidsynth") return true;
  if (auto_allowed && value == "auto") return true;
  if (value.rfind("rtmidi:", 0) == 0 && value.size() > 7) return true;
  return serial_allowed && value.rfind("serial:", 0) == 0 && value.size() > 7;
}

// A key's parser: returns an empty string on success, else the problem.
using KeyParser = std::function<std::string(MachineConfig&, const std::string&)>;

// Builds a range-checked parser around `store`. The lambda captures by value because it lives on
// in the key table after this call has returned. `store` runs only for values in range, so callers
// choose bounds that fit the type they cast to.
KeyParser Number(long min, long max, std::function<void(MachineConfig&, long)> store) {
  return [=](MachineConfig& c, const std::string& v) -> std::string {
    long n = 0;
    if (!ParseNumber(v, min, max, n)) return "expected a number from " + std::to_string(min) + " to " + std::to_string(max);
    store(c, n);
    return {};
  };
}

KeyParser Flag(std::function<void(MachineConfig&, bool)> store) {
  return [=](MachineConfig& c, const std::string& v) -> std::string {
    bool b = false;
    if (!ParseBool(v, b)) return "expected yes or no";
    store(c, b);
    return {};
  };
}

// `field` returns a reference into the config being filled, so one parser body serves every
// connection key. It is called only after the value has passed, which leaves the old connection in
// place on an error.
KeyParser Link(bool serial_allowed, bool auto_allowed, std::function<Connection&(MachineConfig&)> field) {
  return [=](MachineConfig& c, const std::string& v) -> std::string {
    if (!ValidConnection(v, serial_allowed, auto_allowed)) {
      return std::string("expected none, fluidsynth, rtmidi:PORT") + (serial_allowed ? ", serial:DEVICE" : "") +
             (auto_allowed ? " or auto" : "");
    }
    field(c) = v;
    return {};
  };
}

// Makes the five keys of one MIDI card under the given section name; `card` selects which card of
// the config they write. Only the mpu401 section accepts "auto", and only for its output. The base
// range up to 0x3FF fits the 16-bit field.
std::map<std::string, KeyParser> CardKeys(const std::string& section, std::function<MidiCardConfig&(MachineConfig&)> card) {
  return {
      {section + ".present", Flag([=](MachineConfig& c, bool b) { card(c).present = b; })},
      {section + ".base", Number(0x200, 0x3FF, [=](MachineConfig& c, long n) { card(c).base = static_cast<std::uint16_t>(n); })},
      {section + ".irq", Number(2, 15, [=](MachineConfig& c, long n) { card(c).irq = static_cast<int>(n); })},
      {section + ".out", Link(false, section == "mpu401", [=](MachineConfig& c) -> Connection& { return card(c).out; })},
      {section + ".in", Link(false, false, [=](MachineConfig& c) -> Connection& { return card(c).in; })},
  };
}

// The table is built once, on the first call, and shared by later parses. Its parsers hold no
// config of their own; they receive the one to fill as an argument. Keys must be lower case here,
// since the lookup lowers what the file says.
const std::map<std::string, KeyParser>& KeyTable() {
  static const std::map<std::string, KeyParser> table = [] {
    std::map<std::string, KeyParser> keys{
        {"machine.heap_kb", Number(64, 4 << 20, [](MachineConfig& c, long n) { c.heap_bytes = static_cast<std::size_t>(n) << 10; })},
        {"machine.display", [](MachineConfig& c, const std::string& v) -> std::string {
           static const std::map<std::string, DisplayType> kinds{{"vga", DisplayType::kVgaColor},
                                                                 {"vga-mono", DisplayType::kVgaMono},
                                                                 {"ega", DisplayType::kEgaColor},
                                                                 {"ega-mono", DisplayType::kEgaMono},
                                                                 {"none", DisplayType::kNone}};
           // Display names match in any case, because the value is lowered before the lookup.
           const auto it = kinds.find(Lower(v));
           if (it == kinds.end()) return "expected vga, vga-mono, ega, ega-mono or none";
           c.display = it->second;
           return {};
         }},
        {"machine.cpu", [](MachineConfig& c, const std::string& v) -> std::string {
           static const std::map<std::string, CpuType> kinds{
               {"8086", CpuType::k8086}, {"286", CpuType::k286}, {"386", CpuType::k386}};
           const auto it = kinds.find(v);
           if (it == kinds.end()) return "expected 8086, 286 or 386";
           c.cpu = it->second;
           return {};
         }},
        {"machine.serial_ports", Number(0, 4, [](MachineConfig& c, long n) { c.bios_serial_ports = static_cast<int>(n); })},
        {"mouse.present", Flag([](MachineConfig& c, bool b) { c.mouse_present = b; })},
        {"mouse.irq", Number(0, 15, [](MachineConfig& c, long n) { c.mouse_irq = static_cast<int>(n); })},
        {"opl3.present", Flag([](MachineConfig& c, bool b) { c.opl3_present = b; })},
        {"opl3.base", Number(0x200, 0x3FF, [](MachineConfig& c, long n) { c.opl3_base = static_cast<std::uint16_t>(n); })},
        {"audio.device", [](MachineConfig& c, const std::string& v) -> std::string {
           if (v.empty()) return "expected default, none or a device name";
           c.audio_device = v;
           return {};
         }},
        {"audio.soundfont", [](MachineConfig& c, const std::string& v) -> std::string {
           c.soundfont = v;
           return {};
         }},
        {"fluidsynth.gain", [](MachineConfig& c, const std::string& v) -> std::string {
           char* end = nullptr;
           const double gain = std::strtod(v.c_str(), &end);
           // The range test is written as a negated "inside" check so that "nan", which strtod
           // accepts, is refused too: both comparisons are false for it.
           if (v.empty() || *end != '\0' || !(gain >= 0.0 && gain <= 10.0)) return "expected a number from 0 to 10";
           c.fluidsynth_gain = gain;
           return {};
         }},
    };
    // merge moves over only keys not yet present; the section prefixes keep the two cards' keys
    // distinct, so none is left behind.
    keys.merge(CardKeys("mpu401", [](MachineConfig& c) -> MidiCardConfig& { return c.mpu401; }));
    keys.merge(CardKeys("wavecard", [](MachineConfig& c) -> MidiCardConfig& { return c.wavecard; }));
    for (int i = 0; i < 4; ++i) {
      // Sections count from 1 and the array from 0: "com1.connect" writes com[0]. The index is
      // captured by value, as the loop variable is gone when the parser runs.
      const std::string section = "com" + std::to_string(i + 1);
      keys[section + ".present"] = Flag([i](MachineConfig& c, bool b) { c.com[i].present = b; });
      keys[section + ".connect"] = Link(true, false, [i](MachineConfig& c) -> Connection& { return c.com[i].connect; });
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      keys[std::string("drives.") + letter] = [letter](MachineConfig& c, const std::string& v) -> std::string {
        // An empty value removes the drive, which is how a file drops the default C: with "c =".
        // This test must precede the look at v[0].
        if (v.empty()) {
          c.drives[letter - 'a'].clear();
          return {};
        }
        if (v[0] != '/') return "expected an absolute host directory";
        struct stat info{};
        const bool floppy = letter == 'a' || letter == 'b';
        // Drives A and B may name a directory that does not exist at load time; the other letters
        // must name an existing one.
        if (!floppy && (stat(v.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) return "no such directory: " + v;
        c.drives[letter - 'a'] = v;
        return {};
      };
    }
    return keys;
  }();
  return table;
}

}  // namespace

// Index 2 is drive C, mapped to the host's root directory. The remaining defaults are the member
// initializers of the struct.
MachineConfig MachineConfig::Defaults() {
  MachineConfig config;
  config.drives[2] = "/";
  return config;
}

ConfigResult ParseMachineConfig(const std::string& text, const std::string& file_name) {
  MachineConfig config = MachineConfig::Defaults();
  std::istringstream lines(text);
  std::string line;
  std::string section;
  int number = 0;
  // Captures `number` by reference, so the message carries the line being read at the moment of
  // failure. The result's config stays empty, which discards the settings parsed so far.
  auto fail = [&](const std::string& key, const std::string& problem) {
    ConfigResult result;
    result.error = file_name + ":" + std::to_string(number) + ": " + (key.empty() ? "" : "key '" + key + "': ") + problem;
    return result;
  };
  while (std::getline(lines, line)) {
    ++number;
    line = Trim(line);
    // Comments are recognized only at the start of a line; a # or ; later on belongs to the value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // A lone "[" fails here, so the header has at least two characters and the length below
      // cannot wrap. An unknown section is noticed only when a key follows it.
      if (line.back() != ']') return fail("", "malformed section header");
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // The first equals sign splits the line, so a value may contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string::npos) return fail(Trim(line), "expected key = value");
    const std::string key = Lower(Trim(line.substr(0, equals)));
    const std::string value = Trim(line.substr(equals + 1));
    if (section.empty()) return fail(key, "key outside of a section");
    const auto parser = KeyTable().find(section + "." + key);
    if (parser == KeyTable().end()) return fail(key, "unknown key in section [" + section + "]");
    // A repeated key simply runs its parser again, so the last setting wins.
    if (const std::string problem = parser->second(config, value); !problem.empty()) return fail(key, problem);
  }
  ConfigResult result;
  result.config = config;
  return result;
}

// The checks use the opened descriptor rather than the path, so they describe the very file that
// is read.
ConfigResult LoadMachineConfig(const std::string& path) {
  auto fail = [&](const std::string& problem) {
    ConfigResult result;
    result.error = path + ": " + problem;
    return result;
  };
  // Non-blocking, so that a pipe is refused rather than waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail("cannot be read");
  struct stat info{};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  std::string text;
  bool read_failed = false;
  // A file already over the limit is not read at all; the size error comes after the descriptor is
  // closed.
  if (regular && info.st_size <= static_cast<off_t>(kMaxMachineFileBytes)) {
    // One byte more than allowed tells a file that grew meanwhile.
    text.resize(kMaxMachineFileBytes + 1);
    std::size_t got = 0;
    // read may return fewer bytes than asked, so the loop goes on until end of file, an error or a
    // full buffer. An interrupted call is retried.
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        read_failed = n < 0;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  if (!regular) return fail("not a regular file");
  if (read_failed) return fail("cannot be read");
  // The first test catches a file that was too large at the start, the second one that grew during
  // the read: the buffer then holds up to 1048577 bytes against the allowed 1048576.
  if (info.st_size > static_cast<off_t>(kMaxMachineFileBytes) || text.size() > kMaxMachineFileBytes) {
    return fail("larger than " + std::to_string(kMaxMachineFileBytes >> 20) + " MB");
  }
  return ParseMachineConfig(text, path);
}

// XDG_CONFIG_HOME, when set and not empty, decides alone: if it holds no machine.ini, HOME is not
// tried.
std::optional<std::string> DefaultMachineConfigPath() {
  std::string dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::string(home) + "/.config";
  } else {
    return std::nullopt;
  }
  const std::string path = dir + "/seqdeck/machine.ini";
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return path;
}

// Only absolute paths count here, so a relative XDG_DATA_HOME falls through to HOME. The directory
// is not checked for existence.
std::string DefaultInstallDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/seqdeck";
  if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.local/share/seqdeck";
  return {};
}

}  // namespace pc
