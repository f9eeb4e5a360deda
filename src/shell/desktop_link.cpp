#include "shell/desktop_link.h"

#include "gui/congraph.h"
#include "gui/mouse.h"
#include "pc/machine_config.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"
#include "playback/channel_messages.h"
#include "playback/vq_play.h"
#include "song/song.h"

namespace gui {
namespace {

bool desktop_open = false;
constexpr std::uint8_t kDesktopColour = 9;

[[noreturn]] void Unusable(std::initializer_list<int> texts, bool wait_key) {
  pc::Console& console = shell::Pc().console();
  console.ClearScreen();
  console.WriteLine();
  for (int text : texts) {
    if (text < 0) {
      console.WriteLine();
    } else {
      console.WriteLine(shell::Convert_ANSI_ASCII(text));
    }
  }
  if (wait_key) console.WaitKey();
  shell::Pc().process().Exit(3);
}

// Mouse messages have no gadgets to go to yet; a handled movement lets the
// pointer unit queue the next one.
void MouseEventStandIn(MsgPtrType msg) {
  if (msg->LButton == 0) MouseMoveHandled();
}

}  // namespace

void OpenDeskTop(GadgetType* gadgets) {
  (void)gadgets;
  song::SMF_MemError = false;
  pc::Machine& machine = shell::Pc();
  ConGraphAttach(machine);
  CheckMode();
  if (ResMode == ResModeType::None || ResMode == ResModeType::EGAMono) Unusable({350, 351}, false);
  if (!MouseInit(ScreenWide, ScreenHigh)) Unusable({352, 353, -1, 394, 395, 396}, true);
  MakeBusy();
  Init640350();
  SetPalette(shell::CfgData.Palette);
  CreateGFXQueue();
  CreateSysQueue(SysQueue);
  // The empty song and the sound module's start state.
  song::CreateSong(song::Song);
  playback::SMFReset();
  playback::ResetTempo();
  playback::SendMixer();
  playback::SendControl();
  playback::SendInstruments();
  DrawFillBox(0, 0, MaxX, ScreenHigh, kDesktopColour);
  InstallKeybord();
  MouseSetEventHandler(7, &MouseEventStandIn);
  // The configuration requester's palette names; the exit handler frees them.
  shell::DisposeSelectList(shell::PaletteList);
  shell::PaletteList = shell::MakePaletteList(nullptr);
  desktop_open = true;
  MakeNotBusy();
}

void CloseDeskTop() {
  if (!desktop_open) return;
  MouseEnd();
  DestroySysQueue(SysQueue);
  DestroyGFXQueue();
  RestoreOldMode();
  desktop_open = false;
}

bool DeskTopOpen() { return desktop_open; }

void WriteGadgetHelp(MsgPtrType msg) {
  (void)msg;
  PutGFXMsg(8, WriteGadgetHelp, GFX_DISPLAY);
}

void InstallKeybord() {
  pc::Machine& machine = shell::Pc();
  pc::InterruptsOff off(machine.cpu());
  machine.bios().SetKeyBufferHead(machine.bios().KeyBufferTail());
}

}  // namespace gui

namespace shell {

void ClearKlaver() {}

void UpDateVU(gui::MsgPtrType msg) {
  (void)msg;
  gui::PutGFXMsg(2, UpDateVU, gui::GFX_DISPLAY);
}

}  // namespace shell
