#include "app/main_desktop.h"

#include "app/config_req.h"
#include "gui/layers.h"
#include "playback/channel_messages.h"
#include "playback/vq_play.h"
#include "shell/program_flags.h"
#include "shell/select_list.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace app {

GadgetType BackGad{};
std::array<GadgetType*, 5> TransportGadgets{};

void EndPrg() { shell::EndSMF = true; }

void DesktopStartUp() {
  song::CreateSong(song::Song);
  playback::SMFReset();
  playback::ResetTempo();
  playback::SendMixer();
  playback::SendControl();
  playback::SendInstruments();
  // The exit handler frees the palette names.
  shell::DisposeSelectList(shell::PaletteList);
  shell::PaletteList = shell::MakePaletteList(nullptr);
  InitConfigRadio();
}

void RedrawDeskTop() {
  gui::RedrawScreen(0, 0, 640, 350);
  shell::DisposeSelectList(shell::PaletteList);
  shell::PaletteList = shell::MakePaletteList(nullptr);
}

}  // namespace app
