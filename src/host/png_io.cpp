/*
 * Writes and reads PNG files through libpng, with pixels as packed rows of 3 bytes each and no
 * padding. libpng reports errors by jumping back to the setjmp point, where its structures are
 * freed and the failure becomes a message for the caller.
 */
#include "host/png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace host {
namespace {

// unique_ptr skips the deleter for null, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string WritePngRgb(const std::string& path, int width, int height, const std::uint8_t* rgb) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return "cannot create " + path;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory writing " + path;
  }
  // A later libpng error lands here with a nonzero result. `file` was opened before this point, so
  // returning still closes it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + path;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail only when they reach the disk, and FileCloser ignores what fclose
  // returns, so the check is made here.
  if (std::fflush(file.get()) != 0) return "cannot write " + path;
  return {};
}

PngImage ReadPngRgb(const std::string& path) {
  PngImage image;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    image.error = "cannot open " + path;
    return image;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    image.error = "out of memory reading " + path;
    return image;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    // Drops the size and any rows already decoded, so a failed read carries only its error.
    image = PngImage{};
    image.error = "not a readable PNG: " + path;
    return image;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  // These conversions must precede png_read_update_info; the buffer below assumes their result,
  // exactly 3 bytes a pixel.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.rgb.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, image.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 3,
                 nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace host
