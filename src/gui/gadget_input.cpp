/*
 * Turns queued mouse messages into presses, drag steps and releases of one gadget. While no press
 * is tracked, MouseEvent hit-tests and stores the result in TrackWin and TrackGad, and Press opens
 * the capture; SendGadgetMessage then queues gadget messages, which ChangeGadget later hands to
 * the kind's handlers. Because the two run at different times, a message carries the window
 * arrangement's ID and PressGen, and ChangeGadget compares both before it calls a handler. The
 * helpers at the end serve the handlers, which share the state defined here.
 */
#include "gui/gadget_input.h"

#include <cstdlib>

#include "gui/desktop.h"
#include "gui/gadget_calls.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_kinds.h"
#include "gui/help_line.h"
#include "gui/mouse.h"
#include "gui/popup_chooser.h"
#include "gui/text_edit.h"
#include "gui/window.h"
#include "pc/machine.h"
#include "shell/platform.h"

namespace gui {

bool Tracking = false;
WindowType* TrackWin = nullptr;
GadgetType* TrackGad = nullptr;
GadgetType* LastPressedGad = nullptr;
std::int16_t LastMouseX = 0;
std::int16_t LastMouseY = 0;
std::uint8_t PressGen = 0;
bool VolFirstTime = false;

bool PrimaryAreaActive = false;
std::int16_t PrimaryAreaX = 0;
std::int16_t PrimaryAreaY = 0;
std::int16_t PrimaryAreaW = 0;
std::int16_t PrimaryAreaH = 0;
GadgetType* PrimaryAdress = nullptr;
WindowType* PopupWindow = nullptr;

bool InKnop = false;
std::uint16_t SavedFlags = 0;
std::int16_t GrabX = 0;
std::int16_t GrabY = 0;
std::int16_t PageX = 0;
std::int16_t PageY = 0;
std::int16_t PageW = 0;
std::int16_t PageH = 0;
bool PageTowardsEnd = false;
std::int16_t SlideLastX = 0;
std::int16_t SlideLastY = 0;
bool RepeatActive = false;
SysType RepeatProc = nullptr;
std::uint8_t RepeatGen = 0;

namespace {

GadgetInputHooks hooks;

// All four edges are excluded: with x 10 and w 20, columns 11 to 29 hit.
bool StrictlyInside(int px, int py, int x, int y, int w, int h) { return px > x && px < x + w && py > y && py < y + h; }

// The first match in chain order wins, so of two overlapping gadgets the earlier one takes the
// pointer.
GadgetType* GadgetAt(GadgetType* chain, int ox, int oy, int px, int py) {
  for (GadgetType* g = chain; g; g = g->NextGadget) {
    if (g->Flags & (GAD_INACTIVE | GAD_INVISIBLE)) continue;
    const GadgetPosType at = GadgetPos(ox, oy, *g);
    if (StrictlyInside(px, py, at.x, at.y, g->Wide, g->Heigh)) return g;
  }
  return nullptr;
}

// The pointer state the interrupt side reads too.
template <class F>
void WithInterruptsOff(F&& f) {
  pc::InterruptsOff off(shell::Pc().cpu());
  f();
}

// Window and gadget come from the capture, not from the pointer position, so a drag that leaves
// the gadget still reports to it.
void SendGadgetMessage(const Msgtype& from) {
  const MsgRoutine routine = GadgetLayer().change_gadget;
  if (!routine) return;
  MsgPtrType msg = PutGFXMsg(0, routine, GFX_KEEP);
  msg->ID = from.ID;
  msg->ActualWin = TrackWin;
  msg->ActualGad = TrackGad;
  msg->X = from.X;
  msg->Y = from.Y;
  msg->LButton = from.LButton;
  msg->Generation = PressGen;
}

// MouseEvent has already set TrackWin and TrackGad. The generation moves on before the message is
// sent, because the message is stamped with it; sent earlier, it would be void on arrival.
void Press(const Msgtype& msg, GadgetType* gadget) {
  WithInterruptsOff([&] {
    if (gadget->Flags & GAD_DOUBLE) {
      // A click on another gadget restarts the double-click window.
      if (gadget != LastPressedGad && LSecondClick == 1) {
        LSecondClick = 0;
        LDoubleTime = 0;
      }
    } else {
      LSecondClick = 1;
    }
    C_AutoShuffleTime = 0;
  });
  Tracking = true;
  ++PressGen;
  LastPressedGad = gadget;
  SendGadgetMessage(msg);
}

// The boundary pixels X + W and Y + H lie outside the pop-up: counting them
// in would map the bottom row to one entry past the last.
HitType PopupHit(int px, int py) {
  // The window is filled in even on a miss; the null gadget is what tells MouseEvent to close the
  // pop-up.
  HitType hit{PopupWindow, nullptr};
  if (px >= PrimaryAreaX && px < PrimaryAreaX + PrimaryAreaW && py >= PrimaryAreaY &&
      py < PrimaryAreaY + PrimaryAreaH) {
    hit.Gadget = PrimaryAdress;
  }
  return hit;
}

// A gadget message of the current press, for the window arrangement it was
// made in.
bool Current(const Msgtype& msg) { return msg.ID == DeskTop.FirstID && msg.Generation == PressGen; }

}  // namespace

HitType HitTest(int px, int py) {
  HitType hit;
  bool windowTarget = false;
  if (DeskTop.FirstWindow) {
    // With a requester open the front window is the target even when the pointer is outside it, so
    // a press beside it cannot reach a window or desktop gadget behind.
    if (DeskTop.FirstRequester) {
      hit.Window = DeskTop.FirstWindow;
      windowTarget = true;
    } else {
      for (WindowType* w = DeskTop.FirstWindow; w; w = w->Next) {
        if ((w->Flags & WIN_ACTIVE) && StrictlyInside(px, py, w->X, w->Y, w->Wide, w->High)) {
          hit.Window = w;
          windowTarget = true;
          break;
        }
      }
    }
  }
  // A window under the pointer that has no gadget there still hides the desktop's gadgets.
  if (windowTarget) {
    hit.Gadget = GadgetAt(hit.Window->FirstGadget, hit.Window->UpperLeftX, hit.Window->UpperLeftY, px, py);
  } else if (DeskTop.Flags & DT_ACTIVE) {
    hit.Gadget = GadgetAt(DeskTop.FirstGadget, 0, 0, px, py);
  }
  return hit;
}

void MouseEvent(MsgPtrType msg) {
  // LButton is 0 for a move, positive for a press and negative for a release.
  if (msg->LButton == 0) {
    if (std::abs(msg->X - LastMouseX) >= kDoubleClickSlop || std::abs(msg->Y - LastMouseY) >= kDoubleClickSlop) {
      WithInterruptsOff([] { LSecondClick = 1; });
    }
    MouseMoveHandled();
  } else {
    // Held from press to release, whatever moves in between; taken from
    // every button message, so that a release dropped below cannot leave
    // the button held for good.
    WithInterruptsOff([&] { MouseHold = msg->LButton > 0; });
  }
  // A message stamped before the window arrangement changed goes nowhere.
  if (msg->ID == DeskTop.FirstID) {
    if (msg->LButton > 0) VolFirstTime = true;
    if (Tracking) {
      // A second press while one is tracked is not passed on; moves and the release go to the
      // captured gadget wherever the pointer is.
      if (msg->LButton <= 0) SendGadgetMessage(*msg);
      if (msg->LButton < 0) {
        WithInterruptsOff([] { C_AutoShuffleTime = 0; });
        Tracking = false;
        return;
      }
    } else {
      const HitType hit = PrimaryAreaActive ? PopupHit(msg->X, msg->Y) : HitTest(msg->X, msg->Y);
      TrackWin = hit.Window;
      TrackGad = hit.Gadget;
      if (!PrimaryAreaActive) CurrentGadget = hit.Gadget;
      // A press outside the pop-up goes no further than closing it, since its hit has no gadget to
      // press.
      if (msg->LButton > 0 && PrimaryAreaActive && !hit.Gadget && GadgetLayer().close_popup) {
        GadgetLayer().close_popup();
      }
      // A press while the program was busy is dropped.
      if (msg->LButton > 0 && hit.Gadget && !msg->Hold) Press(*msg, hit.Gadget);
    }
  }
  LastMouseX = msg->X;
  LastMouseY = msg->Y;
}

void ChangeGadget(MsgPtrType msg) {
  if (hooks.end_shuffle) hooks.end_shuffle();
  GadgetType* gadget = msg->ActualGad;
  if (!gadget) return;
  const GadgetKindType& kind = GadgetKind(gadget->GadgetIDType);
  if (msg->LButton > 0) {
    if (gadget->GadgetIDType != GADGET_STRING) EndCursor();
    // A void press ends the capture only if it still carries the current generation; an older one
    // must not cut off a newer press.
    if (!Current(*msg)) {
      // The press never reaches its gadget, so neither may its release.
      if (msg->Generation == PressGen) ForgetPressedGadget();
      return;
    }
    if (!kind.Press) return;
    MakeBusy();
    kind.Press(msg);
    MakeNotBusy();
  } else if (Current(*msg)) {
    const MsgRoutine handler = msg->LButton == 0 ? kind.Hold : kind.Release;
    if (handler) handler(msg);
  }
}

// Raising PressGen voids gadget messages still in the queue. The counter wraps from 255 to 0, so
// compare it for equality only. A held slider knob has its flags written here, so the captured
// gadget must still exist.
void ForgetPressedGadget() {
  // A knob held when its capture ends is let go, as a release would.
  if (InKnop && TrackGad && TrackGad->GadgetIDType == GADGET_PROP && TrackGad->GadgetInfo) {
    TrackGad->Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
    static_cast<PropInfoType*>(TrackGad->GadgetInfo)->Flags &= static_cast<std::uint16_t>(~PROP_KNOPHIT);
  }
  InKnop = false;
  Tracking = false;
  TrackWin = nullptr;
  TrackGad = nullptr;
  LastPressedGad = nullptr;
  ++PressGen;
  RepeatActive = false;
  ++RepeatGen;
}

void SetGadgetInputHooks(const GadgetInputHooks& input_hooks) { hooks = input_hooks; }

void ResetGadgetInputState() {
  // Runs first because it needs InKnop and TrackGad to let a held knob go, and because it raises
  // the counters that are zeroed below.
  ForgetPressedGadget();
  LastMouseX = 0;
  LastMouseY = 0;
  PressGen = 0;
  VolFirstTime = false;
  SavedFlags = 0;
  GrabX = GrabY = 0;
  PageX = PageY = PageW = PageH = 0;
  PageTowardsEnd = false;
  SlideLastX = SlideLastY = 0;
  RepeatProc = nullptr;
  RepeatGen = 0;
  PrimaryAreaActive = false;
  PrimaryAreaX = PrimaryAreaY = PrimaryAreaW = PrimaryAreaH = 0;
  PrimaryAdress = nullptr;
  PopupWindow = nullptr;
  ResetPopupState();
  hooks = GadgetInputHooks{};
}

GadgetPosType MsgGadgetPos(const Msgtype& msg) {
  const GadgetPosType origin = GadgetOrigin(msg.ActualWin);
  return GadgetPos(origin.x, origin.y, *msg.ActualGad);
}

// Wider than the hit test by the edge pixels: with a gadget at column 10 and Wide 20, columns 10
// to 30 count as inside.
bool PointerInside(const Msgtype& msg) {
  const GadgetPosType at = MsgGadgetPos(msg);
  const GadgetType& g = *msg.ActualGad;
  return msg.X >= at.x && msg.X <= at.x + g.Wide && msg.Y >= at.y && msg.Y <= at.y + g.Heigh;
}

GadgetType* GroupChain(const Msgtype& msg) { return msg.ActualWin ? msg.ActualWin->FirstGadget : DeskTop.FirstGadget; }

void QueueAction(const GadgetType& gadget, GadgetType* response, std::uint8_t data) {
  if (gadget.UserData) PutSys(gadget.UserData, response, data);
}

void RestartDoubleClick() {
  WithInterruptsOff([] {
    LSecondClick = 0;
    LDoubleTime = 0;
  });
}

void RedrawMsgGadget(const Msgtype& msg) {
  const GadgetPosType origin = GadgetOrigin(msg.ActualWin);
  PrintGadget(origin.x, origin.y, msg.ActualGad, msg.ActualWin);
}

void RestoreFlags(GadgetType& gadget, std::uint16_t flags) {
  gadget.Flags = static_cast<std::uint16_t>((flags & ~GAD_INACTIVE) | (gadget.Flags & GAD_INACTIVE));
}

}  // namespace gui
