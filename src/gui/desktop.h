// The desktop as start-up and shutdown see it: opening it binds the drawing
// layer, starts the pointer with its 80 Hz tick (the queues' time base),
// switches to the 640 x 350 mode in the configured palette, creates the
// message queues and fills the screen with the desktop colour; closing it
// gives all of that back.
//
// To be completed with the desktop toolkit (layers, desktop gadgets, the
// help line): nothing but the desktop colour and the pointer is drawn yet,
// and mouse messages reach no gadget. The toolkit's own OpenDeskTop
// replaces this.
#pragma once

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {

// The application start-up that the desktop owns (the empty song, the
// sound module's start state, the lists the desktop's requesters show): it
// lies above the toolkit, so the application installs it. OpenDeskTop runs
// it once the desktop is set up.
struct DesktopHooks {
  void (*start_application)() = nullptr;
};
void SetDesktopHooks(const DesktopHooks& hooks);

// Ends the program with exit code 3 and a console message when the machine
// has no usable display adapter or mouse.
void OpenDeskTop(GadgetType* gadgets);
void CloseDeskTop();
bool DeskTopOpen();
// The recurring help-line job (every 8 ticks): re-queues itself.
void WriteGadgetHelp(MsgPtrType msg);
// Empties the keyboard's type-ahead buffer and resets the input state.
void InstallKeybord();

// Forgets an open desktop and the hook record (tests).
void ResetDesktopState();

}  // namespace gui
