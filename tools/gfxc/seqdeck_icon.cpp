// seqdeck_icon: the desktop icon, drawn from the program's own letter logo
// (assets/gfx/quor_q.png: the image on the left half, its mask on the
// right). The logo is enlarged by a whole multiple, pixels kept sharp, and
// centred on a transparent square:
//
//   seqdeck_icon quor_q.png SIZE SCALE out.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixels are stored row by row, and width covers both halves of the picture, so a row's mask
// starts width / 2 entries after its image.
struct Indexed {
  int width = 0, height = 0;
  std::vector<std::uint8_t> index;   // one palette index per pixel
  std::vector<png_color> palette;
};

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

bool ReadIndexed(const char* path, Indexed& out) {
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path, "rb"));
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a read error by jumping back here, so a damaged file ends in a false return
  // with both structs freed; out may be partly filled by then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  // The colours pointer refers to memory owned by info, so the entries are copied before the
  // structs are destroyed.
  out.palette.assign(colours, colours + count);
  // Pixels of 1, 2 or 4 bits are spread to one byte each, which the width * height buffer and the
  // row pointers rely on. This has to be requested before png_read_update_info.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_read_update_info(png, info);
  out.index.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  std::vector<png_bytep> rows(static_cast<std::size_t>(out.height));
  // Each row pointer aims into out.index, so png_read_image fills the final buffer directly.
  for (int y = 0; y < out.height; ++y) rows[static_cast<std::size_t>(y)] = &out.index[static_cast<std::size_t>(y * out.width)];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool WriteRgba(const char* path, int size, const std::vector<std::uint8_t>& rgba) {
  std::unique_ptr<FILE, FileCloser> f(std::fopen(path, "wb"));
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, &rgba[static_cast<std::size_t>(y * size * 4)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: seqdeck_icon LOGO.png SIZE SCALE OUT.png\n", stderr);
    return 2;
  }
  Indexed logo;
  // An odd width cannot be split into an image and a mask of equal size.
  if (!ReadIndexed(argv[1], logo) || logo.width % 2 != 0) {
    std::fprintf(stderr, "seqdeck_icon: %s is not an indexed picture with its mask beside it\n", argv[1]);
    return 1;
  }
  const int size = std::atoi(argv[2]), scale = std::atoi(argv[3]);
  const int w = logo.width / 2, h = logo.height;
  // Text that atoi cannot parse gives 0: as a scale it fails the first test, as a size it is too
  // small for any logo.
  if (scale < 1 || w * scale > size || h * scale > size) {
    std::fprintf(stderr, "seqdeck_icon: the logo at %dx does not fit %d pixels\n", scale, size);
    return 1;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4), 0);
  // An odd remainder leaves the extra pixel on the right or bottom: size 64 with a logo 9 wide at
  // scale 5 covers 45, so left is 9 and 10 remain.
  const int left = (size - w * scale) / 2, top = (size - h * scale) / 2;
  for (int y = 0; y < h * scale; ++y) {
    for (int x = 0; x < w * scale; ++x) {
      // Integer division makes each logo pixel a scale by scale block. With logo.width 20 and
      // scale 3, x = 7 and y = 4 give 1 * 20 + 2 = 22, and the mask entry is at 32.
      const std::size_t at = static_cast<std::size_t>((y / scale) * logo.width + x / scale);
      // The mask's index 0 is where the logo is not.
      if (logo.index[at + static_cast<std::size_t>(w)] == 0) continue;
      const std::uint8_t i = logo.index[at];
      // An index beyond the end of a short palette is drawn black instead of reading past it.
      const png_color c = i < logo.palette.size() ? logo.palette[i] : png_color{0, 0, 0};
      std::uint8_t* p = &rgba[static_cast<std::size_t>(((top + y) * size + left + x) * 4)];
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
      // Drawn pixels are fully opaque; skipped ones keep the zero alpha the buffer started with.
      p[3] = 255;
    }
  }
  if (!WriteRgba(argv[4], size, rgba)) {
    std::fprintf(stderr, "seqdeck_icon: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
