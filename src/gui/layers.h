// Layers: the declarative decoration chains of the desktop and of windows
// (texts, outlines, boxes, bitmaps, pixels, lines, group boxes), and the
// repaint of the desktop.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"

namespace gui {

constexpr int kLayerKinds = 11;
constexpr std::uint8_t kDeskTopColour = 9;

// Draws a chain in order with origin (x, y). Records of an unknown kind are
// skipped. A group box sets its title record to centred.
void DrawGFXLayer(int x, int y, GFXLayerType* chain);
// One-pixel outline: top, left, bottom (y + h - 1), right (x + w - 1).
void DrawRectangle(int x, int y, int w, int h, std::uint8_t col);
// Top and left in col1, bottom and right in col3, then the corners
// (x + w - 1, y) and (x, y + h - 1) in col2.
void DrawCol3Rect(int x, int y, int w, int h, std::uint8_t col1, std::uint8_t col2, std::uint8_t col3);
// The desktop's bar and mixer chains at (0, 0).
void DrawDeskTopDecorations();
// The five octaves of the on-screen keyboard, no key lit.
void DrawKeyboardOctaves();
// Repaints the desktop in (x1, y1)-(x2, y2): background, decorations, every
// desktop gadget, the keyboard octaves and the readouts. Windows still open
// are not repainted.
void RedrawScreen(int x1, int y1, int x2, int y2);

}  // namespace gui
