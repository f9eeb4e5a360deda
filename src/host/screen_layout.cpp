#include "host/screen_layout.h"

#include <algorithm>

#include "pc/vga.h"

namespace host {
namespace {

// Which of `count` equal cells of a span of `length` holds the centre of
// pixel `offset`: (offset + 1/2) * count / length, in integers. Offsets
// before the span clamp to the first cell.
int CellAt(int offset, int length, int count) {
  if (length <= 0) return 0;
  const long long cell = (2LL * offset + 1) * count / (2LL * length);
  return static_cast<int>(std::clamp<long long>(cell, 0, count - 1));
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

PixelRect ScreenRectIn(int window_w, int window_h) {
  int w = window_w, h = window_h;
  if (static_cast<long long>(window_w) * 3 > static_cast<long long>(window_h) * 4) {
    w = window_h * 4 / 3;
  } else {
    h = window_w * 3 / 4;
  }
  return PixelRect{(window_w - w) / 2, (window_h - h) / 2, w, h};
}

ScreenPoint ScreenPointAt(const PixelRect& rect, int px, int py) {
  return ScreenPoint{CellAt(px - rect.x, rect.w, pc::Vga::kWidth), CellAt(py - rect.y, rect.h, pc::Vga::kHeight)};
}

Prescale PrescaleFor(const PixelRect& rect) {
  return Prescale{std::clamp(CeilDiv(rect.w, pc::Vga::kWidth), 1, kMaxPrescale),
                  std::clamp(CeilDiv(rect.h, pc::Vga::kHeight), 1, kMaxPrescale)};
}

}  // namespace host
