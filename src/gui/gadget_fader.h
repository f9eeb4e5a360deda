// Volume faders (GADGET_VOLUME): a framed groove with a picture knob that
// moves vertically. KnopPos is the knob's height above the bottom in pixels
// (0 = bottom, H - knob height = top); callers read the value there.
#pragma once

#include <cstdint>

#include "gui/gadget.h"

namespace gui {

void PrintVolGadget(int ox, int oy, GadgetType* gadget, WindowType* window);
// Moves the knob to newPos; (x, y) is the gadget's screen position. Only the
// strip the knob leaves, the lines beside and across it and the knob itself
// are drawn.
void PrintVolBut(int x, int y, int newPos, GadgetType* gadget, VolInfoType* info);

void FaderPress(MsgPtrType msg);
void FaderHold(MsgPtrType msg);

}  // namespace gui
