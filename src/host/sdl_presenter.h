// The SDL2 window: shows the virtual screen, feeds the host keyboard into the
// BIOS and the host mouse into the mouse driver. Lives on the process main
// thread, which owns SDL video.
//
// Layout: the 640 x 350 screen is shown at 4:3, i.e. as 640 x 480 times the
// largest integer scale that fits the window, centred; the rest of the window
// is the border (overscan) colour.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where the screen goes in a window of the given size.
PixelRect ScreenRectIn(int window_w, int window_h);

class SdlPresenter {
 public:
  // Opens the window; nullptr and the reason when no display can be opened.
  static std::unique_ptr<SdlPresenter> Open(pc::Machine& machine, std::string& why_not);
  ~SdlPresenter();
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Waits up to `timeout_ms` for host events, handles every waiting one and
  // presents a frame if the screen, the palette or the window changed.
  void RunOnce(int timeout_ms);
  // Draws and shows a frame now; returns false when nothing had changed and
  // `force` is false.
  bool Present(bool force);
  std::uint64_t FramesPresented() const { return frames_; }

 private:
  struct Impl;
  explicit SdlPresenter(std::unique_ptr<Impl> impl);
  void Handle(const void* event);

  std::unique_ptr<Impl> impl_;
  std::uint64_t frames_ = 0;
};

}  // namespace host
