// The percentage bar of long operations (file reading, scans).
#pragma once

#include <cstdint>

namespace gui {

// The width last drawn. Never reset: a new bar at the same width as the last
// one drawn is not redrawn until its width changes.
extern std::uint16_t LastPerBarWidth;
// The width back at 0, for tests and a second program run.
void ResetPerBarState();

// Nothing when total <= 0 or the done width did not change; otherwise the
// background, the centred "N%" and, wider than 2 pixels, the done mark.
void DrawPerBar(int x, int y, int w, int h, std::int32_t total, std::int32_t done);

}  // namespace gui
