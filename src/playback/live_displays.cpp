#include "playback/live_displays.h"

namespace playback {

void ClearKlaver() {}

void UpDateVU(gui::MsgPtrType msg) {
  (void)msg;
  gui::PutGFXMsg(2, UpDateVU, gui::GFX_DISPLAY);
}

}  // namespace playback
