// 8-bit RGB PNG files (libpng). The writer stores no time stamp or other
// varying chunk, so the same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Returns an empty string or the reason the file could not be written.
std::string WritePngRgb(const std::string& path, int width, int height, const std::uint8_t* rgb);

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row by row
  std::string error;              // set when the file could not be read
};
// Reads any PNG as 8-bit RGB (palette, grey and alpha are converted).
PngImage ReadPngRgb(const std::string& path);

}  // namespace host
