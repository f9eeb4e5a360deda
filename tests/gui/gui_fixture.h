// A virtual PC with a VGA on the simulated clock, the drawing layer bound to
// it and the pointer state back at its power-on values.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "playback/tm_server.h"
#include "shell/platform.h"

namespace gui {

class GuiTest : public ::testing::Test {
 public:
  void SetUp() override {
    pc::MachineConfig config = pc::MachineConfig::Defaults();
    config.audio_device = "none";
    config.mpu401.out = "none";
    Configure(config);
    machine_ = std::make_unique<pc::Machine>(config, pc::ClockMode::kSimulated);
    binding_ = std::make_unique<shell::MachineBinding>(*machine_);
    vga_ = machine_->FindDevice<pc::Vga>();
    ASSERT_NE(vga_, nullptr);
    ResetConGraphState();
    ResetFontsState();
    ConGraphAttach(*machine_);
    playback::TmServerAttach(*machine_);
    CreateGFXQueue();
    CreateSysQueue(SysQueue);
    ResMode = ResModeType::VGAColor;  // as CheckMode finds the machine's adapter
    ResetMouseState();
  }
  void TearDown() override {
    ResetMouseState();
    DestroySysQueue(SysQueue);
    DestroyGFXQueue();
    playback::TmServerDetach();
    ResetConGraphState();
    ResetFontsState();
    binding_.reset();
  }

  // A fixture's own machine: cards, drives, the mouse.
  virtual void Configure(pc::MachineConfig& /*config*/) {}

  // Fills every plane byte with a fixed pseudo-random pattern, so that a
  // primitive that touches the wrong byte shows.
  void Scramble(std::uint32_t seed = 12345) {
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < pc::Vga::kPlaneBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        vga_->Plane(p)[i] = static_cast<std::uint8_t>(seed >> 16);
      }
  }

  using Snapshot = std::array<std::vector<std::uint8_t>, 4>;
  Snapshot Snap() const {
    Snapshot s;
    for (int p = 0; p < 4; ++p) s[static_cast<std::size_t>(p)].assign(vga_->Plane(p), vga_->Plane(p) + pc::Vga::kPlaneBytes);
    return s;
  }
  static std::uint8_t PixelOf(const Snapshot& s, int x, int y) {
    const std::size_t off = static_cast<std::size_t>(y * 80 + x / 8);
    std::uint8_t c = 0;
    for (int p = 0; p < 4; ++p) c = static_cast<std::uint8_t>(c | (((s[static_cast<std::size_t>(p)][off] >> (7 - x % 8)) & 1) << p));
    return c;
  }

  std::unique_ptr<pc::Machine> machine_;
  std::unique_ptr<shell::MachineBinding> binding_;
  pc::Vga* vga_ = nullptr;
};

// A planar bitmap built from a colour function, in the library's format.
inline std::vector<std::uint8_t> MakeBitmap(int bmpWide, int rows, std::uint8_t (*colour)(int x, int y)) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(4 * bmpWide * rows + 8), 0);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 8 * bmpWide; ++x) {
      const std::uint8_t c = colour(x, y);
      for (int p = 0; p < 4; ++p)
        if ((c >> p) & 1) data[static_cast<std::size_t>(y * 4 * bmpWide + p * bmpWide + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return data;
}

inline std::uint8_t BitmapPixel(const std::uint8_t* data, int bmpWide, int x, int y) {
  std::uint8_t c = 0;
  for (int p = 0; p < 4; ++p)
    c = static_cast<std::uint8_t>(c | (((data[y * 4 * bmpWide + p * bmpWide + x / 8] >> (7 - x % 8)) & 1) << p));
  return c;
}

}  // namespace gui
