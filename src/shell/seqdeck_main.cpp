#include "shell/seqdeck_main.h"

#include "app/dialogs.h"
#include "app/host_song.h"
#include "app/main_desktop.h"
#include "app/screen_hooks.h"
#include "drivers/host/vq_drv.h"
#include "gui/desktop.h"
#include "gui/help_line.h"
#include "gui/msg_queue.h"
#include "pc/machine.h"
#include "playback/batch_play.h"
#include "playback/live_displays.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "shell/check_key.h"
#include "shell/ehandler.h"
#include "shell/main_loop.h"
#include "shell/platform.h"
#include "shell/read_cfg.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace shell {
namespace {

std::string StartDirectory(pc::Machine& machine) {
  std::string dir;
  machine.dos().GetCurrentDir(0, dir);
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir;
}

}  // namespace

std::uint64_t MainLoopPasses = 0;
std::uint64_t MainLoopWaits = 0;

bool MainLoopPass() {
  pc::Machine& machine = Pc();
  ++MainLoopPasses;
  // The window's close button and SIGTERM end the program the way its own
  // exit command does.
  if (machine.QuitRequested()) app::EndPrg();
  // Batch play ends the program once its song has stopped.
  if (playback::BatchPlayDone()) app::EndPrg();
  if (EndSMF) return true;
  const bool took_key = CheckKey();
  const bool ran = gui::PeekMsg();
  const bool host = app::TakeHostEvents();
  return took_key || ran || host || gui::GFXMsgDue();
}

void ResetMainLoopState() {
  MainLoopPasses = 0;
  MainLoopWaits = 0;
}

void MainLoop() {
  pc::Machine& machine = Pc();
  while (!EndSMF) {
    // A pass that found nothing to do waits for the next interrupt or input
    // instead of spinning.
    if (!MainLoopPass()) {
      ++MainLoopWaits;
      machine.Wait();
    }
  }
}

// The program on its own thread of the virtual PC. The machine stays bound
// after this returns: the exit handler runs from the run time's exit chain.
void SeqdeckMain(pc::Machine& machine) {
  BindMachine(&machine);
  ResetProgramState();
  ResetMainLoopState();
  app::ResetHostSongState();
  playback::TmServerAttach(machine);
  song::SongAttach(machine);
  drivers::VqDrvAttach(machine, StartDirectory(machine));
  app::InstallScreenHooks();

  SetUp_Handler();
  ReadCFG();
  gui::OpenDeskTop(&app::BackGad);
  playback::ClearKlaver();
  // Recurring jobs are kept work: one refused or evicted would end its chain.
  gui::PutGFXMsg(2, playback::UpDateVU, gui::GFX_KEEP);
  gui::PutGFXMsg(gui::kHelpJobSlice, gui::WriteGadgetHelp, gui::GFX_KEEP);
  With_Info = true;
  if (ConfigError != Ok) {
    app::HandleConfigError();
  } else {
    app::StartUpInfoReq();
  }
  With_Info = false;
  // A song that does not load ends the program the way quitting does; the
  // exit handler tells the host it failed.
  if (!machine.requests().play_path.empty() && !playback::StartBatchPlay(machine.requests().play_path)) {
    machine.console().WriteLine("Cannot play " + machine.requests().play_path + " (import result " +
                                std::to_string(playback::SError) + ")");
    app::EndPrg();
  }
  if (machine.requests().play_path.empty() && !machine.requests().open_path.empty()) {
    app::OpenStartUpSong(machine.requests().open_path);
  }
  MainLoop();
  if (DoWriteCfg) WriteConfig();
  machine.process().Exit(0);
}

}  // namespace shell
