#include "app/screen_hooks.h"

#include "app/desktop_layers.h"
#include "app/main_desktop.h"
#include "gui/desktop.h"
#include "playback/live_displays.h"
#include "playback/vq_play.h"

namespace app {
namespace {

void SetFreeze(bool on) { playback::Freeze = on; }

}  // namespace

// The desktop's start-up, decorations, keyboard display and display freeze.
// The readouts a repaint redraws join with the screens that draw them.
void InstallScreenHooks() {
  gui::SetDesktopHooks({.start_application = &DesktopStartUp,
                        .button_bar_layer = &DT_ButBar,
                        .mixer_layer = &Mixer1_,
                        .clear_klaver = &playback::ClearKlaver,
                        .set_freeze = &SetFreeze});
}

}  // namespace app
