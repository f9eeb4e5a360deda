// The desktop as start-up and shutdown see it: opening it creates the
// message queues and the 80 Hz time base, closing it releases them.
//
// To be completed with the desktop toolkit (screen mode, mouse, layers,
// gadgets, the empty song and the initial mixer state): this is the part of
// opening and closing the desktop that the main loop depends on, nothing is
// drawn yet. The toolkit's own OpenDeskTop replaces it.
#pragma once

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {

// Ends the program with exit code 3 and a console message when the machine
// has no usable display adapter or mouse.
void OpenDeskTop(GadgetType* gadgets);
void CloseDeskTop();
bool DeskTopOpen();
// The recurring help-line job (every 8 ticks): re-queues itself.
void WriteGadgetHelp(MsgPtrType msg);
// Empties the keyboard's type-ahead buffer and resets the input state.
void InstallKeybord();

}  // namespace gui

namespace shell {

// The live displays' start-up calls, to be completed with the live displays:
// the keyboard display starts empty and the VU-meter job re-queues itself
// every 2 ticks, with nothing to show yet.
void ClearKlaver();
void UpDateVU(gui::MsgPtrType msg);

}  // namespace shell
