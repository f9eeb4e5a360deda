/*
 * Draws the fader and turns pointer positions into knob positions. FaderPress either grabs the
 * knob where it is or jumps it to the pointer, and leaves in GrabY how far the pointer is below
 * the knob's top; FaderHold keeps that distance at each drag step. Jumps and drags go through
 * MoveKnob, which clamps the position, redraws through PrintVolBut and queues the action.
 * PrintVolBut erases from the stored KnopPos, so PrintVolGadget must have drawn the fader first.
 */
#include "gui/gadget_fader.h"

#include <algorithm>

#include "gui/congraph.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/layers.h"

namespace gui {
namespace {

VolInfoType& Info(GadgetType& g) { return *static_cast<VolInfoType*>(g.GadgetInfo); }

void DrawGroove(int x, int y, const GadgetType& g) {
  const int mid = x + g.Wide / 2;
  VertDrawLine(mid, y + 2, g.Heigh - 4, 0, F_REPLACE);
  VertDrawLine(mid - 1, y + 3, g.Heigh - 6, 1, F_REPLACE);
  VertDrawLine(mid + 1, y + 3, g.Heigh - 6, 2, F_REPLACE);
}

void DrawFaderKnob(int x, int y, const GadgetType& g, const VolInfoType& info) {
  // KnopPos counts up from the bottom while y counts down: in a 60-pixel fader a 10-pixel knob at
  // 20 starts at row 60 - 10 - 20 = 30.
  DrawRender(x, y + g.Heigh - info.Heigh - info.KnopPos, info.Wide, info.Heigh, g.GadgetRender);
}

// The highest knob position the fader has room for.
int TopPos(const GadgetType& g, const VolInfoType& info) { return std::max(0, g.Heigh - info.Heigh); }

void MoveKnob(const Msgtype& msg, int newPos) {
  GadgetType& g = *msg.ActualGad;
  VolInfoType& info = Info(g);
  const GadgetPosType at = MsgGadgetPos(msg);
  PrintVolBut(at.x, at.y, std::clamp(newPos, 0, TopPos(g, info)), &g, &info);
  QueueAction(g, nullptr);
}

}  // namespace

void PrintVolGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  GadgetType& g = *gadget;
  if (!g.GadgetInfo) return;
  const VolInfoType& info = Info(g);
  const GadgetPosType at = GadgetPos(ox, oy, g);
  const int x = at.x;
  const int y = at.y;
  const int w = g.Wide;
  const int h = g.Heigh;
  DrawFillBox(x + 1, y + 1, w - 2, h - 2, info.BodyCol);
  DrawRectangle(x - 2, y - 2, w + 4, h + 4, 0);
  DrawCol3Rect(x - 1, y - 1, w + 2, h + 2, 15, 10, 1);
  DrawCol3Rect(x, y, w, h, 2, 10, 1);
  SetPix(x - 1, y + h - 1, 2);
  SetPix(x + w - 1, y - 1, 2);
  DrawGroove(x, y, g);
  DrawFaderKnob(x, y, g, info);
}

void PrintVolBut(int x, int y, int newPos, GadgetType* gadget, VolInfoType* info) {
  const GadgetType& g = *gadget;
  const int old = info->KnopPos;
  if (newPos == old) return;
  const int w = g.Wide;
  const int h = g.Heigh;
  // Going down, the bared strip starts at the old knob's top; going up, at the new knob's bottom.
  // With h 60 and a 10-pixel knob, a move from 20 to 26 bares rows 34 to 39.
  const int stripY = newPos < old ? y + h - old - info->Heigh : y + h - newPos;
  const int stripH = std::abs(newPos - old);
  DrawFillBox(x + 1, stripY, info->Wide - 2, stripH, info->BodyCol);
  VertDrawLine(x, stripY, stripH, 2, F_REPLACE);
  VertDrawLine(x + w - 1, stripY, stripH, 1, F_REPLACE);
  DrawGroove(x, y, g);
  HoriDrawLine(x, y, w - 1, 2, F_REPLACE);
  HoriDrawLine(x + 1, y + h - 1, w - 1, 1, F_REPLACE);
  SetPix(x + w - 1, y, 10);
  SetPix(x, y + h - 1, 10);
  // DrawFaderKnob reads KnopPos, so the new value is stored first.
  info->KnopPos = static_cast<std::uint16_t>(newPos);
  DrawFaderKnob(x, y, g, *info);
}

void FaderPress(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  const VolInfoType& info = Info(g);
  const GadgetPosType at = MsgGadgetPos(*msg);
  const int kh = info.Heigh;
  const int top = at.y + g.Heigh - kh - info.KnopPos;
  if (msg->Y < top) {
    GrabY = 0;
    MoveKnob(*msg, g.Heigh + at.y - kh - msg->Y);
  } else if (msg->Y > top + kh) {
    // The knob's bottom edge goes to the pointer, so the grab distance is the whole knob height.
    GrabY = static_cast<std::int16_t>(kh);
    MoveKnob(*msg, g.Heigh + at.y - msg->Y);
  } else {
    GrabY = static_cast<std::int16_t>(msg->Y - top);
  }
}

void FaderHold(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  const VolInfoType& info = Info(g);
  const GadgetPosType at = MsgGadgetPos(*msg);
  const int kh = info.Heigh;
  int n = g.Heigh + at.y + GrabY - kh - msg->Y;
  if (msg->Y < at.y + GrabY) {
    n = g.Heigh - kh;
  } else if (msg->Y > at.y + g.Heigh + GrabY - kh) {
    n = 0;
  }
  MoveKnob(*msg, n);
}

}  // namespace gui
