#include "app/screen_hooks.h"

#include "app/dialogs.h"
#include "app/main_desktop.h"
#include "app/song_cfg.h"
#include "gui/desktop.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "playback/shuffle.h"
#include "playback/transport.h"

namespace app {

// The transport buttons and time display, the sequencer's live displays,
// the shuffle icon, the MIDI-out selector, the driver requester and the
// desktop's window ID join here with the screens that draw them; until
// then their records stay empty and nothing is shown.
void InstallScreenHooks() {
  gui::SetMsgQueueHooks({.open_memory_error = &OpenMemError});
  gui::SetDesktopHooks({.start_application = &DesktopStartUp});
  gui::SetAutoShuffleHooks({.may_run = &playback::AutoShuffleMayRun, .run = &playback::SearchShuffle});
  playback::SetSongLoadHooks({.load_configuration = &LoadSongConfiguration});
}

}  // namespace app
