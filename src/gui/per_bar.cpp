#include "gui/per_bar.h"

#include <string>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/layers.h"

namespace gui {

std::uint16_t LastPerBarWidth = 0;

void ResetPerBarState() { LastPerBarWidth = 0; }

namespace {
constexpr std::uint8_t kFont = 1;
}

void DrawPerBar(int x, int y, int w, int h, std::int32_t total, std::int32_t done) {
  if (total <= 0) return;
  // 64-bit products: a file size of more than about 15 MB times the bar's
  // width does not fit 32 bits.
  const auto percent = static_cast<std::int32_t>(std::int64_t{done} * 100 / total);
  const auto width = static_cast<std::int32_t>(std::int64_t{done} * w / total);
  if (width == LastPerBarWidth) return;
  DrawFillBox(x + 1, y + 1, w - 2, h - 2, 10);
  const std::string text = std::to_string(percent) + "%";
  WriteString(x + w / 2 - StringLen(text, kFont) / 2, y + 2, 100, 0, text, kFont);
  if (width > 2) DrawCol3Rect(x + 1, y + 1, width - 2, h - 2, 2, 10, 1);
  LastPerBarWidth = static_cast<std::uint16_t>(width);
}

}  // namespace gui
