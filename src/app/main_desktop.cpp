#include "app/main_desktop.h"

#include "shell/ehandler.h"

namespace app {

GadgetType BackGad{};

void EndPrg() { shell::EndSMF = true; }

}  // namespace app
