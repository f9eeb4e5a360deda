// The table of gadget kinds: how each kind is drawn and what it does with the
// press, each drag step and the release of the mouse button, indexed by
// GadgetIDType. A null entry does nothing.
#pragma once

#include <cstdint>

#include "gui/gadget.h"

namespace gui {

struct GadgetKindType {
  void (*Draw)(int ox, int oy, GadgetType* gadget, WindowType* window) = nullptr;
  MsgRoutine Press = nullptr;
  MsgRoutine Hold = nullptr;
  MsgRoutine Release = nullptr;
};

const GadgetKindType& GadgetKind(std::uint8_t id);

}  // namespace gui
