#include "app/screen_hooks.h"

#include "app/desktop_layers.h"
#include "app/dialogs.h"
#include "app/file_req.h"
#include "app/main_desktop.h"
#include "app/song_cfg.h"
#include "drivers/host/vq_drv.h"
#include "gui/desktop.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/keyboard.h"
#include "gui/list_hooks.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "pc/machine.h"
#include "playback/live_displays.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "song/song.h"

namespace app {
namespace {

void SetFreeze(bool on) { playback::Freeze = on; }

bool SongPlaying() { return playback::PLAYING; }

// A driver's radio in the topmost requester: only its Status is compared,
// so a radio already showing that state is not drawn again.
void SetDriverRadio(GadgetType* gadget, std::uint8_t status) {
  gui::RequesterType* top = gui::DeskTop.FirstRequester;
  gui::ModifyGadget((gadget->Flags & GAD_SELECT) != 0, status, gadget, top ? top->Window : nullptr);
}

// A three-state transport button shows its second (pressed) pair with
// Status 1; other buttons take the state as GAD_SELECT.
void SetTransportButton(playback::TransportButton button, bool pressed) {
  if (button >= TransportGadgets.size() || !TransportGadgets[button]) return;
  gui::ModifyGadget(pressed, pressed ? 1 : 0, TransportGadgets[button], nullptr);
}

// A press on any gadget ends shuffle play, as a key does.
void EndShuffleOnPress() {
  if (!playback::Shuffling) return;
  EndShufflePlay();
  pc::InterruptsOff off(shell::Pc().cpu());
  gui::C_AutoShuffleTime = 0;
}

}  // namespace

// The desktop's start-up, decorations, keyboard display and display freeze,
// the memory message, the tick's auto-shuffle policy, the song configuration
// applied on load and released with the song, the driver requester's radios
// and close message, the transport buttons, the song-reading box, the
// format-error message, the end of shuffle play on a press, the system
// requester of Alt-F10 and whether a song plays for the choosers. The time
// display, the sequencer's live displays, the shuffle icon, the MIDI-out
// selector and the readouts a repaint redraws join here with the screens
// that draw them; until then their records stay empty.
void InstallScreenHooks() {
  gui::SetDesktopHooks({.start_application = &DesktopStartUp,
                        .button_bar_layer = &DT_ButBar,
                        .mixer_layer = &Mixer1_,
                        .clear_klaver = &playback::ClearKlaver,
                        .set_freeze = &SetFreeze});
  gui::SetMsgQueueHooks({.open_memory_error = &OpenMemError});
  gui::SetAutoShuffleHooks({.may_run = &playback::AutoShuffleMayRun, .run = &playback::SearchShuffle});
  playback::SetSongLoadHooks({.load_configuration = &LoadSongConfiguration});
  song::SetSongHooks({.dispose_song_cfg_list = &DisposeSongCfgList});
  drivers::SetDriverRequesterHooks({.close_topmost = &gui::CloseRequester, .set_radio = &SetDriverRadio});
  playback::SetTransportScreenHooks({.set_button = &SetTransportButton,
                                     .open_reading = &OpenSongReadingBox,
                                     .close_reading = &CloseReadingBox,
                                     .format_error = &ShowFormatError});
  gui::SetGadgetInputHooks({.end_shuffle = &EndShuffleOnPress});
  gui::SetAltKeyHooks({.open_sys_req = &OpenSysReq});
  gui::SetListGadgetHooks({.song_playing = &SongPlaying});
}

}  // namespace app
