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

void OpenDriverError(const ErrorType* error, TextType* title) {
  OpenInfoReq(error->Page1, error->Page2, error->Gad1, error->Gad2, title);
}

}  // namespace app
