#include "gui/text_edit.h"

#include "gui/desktop.h"
#include "pc/machine.h"
#include "shell/platform.h"

namespace gui {

bool NoInput = true;
std::uint8_t OnOffCursor = 0;

void InstallKeybord() {
  NoInput = true;
  OnOffCursor = 0;
  {
    pc::Machine& machine = shell::Pc();
    pc::InterruptsOff off(machine.cpu());
    machine.bios().SetKeyBufferHead(machine.bios().KeyBufferTail());
  }
  DeskTop.InputChannel = nullptr;
}

void EndCursor() {
  if (NoInput) return;
  OnOffCursor = 0;
  NoInput = true;
  if (DeskTop.InputChannel) DeskTop.InputChannel->Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  DeskTop.InputChannel = nullptr;
}

void ResetTextEditState() {
  NoInput = true;
  OnOffCursor = 0;
}

}  // namespace gui
