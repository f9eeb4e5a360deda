/*
 * Keeps the window's geometry and fullscreen flag as a small ini text in the user's configuration
 * directory. Loading falls back to a default WindowState when there is no usable file, and parsing
 * drops single values it cannot accept, so a damaged file costs only the settings concerned.
 * Saving writes a second file and renames it over the old one.
 */
#include "host/window_state.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {
namespace {

constexpr std::size_t kMaxFileSize = 4096;

// Removing \r as well lets files with CRLF line ends parse.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<int> Number(const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number within the inclusive bounds: "12px" stops at the p and is
  // refused, as is a value too large for int.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> WindowStatePath() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/seqdeck/window.ini";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/seqdeck/window.ini";
  return std::nullopt;
}

WindowState ParseWindowState(const std::string& text) {
  WindowState state;
  std::optional<int> x, y, width, height;
  std::istringstream lines(text);
  bool in_window = false;
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // Any other section header switches this off, so keys below it are skipped.
      in_window = line == "[window]";
      continue;
    }
    const auto equals = line.find('=');
    if (!in_window || equals == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
    // The last line for a key wins, even a bad one: "x = 10" followed by "x = abc" leaves x unset.
    if (key == "x") x = Number(value, -kMaxWindowSide, kMaxWindowSide);
    if (key == "y") y = Number(value, -kMaxWindowSide, kMaxWindowSide);
    if (key == "width") width = Number(value, kMinWindowWidth, kMaxWindowSide);
    if (key == "height") height = Number(value, kMinWindowHeight, kMaxWindowSide);
    if (key == "fullscreen") state.fullscreen = value == "yes";
  }
  // Half a pair is ignored: a file with x but no y leaves the position at its default. The size is
  // treated likewise.
  if (x && y) {
    state.x = x;
    state.y = y;
  }
  if (width && height) {
    state.width = *width;
    state.height = *height;
  }
  return state;
}

std::string FormatWindowState(const WindowState& state) {
  std::string text = "[window]\n";
  // An unknown position is left out, so the next load finds none either.
  if (state.x && state.y) text += "x = " + std::to_string(*state.x) + "\ny = " + std::to_string(*state.y) + "\n";
  if (state.width > 0 && state.height > 0) {
    text += "width = " + std::to_string(state.width) + "\nheight = " + std::to_string(state.height) + "\n";
  }
  text += std::string("fullscreen = ") + (state.fullscreen ? "yes" : "no") + "\n";
  return text;
}

WindowState LoadWindowState() {
  const std::optional<std::string> path = WindowStatePath();
  std::error_code error;
  // The error-code overloads make a file system error yield the defaults instead of an exception.
  if (!path || !std::filesystem::is_regular_file(*path, error)) return {};
  // Exactly 4096 bytes still pass. The error is tested after the call that sets it.
  if (std::filesystem::file_size(*path, error) > kMaxFileSize || error) return {};
  std::ifstream in(*path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return ParseWindowState(text.str());
}

bool SaveWindowState(const WindowState& state) {
  const std::optional<std::string> path = WindowStatePath();
  if (!path) return false;
  std::error_code error;
  // A failure here is not checked, because it shows below when the file cannot be opened.
  std::filesystem::create_directories(std::filesystem::path(*path).parent_path(), error);
  const std::string temporary = *path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << FormatWindowState(state);
    // Flushing brings out a failed open or a full disk before the good file is replaced.
    if (!out.flush()) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  // The stream is closed by now, and both names are in one directory, so the rename replaces the
  // old file in one step.
  return std::rename(temporary.c_str(), path->c_str()) == 0;
}

}  // namespace host
