/*
 * Turns a sideways drag into a knob position. ScrewPress records where the drag began and the
 * position held then, and ScrewHold works each new position out from those two, so rounding does
 * not add up over the drag.
 */
#include "gui/gadget_screw.h"

#include <algorithm>
#include <cstdint>

#include "gui/gadget_input.h"

namespace gui {
namespace {

ScrewInfoType& Info(GadgetType& g) { return *static_cast<ScrewInfoType*>(g.GadgetInfo); }

}  // namespace

void ScrewPress(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  ScrewInfoType& info = Info(g);
  info.TagPos = static_cast<std::uint16_t>(msg->X);
  info.OldPos = static_cast<std::uint16_t>(info.ScrewPos);
  g.Flags |= GAD_SELECT;
  RedrawMsgGadget(*msg);
}

void ScrewHold(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  ScrewInfoType& info = Info(g);
  // With OldPos 7, TagPos 100 and Sensetivity 4, X 113 gives 7 + 13 / 4 = 10 and X 90 gives 7 - 10
  // / 4 = 5.
  std::int32_t pos = static_cast<std::int16_t>(info.OldPos);
  // Integer division truncates towards zero, as the knob's arithmetic
  // wants; a sensitivity of 0 turns nothing.
  if (info.Sensetivity != 0)
    pos += (static_cast<std::int32_t>(msg->X) - static_cast<std::int16_t>(info.TagPos)) / info.Sensetivity;
  info.ScrewPos = static_cast<std::int8_t>(std::clamp<std::int32_t>(pos, 0, kScrewPositions - 1));
  RedrawMsgGadget(*msg);
  QueueAction(g, nullptr);
}

void ScrewRelease(MsgPtrType msg) {
  msg->ActualGad->Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  RedrawMsgGadget(*msg);
}

}  // namespace gui
