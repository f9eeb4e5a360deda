// Where the 640 x 350 screen goes in a window, and which screen pixel a
// window pixel shows. The screen keeps the proportions of a 4:3 monitor in
// any window, centred and letterboxed. It is drawn in two steps: enlarged
// by whole multiples (each screen pixel a sharp block) to at least the final
// size, then smoothly reduced to it, so edges stay crisp at any scale.
#pragma once

namespace host {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest 4:3 rectangle that fits a window of this size, centred.
PixelRect ScreenRectIn(int window_w, int window_h);

struct ScreenPoint {
  int x = 0, y = 0;
};
// The screen pixel under the centre of window pixel (px, py): the one the
// window shows there. Outside `rect` the nearest edge pixel.
ScreenPoint ScreenPointAt(const PixelRect& rect, int px, int py);

// The whole multiples of the first step for a rectangle: the smallest that
// reach its size, at least 1 and at most kMaxPrescale.
struct Prescale {
  int x = 1, y = 1;
};
constexpr int kMaxPrescale = 8;
Prescale PrescaleFor(const PixelRect& rect);

}  // namespace host
