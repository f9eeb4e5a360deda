// Rotary knobs (GADGET_SCREW): 15 positions, turned by dragging sideways, one
// position per Sensetivity pixels.
#pragma once

#include "gui/gadget.h"

namespace gui {

void ScrewPress(MsgPtrType msg);
void ScrewHold(MsgPtrType msg);
void ScrewRelease(MsgPtrType msg);

}  // namespace gui
