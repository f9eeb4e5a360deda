// The desktop's application start-up, until the screen hooks are wired in
// one place, and the live displays' start-up calls.
#pragma once

#include "gui/msg_queue.h"

namespace shell {

// Fills the desktop's hook record (its start-up and the display freeze).
void InstallDesktopHooks();

// The live displays' start-up calls, to be completed with the live displays:
// the keyboard display starts empty and the VU-meter job re-queues itself
// every 2 ticks, with nothing to show yet.
void ClearKlaver();
void UpDateVU(gui::MsgPtrType msg);

}  // namespace shell
