#include "shell/desktop_link.h"

#include "pc/machine_config.h"
#include "playback/tm_server.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace gui {
namespace {

bool desktop_open = false;
std::uint8_t tick_slot = 0;

// The time base of the message queues, 80 times a second.
void SliceTick() { AdvanceSliceTime(); }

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

}  // namespace

void OpenDeskTop(GadgetType* gadgets) {
  (void)gadgets;
  song::SMF_MemError = false;
  const pc::MachineConfig& config = shell::Pc().config();
  if (config.display == pc::DisplayType::kNone || config.display == pc::DisplayType::kEgaMono) {
    Unusable({350, 351}, false);
  }
  if (!config.mouse_present) Unusable({352, 353, -1, 394, 395, 396}, true);
  CreateGFXQueue();
  CreateSysQueue(SysQueue);
  tick_slot = playback::Add_Timer(&SliceTick, SMF_SliceFreq);
  InstallKeybord();
  // The configuration requester's palette names; the exit handler frees them.
  shell::DisposeSelectList(shell::PaletteList);
  shell::PaletteList = shell::MakePaletteList(nullptr);
  desktop_open = true;
}

void CloseDeskTop() {
  if (!desktop_open) return;
  if (tick_slot != 0) playback::Remove_Timer(tick_slot);
  tick_slot = 0;
  DestroySysQueue(SysQueue);
  DestroyGFXQueue();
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
