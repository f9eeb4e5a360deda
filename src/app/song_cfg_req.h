// The song configuration requesters of the desktop: loading one of the
// song's stored mixer configurations, and saving the current state under a
// name (or replacing or deleting one).
#pragma once

#include "drivers/abi/qtdr_gui.h"

namespace app {

extern GadgetType LoadCfgReqGad, SaveCfgReqGad, SaveCfgString;
extern GadgetType MixerCheckGad, InsCheckGad, TransCheckGad;

void LoadConfigReq();
void LoadSongCfg();
void SaveConfigReq();
void AddConfig();
void DoAddConfig();
void DelConfig();
// The lists' arrows and sliders.
void LoadCfgListUp();
void LoadCfgListDown();
void MoveLoadCfgList();
void SaveCfgListUp();
void SaveCfgListDown();
void MoveSaveCfgList();

// What a configuration applied asks of the desktop: its readouts redrawn
// (song line, transpose, tempo, master volume, pan, chorus, reverb,
// volumes, instruments, channel buttons). Null: nothing is redrawn.
struct SongCfgReqHooks {
  void (*refresh_desktop)() = nullptr;
  void (*redraw_song_line)() = nullptr;
};
void SetSongCfgReqHooks(const SongCfgReqHooks& hooks);

}  // namespace app
