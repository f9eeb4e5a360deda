/*
 * Brings the graphical interface up in a fixed order and takes it down again. OpenDeskTop checks
 * the processor, the adapter and the mouse while text mode is still on, then switches the mode,
 * creates the queues, fills the DeskTop record, connects input and draws the gadgets. Each step
 * that needs undoing sets a flag in stages, and CloseDeskTop reads those flags, so it also copes
 * with a start that stopped part-way.
 */
#include "gui/desktop.h"

#include <initializer_list>

#include "gui/congraph.h"
#include "gui/gadget_calls.h"
#include "gui/gadget_input.h"
#include "gui/help_line.h"
#include "gui/layers.h"
#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "gui/requester.h"
#include "gui/text_edit.h"
#include "gui/window.h"
#include "pc/machine.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace gui {

DeskTopType DeskTop;

namespace {

// What the start reached, so that closing undoes exactly that: a run-time
// error half-way through the start still gets its text mode back.
struct OpenStages {
  bool mouse = false;
  bool graphics = false;
  bool queues = false;
  bool complete = false;
};
OpenStages stages;
DesktopHooks hooks;

// A negative number stands for an empty line.
[[noreturn]] void Unusable(std::initializer_list<int> texts, bool wait_key) {
  // Nothing may be drawn in graphics here: OpenDeskTop calls this only before Init640350, while
  // the console still shows text.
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

}  // namespace

void SetDesktopHooks(const DesktopHooks& desktop_hooks) { hooks = desktop_hooks; }
const DesktopHooks& DeskTopHooks() { return hooks; }

void SetFrontWindow(WindowType* window) {
  pc::InterruptsOff off(shell::Pc().cpu());
  DeskTop.FirstWindow = window;
  DeskTop.FirstID = window ? window->ID : 0;
}

// FirstID 0 stands for no window, so an open window needs a nonzero ID to be reported.
int FrontWindowID() { return DeskTop.FirstID != 0 ? DeskTop.FirstID : -1; }

void OpenDeskTop(GadgetType* gadgets) {
  song::SMF_MemError = false;
  pc::Machine& machine = shell::Pc();
  ConGraphAttach(machine);
  if (machine.config().cpu == pc::CpuType::k8086) Unusable({kTextNo286, kTextNo286 + 1}, false);
  CheckMode();
  if (ResMode == ResModeType::None || ResMode == ResModeType::EGAMono) {
    Unusable({kTextNoAdapter, kTextNoAdapter + 1}, false);
  }
  if (!MouseInit(ScreenWide, ScreenHigh)) Unusable({kTextNoMouse, kTextNoMouse + 1, -1, 394, 395, 396}, true);
  stages.mouse = true;
  MakeBusy();
  Init640350();
  stages.graphics = true;
  SetPalette(shell::CfgData.Palette);
  // Set before the two creations, so that a failure inside either of them still leads CloseDeskTop
  // to destroy the queues.
  stages.queues = true;
  CreateGFXQueue();
  CreateSysQueue(SysQueue);
  // The rightmost column keeps what the mode switch left there.
  DrawFillBox(0, 0, MaxX, ScreenHigh, kDeskTopColour);
  DeskTop = DeskTopType{};
  DeskTop.Wide = ScreenWide;
  DeskTop.High = ScreenHigh;
  SetFrontWindow(nullptr);
  DeskTop.FirstGadget = gadgets;
  DeskTop.Flags = DT_ACTIVE;
  DeskTop.Font = 1;
  LastHelpText = kNoHelpText;
  ForgetPressedGadget();
  {
    pc::InterruptsOff off(machine.cpu());
    C_AutoShuffleTime = 0;
    SetMouseWindowHooks({.first_window_id = &FrontWindowID});
  }
  // Input is connected only now, after the queues and the DeskTop record have been set up.
  InstallKeybord();
  MouseSetEventHandler(7, &MouseEvent);
  DrawDeskTopDecorations();
  PrintGadgets(0, 0, gadgets, nullptr);
  if (hooks.start_application) hooks.start_application();
  // Set last, so DeskTopOpen still answers false while start_application runs.
  stages.complete = true;
  MakeNotBusy();
}

void CloseDeskTop() {
  // The stages are cleared at the end of a close, so a second call returns here.
  if (!stages.mouse && !stages.graphics && !stages.queues) return;
  DeskTop.Flags &= DT_ACTIVE;
  while (DeskTop.FirstRequester) CloseRequester();
  while (DeskTop.FirstWindow) CloseWindow(DeskTop.FirstWindow);
  if (stages.mouse) MouseEnd();
  {
    pc::InterruptsOff off(shell::Pc().cpu());
    SetMouseWindowHooks({});
  }
  if (stages.queues) {
    DestroySysQueue(SysQueue);
    DestroyGFXQueue();
  }
  if (stages.graphics) RestoreOldMode();
  stages = OpenStages{};
}

bool DeskTopOpen() { return stages.complete; }

// Only forgets the state: no window is closed, no queue destroyed and no mode restored. The hooks
// stay as they are.
void ResetDeskTopState() {
  DeskTop = DeskTopType{};
  stages = OpenStages{};
}

}  // namespace gui
