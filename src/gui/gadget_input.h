// MouseEvent, the routine of every queued mouse message: finds the window
// and gadget under the pointer (front window first; while a requester is
// open only the front window counts; the desktop only while it has the
// focus), keeps the help line's current gadget, and tracks a pressed gadget
// until its button is released, sending it a gadget message for the press,
// each drag step and the release.
//
// What a gadget does with its messages is the gadget layer's (ChangeGadget,
// GadgetCalls); without it a press is tracked but reaches no gadget.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {

struct WindowType;

extern bool Tracking;
extern WindowType* TrackWin;
extern GadgetType* TrackGad;
extern GadgetType* LastPressedGad;
extern std::int16_t LastMouseX, LastMouseY;

// Pointer movement of at least this many pixels cancels a pending double
// click.
constexpr int kDoubleClickSlop = 4;

void MouseEvent(MsgPtrType msg);

// The window and gadget a position hits, as MouseEvent's hit test finds
// them: window null means the desktop; gadget null means no hit.
struct HitType {
  WindowType* Window = nullptr;
  GadgetType* Gadget = nullptr;
};
HitType HitTest(int px, int py);

// Forgets the pressed gadget; every window that opens or closes does this.
void ForgetPressedGadget();

void ResetGadgetInputState();

}  // namespace gui
