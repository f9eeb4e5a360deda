#include "x_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host {

bool XServerAnswers(const std::string& name) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

std::vector<std::uint8_t> GrabRootRgb(const std::string& name, int x, int y, int w, int h) {
  std::vector<std::uint8_t> rgb;
  Display* d = XOpenDisplay(name.c_str());
  if (!d) return rgb;
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (image) {
    rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const unsigned long p = XGetPixel(image, col, row);
        const std::size_t o = (static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(col)) * 3;
        rgb[o] = static_cast<std::uint8_t>((p & image->red_mask) >> 16);
        rgb[o + 1] = static_cast<std::uint8_t>((p & image->green_mask) >> 8);
        rgb[o + 2] = static_cast<std::uint8_t>(p & image->blue_mask);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(d);
  return rgb;
}

}  // namespace host

// Under the sanitizers: libdbus, Mesa and dlopen'ed X11 modules that SDL
// loads keep allocations until exit that no code of ours owns, so leak
// checking is off for this binary only; address and UB checks stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
