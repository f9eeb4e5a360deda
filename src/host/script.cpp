/*
 * Turns a script's text into checked command lines and plays them on the machine's scheduler. Load
 * hands the text to Parse, which checks each line against the built-in commands, then the
 * mutex-guarded registry, and gives up at the first problem. Start queues Step, which runs lines
 * until one takes time, then queues itself for when that time is over. Step unpacks numbers, keys
 * and text without testing them again, so a built-in command changed there needs a matching rule
 * in CheckBuiltIn.
 */
#include "host/script.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "host/key_map.h"
#include "host/png_io.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"

namespace host {
namespace {

struct Registered {
  ScriptCheck check;
  ScriptRun run;
};

// The map is a function-local static, so it is built on first use. Static registrars in other
// source files may run before this file's own globals would be initialised.
std::map<std::string, Registered>& Registry() {
  static std::map<std::string, Registered> registry;
  return registry;
}
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Gives back a copy, so the lock is already released when the caller runs `check` or `run`, and a
// command may itself register another without deadlock.
std::optional<Registered> FindRegistered(const std::string& name) {
  std::lock_guard lock(RegistryMutex());
  const auto it = Registry().find(name);
  if (it == Registry().end()) return std::nullopt;
  return it->second;
}

// Whole decimal numbers with an optional minus; a plus sign or a lone "-" gives nothing. At most 9
// characters pass, so the largest value is 999999999 and stol cannot overflow even a 32-bit long.
std::optional<long> Integer(const std::string& word) {
  if (word.empty() || word.size() > 9) return std::nullopt;
  std::size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size()) return std::nullopt;
  for (std::size_t j = i; j < word.size(); ++j) {
    if (word[j] < '0' || word[j] > '9') return std::nullopt;
  }
  return std::stol(word);
}

// UTF-8 to code points; nothing when the bytes are not UTF-8.
std::optional<std::u32string> DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return std::nullopt;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= text.size()) return std::nullopt;
      const auto cont = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((cont & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      c = (c << 6) | (cont & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Returns the problem, or an empty string. `known` is false only for a command that is not built
// in, which sends Parse to the registry; a registered command with a built-in name is therefore
// never reached.
std::string CheckBuiltIn(const Script::Line& line, bool& known) {
  known = true;
  const auto& a = line.args;
  const std::string& c = line.command;
  if (c == "wait") {
    if (a.size() != 1 || !Integer(a[0]) || *Integer(a[0]) < 0) return "wait needs a number of milliseconds";
    return {};
  }
  if (c == "key") {
    if (a.size() != 1) return "key needs one key name";
    if (!KeyFromName(a[0])) return "unknown key name '" + a[0] + "'";
    return {};
  }
  if (c == "type") {
    if (line.rest.empty()) return "type needs text";
    const auto text = DecodeUtf8(line.rest);
    if (!text) return "type: the text is not UTF-8";
    for (const char32_t ch : *text) {
      // Every character must have a key here, because Step dereferences the translation of each
      // one.
      if (!TranslateCharacter(ch)) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "type: U+%04X has no key", static_cast<unsigned>(ch));
        return buffer;
      }
    }
    return {};
  }
  if (c == "move" || c == "click" || c == "dblclick") {
    if (a.size() != 2 || !Integer(a[0]) || !Integer(a[1])) return c + " needs X and Y";
    return {};
  }
  if (c == "down" || c == "up" || c == "shift-down" || c == "shift-up" || c == "quit") {
    if (!a.empty()) return c + " takes no arguments";
    return {};
  }
  if (c == "shot") {
    if (line.rest.empty()) return "shot needs a file name";
    return {};
  }
  known = false;
  return {};
}

// Adds the key's shift flags to those already held, so a script's shift-down stays in force, and
// puts the old flags back one key time later.
void PressKey(pc::Machine& machine, const NamedKey& key) {
  pc::Bios& bios = machine.bios();
  const std::uint8_t before = bios.ShiftFlags();
  bios.SetShiftFlags(static_cast<std::uint8_t>(before | key.shift_flags));
  bios.PushKey(key.code);
  machine.scheduler().Schedule(machine.Now() + kScriptKeyTime,
                               [&machine, before] { machine.bios().SetShiftFlags(before); });
  machine.NotifyInput();
}

void MouseTo(pc::Machine& machine, int x, int y) {
  if (auto* mouse = machine.FindDevice<pc::MouseDriver>()) mouse->HostMove(x, y);
  machine.NotifyInput();
}

// The driver takes both buttons in one call, so the right one is read back from bit 1 and passed
// on unchanged.
void MouseLeft(pc::Machine& machine, bool down) {
  if (auto* mouse = machine.FindDevice<pc::MouseDriver>()) mouse->HostButtons(down, (mouse->Buttons() & 2) != 0);
  machine.NotifyInput();
}

// Returns an empty string or the problem. Without a VGA device the zero-filled buffer is written,
// a black picture.
std::string Shot(pc::Machine& machine, const std::string& path) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pc::Vga::kWidth) * pc::Vga::kHeight * 3, 0);
  if (const auto* vga = machine.FindDevice<pc::Vga>()) {
    auto snapshot = std::make_unique<pc::Vga::Snapshot>();
    vga->TakeSnapshot(*snapshot);
    pc::Vga::Render(*snapshot, rgb.data());
  }
  return WritePngRgb(path, pc::Vga::kWidth, pc::Vga::kHeight, rgb.data());
}

}  // namespace

// A second registration under the same name replaces the first.
void RegisterScriptCommand(const std::string& name, ScriptCheck check, ScriptRun run) {
  std::lock_guard lock(RegistryMutex());
  Registry()[name] = Registered{std::move(check), std::move(run)};
}

Script::LoadResult Script::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return LoadResult{nullptr, path + ": cannot read the script"};
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path);
}

Script::LoadResult Script::Parse(const std::string& text, const std::string& file_name) {
  auto script = std::make_unique<Script>();
  script->file_name_ = file_name;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    Line line;
    line.number = number;
    const auto end = raw.find_first_of(" \t", first);
    line.command = raw.substr(first, end == std::string::npos ? std::string::npos : end - first);
    if (end != std::string::npos) {
      const auto rest_start = raw.find_first_not_of(" \t", end);
      // `rest` keeps inner blanks and loses trailing ones, while `args` is split at blanks: a rest
      // of "a  b" gives the args "a" and "b".
      if (rest_start != std::string::npos) line.rest = raw.substr(rest_start);
      while (!line.rest.empty() && (line.rest.back() == ' ' || line.rest.back() == '\t')) line.rest.pop_back();
      std::istringstream words(line.rest);
      std::string word;
      while (words >> word) line.args.push_back(word);
    }
    bool known = false;
    std::string problem = CheckBuiltIn(line, known);
    if (!known) {
      const auto registered = FindRegistered(line.command);
      if (!registered) {
        problem = "unknown command '" + line.command + "'";
      } else if (registered->check) {
        problem = registered->check(line.args);
      }
    }
    if (!problem.empty()) {
      return LoadResult{nullptr, file_name + ":" + std::to_string(number) + ": " + problem};
    }
    script->lines_.push_back(std::move(line));
  }
  return LoadResult{std::move(script), {}};
}

void Script::Start(pc::Machine& machine) {
  machine_ = &machine;
  machine.scheduler().Schedule(machine.Now(), [this] { Step(); });
  machine.NotifyInput();
}

void Script::Step() {
  pc::Machine& m = *machine_;
  while (next_ < lines_.size()) {
    // `next_` moves on before the command runs, so the Step queued below resumes at the following
    // line. Commands that take no time run in the same call.
    const Line& line = lines_[next_++];
    const auto& a = line.args;
    const std::string& c = line.command;
    pc::PcTime takes = 0;
    if (c == "wait") {
      takes = *Integer(a[0]) * pc::kNsPerMs;
    } else if (c == "key") {
      PressKey(m, *KeyFromName(a[0]));
      takes = kScriptKeyTime;
    } else if (c == "type") {
      // One key now, the others one key time apart.
      const std::u32string text = *DecodeUtf8(line.rest);
      // For "abc" the keys fall at 0, 30 and 60 ms and the command takes 90 ms, so the next one
      // starts a full key time after the last key.
      for (std::size_t i = 0; i < text.size(); ++i) {
        const pc::KeyCode code = *TranslateCharacter(text[i]);
        m.scheduler().Schedule(m.Now() + static_cast<pc::PcTime>(i) * kScriptKeyTime, [&m, code] {
          m.bios().PushKey(code);
          m.NotifyInput();
        });
      }
      takes = static_cast<pc::PcTime>(text.size()) * kScriptKeyTime;
    } else if (c == "move") {
      MouseTo(m, static_cast<int>(*Integer(a[0])), static_cast<int>(*Integer(a[1])));
    } else if (c == "down" || c == "up") {
      MouseLeft(m, c == "down");
    } else if (c == "click" || c == "dblclick") {
      MouseTo(m, static_cast<int>(*Integer(a[0])), static_cast<int>(*Integer(a[1])));
      const int clicks = c == "click" ? 1 : 2;
      for (int k = 0; k < clicks; ++k) {
        // For dblclick the presses fall at 0 and 60 ms, the releases at 30 and 90, and the command
        // takes (2 * 2 - 1) * 30 = 90 ms: it ends with the last release.
        const pc::PcTime at = m.Now() + 2 * k * kScriptKeyTime;
        m.scheduler().Schedule(at, [&m] { MouseLeft(m, true); });
        m.scheduler().Schedule(at + kScriptKeyTime, [&m] { MouseLeft(m, false); });
      }
      takes = (2 * clicks - 1) * kScriptKeyTime;
    } else if (c == "shift-down" || c == "shift-up") {
      const std::uint8_t flags = m.bios().ShiftFlags();
      m.bios().SetShiftFlags(c == "shift-down" ? static_cast<std::uint8_t>(flags | pc::kShiftLeft)
                                               : static_cast<std::uint8_t>(flags & ~pc::kShiftLeft));
      m.NotifyInput();
    } else if (c == "shot") {
      if (const std::string problem = Shot(m, line.rest); !problem.empty()) {
        std::fprintf(stderr, "seqdeck: %s:%d: %s\n", file_name_.c_str(), line.number, problem.c_str());
        ++run_errors_;
      }
    } else if (c == "quit") {
      PressKey(m, *KeyFromName("Alt-X"));
      m.RequestQuit();
      next_ = lines_.size();
      break;
    } else if (const auto registered = FindRegistered(c)) {
      // A command registered without `run` does nothing and takes no time.
      takes = registered->run ? registered->run(m, a) : 0;
    }
    if (takes > 0) {
      m.scheduler().Schedule(m.Now() + takes, [this] { Step(); });
      return;
    }
  }
  // Without quit, this is reached only once the last command's time is over: after a final "wait
  // 500" it is set 500 ms later.
  finished_.store(true);
  m.NotifyInput();
}

}  // namespace host
