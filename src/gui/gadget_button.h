// Buttons (GADGET_BOOL): plain, toggle, radio groups (MutualExclude, bit k =
// the k-th gadget of the window's chain) and three-state radios; with
// GAD_REPEAT the action repeats while the button is held and the pointer is
// on it.
#pragma once

#include "gui/gadget.h"

namespace gui {

void ButtonPress(MsgPtrType msg);
void ButtonHold(MsgPtrType msg);
void ButtonRelease(MsgPtrType msg);

}  // namespace gui
