// The window's size, position and fullscreen state between runs, in
// $XDG_CONFIG_HOME/seqdeck/window.ini (else ~/.config/seqdeck/window.ini).
// SEQDECK.CFG keeps its fixed format; this file belongs to the host alone.
//
//   [window]
//   x = 120          position of the windowed window (both or neither)
//   y = 80
//   width = 1280     size of the windowed window
//   height = 960
//   fullscreen = no  yes: the next run starts fullscreen
#pragma once

#include <optional>
#include <string>

namespace host {

struct WindowState {
  std::optional<int> x, y;
  int width = 0, height = 0;  // 0: the default size
  bool fullscreen = false;
};

// The sizes a stored window may have; others are ignored.
constexpr int kMinWindowWidth = 466, kMinWindowHeight = 350;
constexpr int kMaxWindowSide = 16384;

std::optional<std::string> WindowStatePath();
// Unknown lines, bad numbers and sizes out of range are ignored, so a
// damaged file gives the default window and nothing worse.
WindowState ParseWindowState(const std::string& text);
std::string FormatWindowState(const WindowState& state);
WindowState LoadWindowState();
// Written beside the old file and renamed over it; false on failure.
bool SaveWindowState(const WindowState& state);

}  // namespace host
