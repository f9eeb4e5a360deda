#include "shell/desktop_link.h"

#include "app/desktop_layers.h"
#include "gui/desktop.h"
#include "gui/layers.h"
#include "playback/channel_messages.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace shell {
namespace {

void DesktopStartUp() {
  song::CreateSong(song::Song);
  playback::SMFReset();
  playback::ResetTempo();
  playback::SendMixer();
  playback::SendControl();
  playback::SendInstruments();
  // The configuration requester's palette names; the exit handler frees them.
  DisposeSelectList(PaletteList);
  PaletteList = MakePaletteList(nullptr);
}

void SetFreeze(bool on) { playback::Freeze = on; }

}  // namespace

void InstallDesktopHooks() {
  gui::SetDesktopHooks({.start_application = &DesktopStartUp,
                        .button_bar_layer = &app::DT_ButBar,
                        .mixer_layer = &app::Mixer1_,
                        .clear_klaver = &ClearKlaver,
                        .set_freeze = &SetFreeze});
}

// The keyboard shows no keys held: its five octaves, unlit.
void ClearKlaver() {
  if (gui::DeskTop.FirstRequester) return;
  gui::DrawKeyboardOctaves();
}

void UpDateVU(gui::MsgPtrType msg) {
  (void)msg;
  // Kept work: a refused or evicted job would end the chain for good.
  gui::PutGFXMsg(2, UpDateVU, gui::GFX_KEEP);
}

}  // namespace shell
