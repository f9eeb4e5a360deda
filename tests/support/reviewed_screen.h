// The screen as the DAC shows it, compared with a reviewed PNG. With
// SEQDECK_UPDATE_SHOTS set the PNG is written instead: look at it before
// committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/png_io.h"
#include "pc/vga.h"

namespace test_support {

inline std::vector<std::uint8_t> ScreenRgb(const pc::Vga& vga) {
  auto snapshot = std::make_unique<pc::Vga::Snapshot>();
  vga.TakeSnapshot(*snapshot);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pc::Vga::kWidth) * pc::Vga::kHeight * 3);
  pc::Vga::Render(*snapshot, rgb.data());
  return rgb;
}

inline void CompareWithReviewedPng(const std::string& path, const std::vector<std::uint8_t>& rgb) {
  if (std::getenv("SEQDECK_UPDATE_SHOTS")) {
    ASSERT_EQ(host::WritePngRgb(path, pc::Vga::kWidth, pc::Vga::kHeight, rgb.data()), "");
    return;
  }
  const host::PngImage expected = host::ReadPngRgb(path);
  ASSERT_EQ(expected.error, "") << path;
  EXPECT_TRUE(expected.rgb == rgb) << "the screen differs from " << path;
}

}  // namespace test_support
