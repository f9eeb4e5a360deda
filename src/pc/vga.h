// EGA/VGA adapter: four bit planes of 64 KiB in software. The drawing
// primitives work on the planes byte by byte; the presenter converts them to
// RGB through the attribute palette and the DAC.
//
// (Registers, palettes, BIOS video services and the display types are added
// by the video adapter's full implementation; the plane storage API below is
// what the drawing code relies on and stays as it is.)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

class Vga : public Device {
 public:
  static constexpr int kPlanes = 4;
  static constexpr int kPlaneBytes = 65536;
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 350;
  static constexpr int kBytesPerLine = kWidth / 8;

  // Plane p (0..3): bit 7 of byte (y * 80 + x / 8) is pixel x of line y.
  std::uint8_t* Plane(int plane) { return planes_[static_cast<std::size_t>(plane)].data(); }
  const std::uint8_t* Plane(int plane) const { return planes_[static_cast<std::size_t>(plane)].data(); }

  // Drawing code calls this after changing visible memory, so the presenter
  // redraws only when something changed.
  void MarkChanged() { ++changes_; }
  std::uint64_t ChangeCount() const { return changes_.load(); }

 private:
  std::array<std::array<std::uint8_t, kPlaneBytes>, kPlanes> planes_{};
  std::atomic<std::uint64_t> changes_{0};
};

}  // namespace pc
