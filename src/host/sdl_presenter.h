// The SDL2 window: shows the virtual screen, feeds the host keyboard into the
// BIOS and the host mouse into the mouse driver, and hands songs dropped on
// it and the media keys to the program's mailbox. Lives on the process main
// thread, which owns SDL video.
//
// Layout and scaling: screen_layout.h. Alt-Enter toggles fullscreen on the
// desktop's own resolution and never reaches the program. The title names
// the loaded song. Size, position and fullscreen state are kept between runs
// (window_state.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host/screen_layout.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace host {

// "SEQDECK - name" for a song name in the program's character set (Latin-1
// letters and signs), "SEQDECK" without one; UTF-8.
std::string WindowTitleFor(const std::string& song_name);

class SdlPresenter {
 public:
  // Opens the window; nullptr and the reason when no display can be opened.
  static std::unique_ptr<SdlPresenter> Open(pc::Machine& machine, std::string& why_not);
  // Stores the window's state for the next run.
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
  void ToggleFullscreen();

 private:
  struct Impl;
  explicit SdlPresenter(std::unique_ptr<Impl> impl);
  void Handle(const void* event);

  std::unique_ptr<Impl> impl_;
  std::uint64_t frames_ = 0;
};

}  // namespace host
