// The live displays (VU meters, the keyboard's dots), as far as start-up
// needs them. To be completed with the live displays: the keyboard display
// starts empty and the VU-meter job re-queues itself every 2 ticks, with
// nothing to show yet.
#pragma once

#include "gui/msg_queue.h"

namespace playback {

void ClearKlaver();
void UpDateVU(gui::MsgPtrType msg);

}  // namespace playback
