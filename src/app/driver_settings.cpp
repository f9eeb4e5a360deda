#include "app/driver_settings.h"

#include "app/dialogs.h"
#include "drivers/host/vq_drv.h"
#include "gui/requester.h"
#include "gui/window.h"

namespace app {

void OpenReconfigureReq() {
  drivers::MIDI_InitResource();
  const CapsType* caps = drivers::MIDI_GetDevCaps();
  if (caps == nullptr || caps->Res_Title == nullptr) return;
  gui::OpenRequester(caps->X, caps->Y, caps->W, caps->H, caps->Res_Gadgets, caps->Res_Title, gui::PatternColour(1),
                     caps->Res_GFXLayer, 1, nullptr, nullptr);
}

// A driver's message stands over its settings requester, which may stand
// over the configuration requester: the deepest stack there is. Its buttons
// close it first, so it may take the room kept for the memory message.
void OpenDriverError(const ErrorType* error, TextType* title) {
  gui::MessageTakesReserve = true;
  OpenInfoReq(error->Page1, error->Page2, error->Gad1, error->Gad2, title);
  gui::MessageTakesReserve = false;
}

}  // namespace app
