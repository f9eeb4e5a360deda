#include "app/screen_hooks.h"

#include "app/desktop_layers.h"
#include "app/dialogs.h"
#include "app/main_desktop.h"
#include "app/song_cfg.h"
#include "gui/desktop.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "playback/live_displays.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "playback/vq_play.h"

namespace app {
namespace {

void SetFreeze(bool on) { playback::Freeze = on; }

}  // namespace

// The desktop's start-up, decorations, keyboard display and display freeze,
// the memory message, the tick's auto-shuffle policy and the song
// configuration applied on load. The transport buttons and time display,
// the sequencer's live displays, the shuffle icon, the MIDI-out selector,
// the driver requester and the readouts a repaint redraws join here with
// the screens that draw them; until then their records stay empty.
void InstallScreenHooks() {
  gui::SetDesktopHooks({.start_application = &DesktopStartUp,
                        .button_bar_layer = &DT_ButBar,
                        .mixer_layer = &Mixer1_,
                        .clear_klaver = &playback::ClearKlaver,
                        .set_freeze = &SetFreeze});
  gui::SetMsgQueueHooks({.open_memory_error = &OpenMemError});
  gui::SetAutoShuffleHooks({.may_run = &playback::AutoShuffleMayRun, .run = &playback::SearchShuffle});
  playback::SetSongLoadHooks({.load_configuration = &LoadSongConfiguration});
}

}  // namespace app
