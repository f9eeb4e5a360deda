// MouseEvent, the routine of every queued mouse message: finds the window
// and gadget under the pointer (front window first; while a requester is
// open only the front window counts; the desktop only while it has the
// focus), keeps the help line's current gadget, and tracks a pressed gadget
// until its button is released, sending it a gadget message for the press,
// each drag step and the release.
//
// ChangeGadget, the routine of gadget messages, hands them to the kind's
// press, hold and release handlers (gadget_kinds.h). Handlers redraw their
// gadget and queue its action on the system queue; nothing else runs it.
//
// One capture record holds the pressed gadget, its window and the press
// generation that stamps its gadget messages. Every window that opens or
// closes, and every press that is dropped, ends the capture and the button
// repeat, so no message of an old press reaches a gadget.
#pragma once

#include <cstdint>

#include "gui/gadget.h"
#include "gui/msg_queue.h"

namespace gui {

struct WindowType;

extern bool Tracking;
extern WindowType* TrackWin;
extern GadgetType* TrackGad;
extern GadgetType* LastPressedGad;
extern std::int16_t LastMouseX, LastMouseY;
// Moves on with every press and every end of a capture; a gadget message of
// another generation is void.
extern std::uint8_t PressGen;
// Set by every press; the desktop's faders read and clear it.
extern bool VolFirstTime;

// The open pop-up list of a chooser, which the list and choice kinds set:
// while it is open it takes every press, pressed inside its rectangle or
// not, and a press outside closes it. Its last row and column end before
// X + W and Y + H.
extern bool PrimaryAreaActive;
extern std::int16_t PrimaryAreaX, PrimaryAreaY, PrimaryAreaW, PrimaryAreaH;
extern GadgetType* PrimaryAdress;
extern WindowType* PopupWindow;

// The handlers' shared state.
extern bool InKnop;
extern std::uint16_t SavedFlags;
extern std::int16_t GrabX, GrabY;
extern std::int16_t PageX, PageY, PageW, PageH;
extern bool PageTowardsEnd;
extern std::int16_t SlideLastX, SlideLastY;
extern bool RepeatActive;
extern SysType RepeatProc;
extern std::uint8_t RepeatGen;

// Pointer movement of at least this many pixels cancels a pending double
// click.
constexpr int kDoubleClickSlop = 4;
// A held repeat button acts at once, after this many ticks, then every
// kRepeatTicks.
constexpr std::int32_t kRepeatDelayTicks = 40;
constexpr std::int32_t kRepeatTicks = 5;

void MouseEvent(MsgPtrType msg);
void ChangeGadget(MsgPtrType msg);

// The window and gadget a position hits, as MouseEvent's hit test finds
// them: window null means the desktop; gadget null means no hit.
struct HitType {
  WindowType* Window = nullptr;
  GadgetType* Gadget = nullptr;
};
HitType HitTest(int px, int py);

// Ends the capture and the button repeat; every window that opens or closes
// does this.
void ForgetPressedGadget();

// What gadget input asks of the program above the toolkit: a press on any
// gadget ends shuffle play, as a key does. Null: nothing to end.
struct GadgetInputHooks {
  void (*end_shuffle)() = nullptr;
};
void SetGadgetInputHooks(const GadgetInputHooks& hooks);

void ResetGadgetInputState();

// For the kinds' handlers: the screen position of the message's gadget, the
// pointer inside it (bounds inclusive), the chain its group is taken from,
// and queueing the gadget's action (nothing when it has none).
GadgetPosType MsgGadgetPos(const Msgtype& msg);
bool PointerInside(const Msgtype& msg);
GadgetType* GroupChain(const Msgtype& msg);
void QueueAction(const GadgetType& gadget, GadgetType* response, std::uint8_t data = DAT_SINGLE);
// A double click that did not land on the selected entry starts a new
// double-click window instead.
void RestartDoubleClick();
// Redraws the message's gadget in its window.
void RedrawMsgGadget(const Msgtype& msg);
// Flags from a saved copy, keeping whether the gadget's job is still pending.
void RestoreFlags(GadgetType& gadget, std::uint16_t flags);

}  // namespace gui
