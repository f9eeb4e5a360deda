// Xlib kept out of the tests' headers: its macros clash with GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// True once an X server answers on `display`.
bool XServerAnswers(const std::string& display);
// The root window's pixels in the rectangle, as RGB; empty on failure.
std::vector<std::uint8_t> GrabRootRgb(const std::string& display, int x, int y, int w, int h);

}  // namespace host
