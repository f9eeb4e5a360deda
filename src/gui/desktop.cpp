#include "gui/desktop.h"

#include "gui/congraph.h"
#include "gui/mouse.h"
#include "pc/machine_config.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace gui {
namespace {

bool desktop_open = false;
DesktopHooks hooks;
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

void SetDesktopHooks(const DesktopHooks& desktop_hooks) { hooks = desktop_hooks; }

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
  DrawFillBox(0, 0, MaxX, ScreenHigh, kDesktopColour);
  InstallKeybord();
  MouseSetEventHandler(7, &MouseEventStandIn);
  if (hooks.start_application) hooks.start_application();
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


void ResetDesktopState() {
  desktop_open = false;
  hooks = DesktopHooks{};
}

}  // namespace gui
