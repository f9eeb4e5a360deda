// The gadget layer's entries that the window system calls: drawing a
// gadget, the routine of gadget messages, and closing a pop-up list.
//
// They start as the toolkit's own (PrintGadget, ChangeGadget); tests may put
// recorders in their place. A null entry is skipped.
#pragma once

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {

struct WindowType;

struct GadgetCalls {
  void (*print_gadget)(int x, int y, GadgetType* gadget, WindowType* window) = nullptr;
  MsgRoutine change_gadget = nullptr;
  void (*close_popup)() = nullptr;
};
void SetGadgetCalls(const GadgetCalls& calls);
// The toolkit's own entries.
GadgetCalls ToolkitGadgetCalls();
const GadgetCalls& GadgetLayer();

// Draws every gadget of a chain (origin x, y; window null for the desktop).
void PrintGadgets(int x, int y, GadgetType* chain, WindowType* window);

}  // namespace gui
