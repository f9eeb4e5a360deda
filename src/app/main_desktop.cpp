#include "app/main_desktop.h"

#include "app/config_req.h"
#include "gui/congraph.h"
#include "gui/gfx.h"
#include "gui/layers.h"
#include "playback/channel_messages.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/program_flags.h"
#include "shell/select_list.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace app {

GadgetType BackGad{};
std::array<GadgetType*, 5> TransportGadgets{};

void EndPrg() { shell::EndSMF = true; }

void EndShufflePlay() {
  if (!playback::Shuffling) return;
  playback::EndShuffle();
  // The status picture's playing and stopped faces sit at byte columns 16
  // and 20 of the status bitmap.
  const std::uint8_t column = playback::PLAYING ? 16 : 20;
  gui::SetBoxSprite(7, 0, 32, 22, 0, column, 24, gui::GFX_Lib[gui::GFX_Status]);
}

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
