#include "playback/live_displays.h"

#include "gui/desktop.h"
#include "gui/layers.h"

namespace playback {

// Not while a requester covers the keyboard.
void ClearKlaver() {
  if (gui::DeskTop.FirstRequester) return;
  gui::DrawKeyboardOctaves();
}

void UpDateVU(gui::MsgPtrType msg) {
  (void)msg;
  // Kept work: a refused or evicted job would end the chain for good.
  gui::PutGFXMsg(2, UpDateVU, gui::GFX_KEEP);
}

}  // namespace playback
