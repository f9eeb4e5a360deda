/*
 * Holds the replaceable table of gadget entry points, filled at start with the toolkit's own, and
 * draws gadget chains through it, so a replaced entry takes effect from the next call on.
 */
#include "gui/gadget_calls.h"

#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/popup_chooser.h"

namespace gui {
namespace {
GadgetCalls gadget_calls = ToolkitGadgetCalls();
}

GadgetCalls ToolkitGadgetCalls() { return GadgetCalls{&PrintGadget, &ChangeGadget, &ClosePopup}; }

void SetGadgetCalls(const GadgetCalls& calls) { gadget_calls = calls; }
const GadgetCalls& GadgetLayer() { return gadget_calls; }

void PrintGadgets(int x, int y, GadgetType* chain, WindowType* window) {
  if (!gadget_calls.print_gadget) return;
  for (GadgetType* g = chain; g; g = g->NextGadget) gadget_calls.print_gadget(x, y, g, window);
}

}  // namespace gui
