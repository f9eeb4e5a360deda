/*
 * Points an installed launcher at its own directory by reading the file whole, changing two kinds
 * of line in memory and writing it back under the same name. WriteLauncher runs the steps: it asks
 * DOS for the host directory, lets ReadAll fetch the text, and has Rewritten build the new one
 * through the two value functions. The old file stays open while the new one is created, because
 * its time and permissions are carried over.
 */
#include "app/install_launcher.h"

#include <array>

#include "pc/dos_error.h"
#include "playback/tm_server.h"
#include "shell/platform.h"

namespace app {
namespace {

constexpr std::size_t kLongestLauncher = 64 * 1024;
constexpr std::string_view kProgramName = "seqdeck";

// Backslashes, control characters and the line end cannot stand in a
// value as they are.
std::string EscapeValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Appends to `text`, so the caller passes it empty. A false return can leave part of the file in
// it.
bool ReadAll(pc::Dos& dos, const std::string& path, std::string& text) {
  int handle = -1;
  if (dos.Open(path, pc::OpenMode::kRead, handle) != pc::kDosOk) return false;
  std::array<char, 2048> block{};
  bool ok = true;
  for (;;) {
    std::size_t got = 0;
    int error = pc::kDosOk;
    {
      playback::TimerStopped stopped;
      error = dos.Read(handle, block.data(), block.size(), got);
    }
    if (error != pc::kDosOk || text.size() + got > kLongestLauncher) {
      ok = false;
      break;
    }
    if (got == 0) break;
    text.append(block.data(), got);
  }
  dos.Close(handle);
  return ok;
}

// Goes line by line and copies other lines unchanged. A text without a final line end stays
// without one: `end` becomes the text size and `start` then passes it, which stops the loop.
std::string Rewritten(const std::string& text, std::string_view host_dir) {
  std::string program(host_dir);
  if (program.empty() || program.back() != '/') program += '/';
  program += kProgramName;
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    if (line.substr(0, 5) == "Path=") {
      out += "Path=" + DesktopPathValue(host_dir);
    } else if (line.substr(0, 5) == "Exec=") {
      out += "Exec=" + DesktopExecValue(program);
      // The file a file manager hands over (%f) stays after the program.
      if (line.size() >= 3 && line.substr(line.size() - 3, 2) == " %") out += line.substr(line.size() - 3);
    } else {
      out += line;
    }
    if (!last) out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string DesktopPathValue(std::string_view host_path) { return EscapeValue(host_path); }

// Two layers, innermost first: quoting for the command line, then escaping for the entry's value.
// /a$b becomes "/a\$b" and then "/a\\$b".
std::string DesktopExecValue(std::string_view host_path) {
  // The characters the launcher's command line reserves: with any of them
  // the path is quoted, and inside quotes four of them are escaped.
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string arg;
  for (char c : host_path) {
    if (c == '%') {
      arg += "%%";
      continue;
    }
    if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
    arg += c;
  }
  // The four characters given a backslash above are all in kReserved, so an added backslash always
  // lands inside quotes. A percent sign alone is doubled but needs no quotes.
  if (host_path.find_first_of(kReserved) != std::string_view::npos) arg = "\"" + arg + "\"";
  return EscapeValue(arg);
}

bool WriteLauncher(const std::string& launcher) {
  pc::Dos& dos = shell::Pc().dos();
  const std::size_t cut = launcher.rfind('\\');
  int error = 0;
  const std::string host_dir = dos.HostPath(cut == std::string::npos ? "." : launcher.substr(0, cut + 1), error);
  if (error) return false;
  std::string text;
  if (!ReadAll(dos, launcher, text)) return false;

  // Opened before Create so that this handle can still supply the time and permissions afterwards.
  int old_file = -1;
  if (dos.Open(launcher, pc::OpenMode::kRead, old_file) != pc::kDosOk) return false;
  std::uint32_t stamp = 0;
  const bool stamped = dos.GetFileTime(old_file, stamp) == pc::kDosOk;
  int handle = -1;
  if (dos.Create(launcher, handle) != pc::kDosOk) {
    dos.Close(old_file);
    return false;
  }
  dos.TakeHostMode(handle, old_file);
  dos.Close(old_file);
  const std::string out = Rewritten(text, host_dir);
  std::size_t written = 0;
  {
    playback::TimerStopped stopped;
    error = dos.Write(handle, out.data(), out.size(), written);
  }
  // Set after the write, which would otherwise move the file's time.
  if (stamped) dos.SetFileTime(handle, stamp);
  const int closed = dos.Close(handle);
  // DOS reports a full disk as a short count without an error, so the count is compared as well.
  return error == pc::kDosOk && written == out.size() && closed == pc::kDosOk;
}

}  // namespace app
