#include "app/screen_hooks.h"

#include "app/config_req.h"
#include "app/desktop_buttons.h"
#include "app/desktop_layers.h"
#include "app/desktop_sliders.h"
#include "app/dialogs.h"
#include "app/driver_settings.h"
#include "app/file_req.h"
#include "app/import.h"
#include "app/install.h"
#include "app/instrument_req.h"
#include "app/main_desktop.h"
#include "app/shuffle_req.h"
#include "app/song_cfg.h"
#include "app/song_cfg_req.h"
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
#include "playback/channel_messages.h"
#include "playback/live_displays.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "song/song.h"

namespace app {
namespace {

// The last requester gone: what changed under it is drawn now.
void SetFreeze(bool on) {
  playback::Freeze = on;
  if (!on && gui::DeskTopOpen()) CatchUpDeskTop();
}

bool SongPlaying() { return playback::PLAYING; }

void RedrawSongLine() {
  if (DeskTopDisplays().PrintSongName) DeskTopDisplays().PrintSongName();
}

void SetFileReqTypeOf(std::uint8_t type) { SetFileReqType(type == kFileReqExport ? Exp : Load); }

// A driver's radio in the topmost requester: only its Status is compared,
// so a radio already showing that state is not drawn again.
void SetDriverRadio(GadgetType* gadget, std::uint8_t status) {
  gui::RequesterType* top = gui::DeskTop.FirstRequester;
  gui::ModifyGadget((gadget->Flags & GAD_SELECT) != 0, status, gadget, top ? top->Window : nullptr);
}

// A three-state transport button shows its second (pressed) pair with
// Status 1; other buttons take the state as GAD_SELECT.
// Under a requester only the state changes: the requester's save-under
// would put the old face back when it closes, and the catch-up draws it.
void SetTransportButton(playback::TransportButton button, bool pressed) {
  if (button >= TransportGadgets.size() || !TransportGadgets[button]) return;
  GadgetType* g = TransportGadgets[button];
  if (DeskTopCovered() && (g->Flags & GAD_THREESTATE) && g->GadgetInfo) {
    static_cast<ThreeStateInfoType*>(g->GadgetInfo)->Status = pressed ? 1 : 0;
    return;
  }
  gui::ModifyGadget(pressed, pressed ? 1 : 0, g, nullptr);
}

// A press on any gadget ends shuffle play, as a key does.
void EndShuffleOnPress() {
  if (!playback::Shuffling) return;
  EndShufflePlay();
  pc::InterruptsOff off(shell::Pc().cpu());
  gui::C_AutoShuffleTime = 0;
}

void PrintTimeOf(bool playing) {
  if (playing) {
    PrintTimeProp();
  } else {
    PrintTimePropNP();
  }
}

}  // namespace

// The desktop's start-up, decorations, keyboard display and display freeze,
// the memory message, the tick's auto-shuffle policy, the song configuration
// applied on load and released with the song, the driver requester's radios,
// close and error messages, the transport buttons, the song-reading box, the
// format-error message, the configuration and install requesters that the
// start-up messages open, the end of shuffle play on a press, the system
// requester of Alt-F10, whether a song plays for the choosers and the
// shuffle icon's frames. The time display, the sequencer's live displays,
// the MIDI-out selector and the readouts a repaint redraws join here with
// the screens that draw them; until then their records stay empty.
void InstallScreenHooks() {
  // The desktop's gadget chain must stand before OpenDeskTop draws it.
  ResetDeskTopGadgets();
  gui::SetDesktopHooks({.start_application = &DesktopStartUp,
                        .button_bar_layer = &DT_ButBar,
                        .mixer_layer = &Mixer1_,
                        .show_displays = &ShowDeskTopReadouts,
                        .clear_klaver = &playback::ClearKlaver,
                        .set_freeze = &SetFreeze});
  gui::SetMsgQueueHooks({.open_memory_error = &OpenMemError});
  gui::SetAutoShuffleHooks({.may_run = &playback::AutoShuffleMayRun, .run = &playback::SearchShuffle});
  playback::SetSongLoadHooks({.load_configuration = &LoadSongConfiguration});
  song::SetSongHooks({.dispose_song_cfg_list = &DisposeSongCfgList});
  drivers::SetDriverRequesterHooks(
      {.close_topmost = &gui::CloseRequester, .open_error = &OpenDriverError, .set_radio = &SetDriverRadio});
  playback::SetTransportScreenHooks({.set_button = &SetTransportButton,
                                     .print_time = &PrintTimeOf,
                                     .status_icon = &ShowStatusPicture,
                                     .clear_keyboard = &playback::ClearKlaver,
                                     .open_reading = &OpenSongReadingBox,
                                     .close_reading = &CloseReadingBox,
                                     .refresh_after_load = &RefreshAfterLoad,
                                     .format_error = &ShowFormatError});
  playback::SetSequencerDisplayHooks({.print_time = &QueuePrintTimeProp, .show_tempo = &QueueShowTempo});
  playback::SetMidiFilterHooks({.show_out_filter = &ShowMidiOutFilter});
  SetDialogHooks({.init_config_radio = &InitConfigRadio, .config_req = &ConfigReq, .install_req = &OpenInstallReq});
  gui::SetGadgetInputHooks({.end_shuffle = &EndShuffleOnPress});
  gui::SetShortCuts(DeskTopShortCuts.data(), DeskTopShortCuts.size());
  gui::SetAltKeyHooks({.open_accord_analyzer = &OpenAccordAnalyzer, .open_sys_req = &OpenSysReq});
  gui::SetListGadgetHooks({.song_playing = &SongPlaying,
                           .change_instr_double = &ChangeInstrDouble,
                           .change_drum_double = &ChangeDrumDouble});
  SetDeskTopRequesterHooks({.OpenExitReq = &OpenExitReq,
                            .OpenSysReq = &OpenSysReq,
                            .LoadConfigReq = &LoadConfigReq,
                            .SaveConfigReq = &SaveConfigReq,
                            .OpenShuffleRequester = &OpenShuffleRequester,
                            .OpenImportRequester = &OpenImportRequester,
                            .SetFileReqType = &SetFileReqTypeOf,
                            .OpenFileRequester = &OpenFileRequester,
                            .Read_Dir = &Read_Dir});
  SetSongCfgReqHooks({.refresh_desktop = &RefreshAfterLoad, .redraw_song_line = &RedrawSongLine});
  playback::SetShuffleIconHooks({.draw_frame = &DrawShuffleFrame});
}

}  // namespace app
