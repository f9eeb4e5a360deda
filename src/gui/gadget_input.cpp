#include "gui/gadget_input.h"

#include <cstdlib>

#include "gui/desktop.h"
#include "gui/gadget_calls.h"
#include "gui/help_line.h"
#include "gui/mouse.h"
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

namespace {

bool StrictlyInside(int px, int py, int x, int y, int w, int h) { return px > x && px < x + w && py > y && py < y + h; }

GadgetType* GadgetAt(GadgetType* chain, int ox, int oy, int px, int py) {
  for (GadgetType* g = chain; g; g = g->NextGadget) {
    if (g->Flags & (GAD_INACTIVE | GAD_INVISIBLE)) continue;
    if (StrictlyInside(px, py, ox + g->X, oy + g->Y, g->Wide, g->Heigh)) return g;
  }
  return nullptr;
}

// The pointer state the interrupt side reads too.
template <class F>
void WithInterruptsOff(F&& f) {
  pc::InterruptsOff off(shell::Pc().cpu());
  f();
}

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
}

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
  LastPressedGad = gadget;
  SendGadgetMessage(msg);
}

}  // namespace

HitType HitTest(int px, int py) {
  HitType hit;
  bool windowTarget = false;
  if (DeskTop.FirstWindow) {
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
  if (windowTarget) {
    hit.Gadget = GadgetAt(hit.Window->FirstGadget, hit.Window->UpperLeftX, hit.Window->UpperLeftY, px, py);
  } else if (DeskTop.Flags & DT_ACTIVE) {
    hit.Gadget = GadgetAt(DeskTop.FirstGadget, 0, 0, px, py);
  }
  return hit;
}

void MouseEvent(MsgPtrType msg) {
  if (msg->LButton == 0) {
    if (std::abs(msg->X - LastMouseX) >= kDoubleClickSlop || std::abs(msg->Y - LastMouseY) >= kDoubleClickSlop) {
      WithInterruptsOff([] { LSecondClick = 1; });
    }
    MouseMoveHandled();
  }
  // A message stamped before the window arrangement changed goes nowhere.
  if (msg->ID == DeskTop.FirstID) {
    WithInterruptsOff([&] { MouseHold = msg->LButton > 0; });
    if (Tracking) {
      if (msg->LButton <= 0) SendGadgetMessage(*msg);
      if (msg->LButton < 0) {
        WithInterruptsOff([] { C_AutoShuffleTime = 0; });
        Tracking = false;
        return;
      }
    } else {
      const HitType hit = HitTest(msg->X, msg->Y);
      TrackWin = hit.Window;
      TrackGad = hit.Gadget;
      CurrentGadget = hit.Gadget;
      // A press while the program was busy is dropped.
      if (msg->LButton > 0 && hit.Gadget && !msg->Hold) Press(*msg, hit.Gadget);
    }
  }
  LastMouseX = msg->X;
  LastMouseY = msg->Y;
}

void ForgetPressedGadget() {
  Tracking = false;
  TrackWin = nullptr;
  TrackGad = nullptr;
  LastPressedGad = nullptr;
}

void ResetGadgetInputState() {
  ForgetPressedGadget();
  LastMouseX = 0;
  LastMouseY = 0;
}

}  // namespace gui
