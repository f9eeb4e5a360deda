/*
 * Converts between a slider's Pot, 0 to 65535, and its knob's pixel offset from the start of the
 * track, and handles dragging and paging. PrintPropGadget works out KnopSize and KnopPos; DrawKnob
 * and the mouse handlers rely on them, so a full drawing must come first. SliderPress decides
 * between holding the knob, marked by InKnop, and lighting the track on one side of it, recorded
 * in PageX to PageH; SliderHold and SliderRelease follow that choice.
 */
#include "gui/gadget_slider.h"

#include <algorithm>
#include <cstdlib>

#include "gui/congraph.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/layers.h"
#include "gui/window.h"

namespace gui {
namespace {

constexpr std::uint32_t kFull = 65535;
constexpr int kMinKnob = 5;

PropInfoType& Info(GadgetType& g) { return *static_cast<PropInfoType*>(g.GadgetInfo); }
bool Vertical(const PropInfoType& p) { return (p.Flags & PROP_VERT) != 0; }
bool Picture(const PropInfoType& p) { return (p.Flags & PROP_GFX) != 0; }

// The track length along the knob's axis, and the picture knob's length.
int TrackLength(const GadgetType& g, const PropInfoType& p) { return Vertical(p) ? g.Heigh : g.Wide; }
int PictureLength(const PropInfoType& p) { return Vertical(p) ? p.Heigh : p.Wide; }

// The room a knob of the given kind moves in: a picture knob stays inside
// the track, a drawn knob's Pot already leaves room for its Body.
int Span(const GadgetType& g, const PropInfoType& p) {
  return Picture(p) ? std::max(0, TrackLength(g, p) - PictureLength(p)) : TrackLength(g, p);
}

int KnobLength(const PropInfoType& p) { return Picture(p) ? PictureLength(p) : p.KnopSize; }

// A drawn knob whose Pot leaves less room than its length (a knob raised to
// the 5-pixel minimum, a Pot beyond 65535 - Body) still ends at the track's
// end instead of over the frame beside it.
int LimitToTrack(const GadgetType& g, const PropInfoType& p, int pos) {
  // A drawn 5-pixel knob on a 100-pixel track is held to 95 at most; a knob longer than the track
  // sits at 0.
  return std::clamp(pos, 0, std::max(0, TrackLength(g, p) - KnobLength(p)));
}

struct KnobBoxType {
  int x, y, w, h;
};

KnobBoxType KnobRect(int x, int y, const GadgetType& g, const PropInfoType& p, int pos) {
  if (Picture(p)) {
    return Vertical(p) ? KnobBoxType{x, y + pos, p.Wide, p.Heigh} : KnobBoxType{x + pos, y, p.Wide, p.Heigh};
  }
  return Vertical(p) ? KnobBoxType{x, y + pos, g.Wide, p.KnopSize} : KnobBoxType{x + pos, y, p.KnopSize, g.Heigh};
}

void DrawKnobAt(int x, int y, const GadgetType& g, const PropInfoType& p, int pos, std::uint8_t col) {
  const KnobBoxType k = KnobRect(x, y, g, p, pos);
  if (Picture(p)) {
    DrawRender(k.x, k.y, k.w, k.h, (g.Flags & GAD_SELECT) ? g.SelectRender : g.GadgetRender);
  } else if (k.w > 0 && k.h > 0) {
    DrawBevelBox(k.x, k.y, k.w, k.h, col);
  }
}

// The inside of a drawn knob, lit while it is held.
void FillKnobInside(int x, int y, const GadgetType& g, const PropInfoType& p, std::uint8_t col) {
  const KnobBoxType k = KnobRect(x, y, g, p, p.KnopPos);
  DrawFillBox(k.x + 2, k.y + 2, k.w - 4, k.h - 4, col);
}

void RecordPage(int x, int y, int w, int h) {
  PageX = static_cast<std::int16_t>(x);
  PageY = static_cast<std::int16_t>(y);
  PageW = static_cast<std::int16_t>(w);
  PageH = static_cast<std::int16_t>(h);
}

void FillPage(std::uint8_t col) { DrawFillBox(PageX, PageY, PageW, PageH, col); }

bool InPage(int px, int py) { return px >= PageX && px <= PageX + PageW && py >= PageY && py <= PageY + PageH; }

// The Pot of a knob dragged to offset c.
std::uint16_t PotOfOffset(const GadgetType& g, const PropInfoType& p, int c) {
  const auto cu = static_cast<std::uint32_t>(c);
  std::uint32_t pot = 0;
  if (Picture(p)) {
    const int span = Span(g, p);
    pot = span > 0 ? cu * kFull / static_cast<std::uint32_t>(span) : 0;
  } else {
    const auto len = static_cast<std::uint32_t>(TrackLength(g, p));
    // On a horizontal 100-pixel track, offset 25 gives 25 * 65535 / 100 + 1 = 16384, which
    // KnobOffset turns back into 25.
    if (len > 0) pot = cu * kFull / len + (Vertical(p) ? 0 : 1);
  }
  return static_cast<std::uint16_t>(std::min(pot, kFull));
}

void SetKnobHeld(GadgetType& g, PropInfoType& p, int x, int y) {
  p.Flags |= PROP_KNOPHIT;
  InKnop = true;
  g.Flags |= GAD_SELECT;
  if (Picture(p)) {
    DrawKnobAt(x, y, g, p, p.KnopPos, p.KnopSelCol);
  } else {
    FillKnobInside(x, y, g, p, p.KnopSelCol);
  }
}

}  // namespace

int KnobOffset(const GadgetType& g, std::uint16_t pot) {
  const auto& p = *static_cast<const PropInfoType*>(g.GadgetInfo);
  const std::uint32_t span = static_cast<std::uint32_t>(Span(g, p));
  if (Picture(p) || Vertical(p)) return LimitToTrack(g, p, static_cast<int>(span * pot / kFull));
  // A horizontal drawn knob counts the Pot as one more: on 100 pixels, Pot 32767 gives 100 * 32768
  // / 65535 = 50, where 32767 itself would give 49.
  return LimitToTrack(g, p, static_cast<int>(span * (static_cast<std::uint32_t>(pot) + 1) / kFull));
}

void PrintPropGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  GadgetType& g = *gadget;
  if (!g.GadgetInfo) return;
  PropInfoType& p = Info(g);
  const GadgetPosType at = GadgetPos(ox, oy, g);
  DrawFillBox(at.x, at.y, g.Wide, g.Heigh, p.BodyCol);
  DrawRectangle(at.x - 1, at.y - 1, g.Wide + 2, g.Heigh + 2, 0);
  if (Picture(p)) {
    p.KnopSize = static_cast<std::uint16_t>(PictureLength(p));
  } else {
    const auto len = static_cast<std::uint32_t>(TrackLength(g, p));
    std::uint32_t size =
        Vertical(p) ? (len * p.Body + 1) / kFull : len * (static_cast<std::uint32_t>(p.Body) + 1) / kFull;
    // A vertical knob stays big enough to grab; its Body follows.
    if (Vertical(p) && size < kMinKnob && len > 0) {
      size = kMinKnob;
      // On a 100-pixel track this makes Body 5 * 65535 / 100 + 1 = 3277, from which the size
      // formula above yields 5 at the next drawing; without the + 1 it would yield 4. On a track
      // of 5 pixels or less the value is capped at 65535.
      p.Body = static_cast<std::uint16_t>(std::min<std::uint32_t>(kMinKnob * kFull / len + 1, kFull));
    }
    p.KnopSize = static_cast<std::uint16_t>(size);
  }
  // KnobOffset limits the position by KnopSize, so the size must be set first.
  p.KnopPos = static_cast<std::uint16_t>(KnobOffset(g, p.Pot));
  DrawKnobAt(at.x, at.y, g, p, p.KnopPos, p.KnopCol);
}

void DrawKnob(std::uint8_t col, int newPos, int x, int y, GadgetType* gadget) {
  GadgetType& g = *gadget;
  PropInfoType& p = Info(g);
  newPos = LimitToTrack(g, p, newPos);
  const int old = p.KnopPos;
  if (newPos == old) return;
  const int moved = std::abs(newPos - old);
  // The trailing strip of the old knob; a jump further than the knob is
  // long fills only track that already has the track colour.
  const KnobBoxType k = KnobRect(x, y, g, p, old);
  const int strip = std::min(moved, KnobLength(p));
  // Moving a 20-pixel knob from 10 to 14 bares its first 4 pixels, 10 to 13; moving it to 6 bares
  // its last 4, 26 to 29.
  const int from = newPos > old ? 0 : KnobLength(p) - strip;
  if (Vertical(p)) {
    DrawFillBox(k.x, k.y + from, k.w, strip, p.BodyCol);
  } else {
    DrawFillBox(k.x + from, k.y, strip, k.h, p.BodyCol);
  }
  DrawKnobAt(x, y, g, p, newPos, col);
  p.KnopPos = static_cast<std::uint16_t>(newPos);
}

// Picks up a changed Pot but not a changed Body, because KnopSize is worked out in
// PrintPropGadget.
void FastModifyProp(int x, int y, GadgetType* gadget) {
  if (!gadget || !gadget->GadgetInfo) return;
  DrawKnob(Info(*gadget).KnopCol, KnobOffset(*gadget, Info(*gadget).Pot), x, y, gadget);
}

void SliderPress(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  PropInfoType& p = Info(g);
  const GadgetPosType at = MsgGadgetPos(*msg);
  SlideLastX = msg->X;
  SlideLastY = msg->Y;
  InKnop = false;
  p.Flags &= static_cast<std::uint16_t>(~PROP_KNOPHIT);
  const bool vert = Vertical(p);
  const int start = vert ? at.y : at.x;
  const int pointer = vert ? msg->Y : msg->X;
  const int k0 = start + p.KnopPos;
  const int k1 = k0 + p.KnopSize;
  if (vert) {
    GrabY = static_cast<std::int16_t>(pointer - k0);
  } else {
    GrabX = static_cast<std::int16_t>(pointer - k0);
  }
  if (pointer < k0 || pointer > k1) {
    if (p.Flags & PROP_KNOPONLY) return;
    PageTowardsEnd = pointer > k1;
    // With an 80-pixel track starting at 100 and a 10-pixel knob at offset 30, a press at 150
    // lights 40 pixels from 140, and a press at 110 lights 30 pixels from 100.
    const int from = PageTowardsEnd ? k1 : start;
    const int len = PageTowardsEnd ? TrackLength(g, p) - p.KnopPos - p.KnopSize : p.KnopPos;
    if (vert) {
      RecordPage(at.x, from, g.Wide, len);
    } else {
      RecordPage(from, at.y, len, g.Heigh);
    }
    FillPage(p.BodySelCol);
    return;
  }
  if (msg->LButton == 2 && (g.Flags & GAD_DOUBLE) && g.UserData) {
    QueueAction(g, nullptr, DAT_DOUBLE);
    // The capture ends here, so no drag step or release of this press arrives to queue a second
    // action.
    ForgetPressedGadget();
    return;
  }
  SetKnobHeld(g, p, at.x, at.y);
  QueueAction(g, vert ? &g : nullptr);
}

void SliderHold(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  PropInfoType& p = Info(g);
  const GadgetPosType at = MsgGadgetPos(*msg);
  const bool vert = Vertical(p);
  if (!InKnop) {
    // The light follows the pointer in and out of the page area, showing whether a release now
    // would page.
    if (!(p.Flags & PROP_KNOPONLY)) FillPage(InPage(msg->X, msg->Y) ? p.BodySelCol : p.BodyCol);
  } else if (vert ? msg->Y != SlideLastY : msg->X != SlideLastX) {
    const int room = std::max(0, TrackLength(g, p) - p.KnopSize);
    // The grab distance keeps the same point of the knob under the pointer: with the track at 100
    // and a grab of 4, a pointer at 150 gives offset 46.
    const int c = std::clamp(vert ? msg->Y - at.y - GrabY : msg->X - at.x - GrabX, 0, room);
    p.Pot = PotOfOffset(g, p, c);
    // The offset is drawn as it is, not worked out again from the Pot, so rounding cannot pull the
    // knob off the pointer.
    DrawKnob(p.KnopSelCol, c, at.x, at.y, &g);
    QueueAction(g, nullptr);
  }
  SlideLastX = msg->X;
  SlideLastY = msg->Y;
}

void SliderRelease(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  PropInfoType& p = Info(g);
  const GadgetPosType at = MsgGadgetPos(*msg);
  // Cleared before the drawing below, or a picture knob would be drawn with its SelectRender
  // again.
  g.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  if (InKnop) {
    // The knob is let go before its job runs: the job reads PROP_KNOPHIT to
    // know that the drag has ended.
    InKnop = false;
    p.Flags &= static_cast<std::uint16_t>(~PROP_KNOPHIT);
    if (Picture(p)) {
      DrawKnobAt(at.x, at.y, g, p, p.KnopPos, p.KnopCol);
    } else {
      FillKnobInside(at.x, at.y, g, p, p.KnopCol);
    }
    QueueAction(g, nullptr);
    return;
  }
  if (p.Flags & PROP_KNOPONLY) return;
  // Unlit before the test below, so that a release outside, which cancels the step, leaves no lit
  // track behind.
  FillPage(p.BodyCol);
  if (!InPage(msg->X, msg->Y)) return;
  if (PageTowardsEnd) {
    // A drawn knob's Body takes up the rest of the range: with Body 16383 the Pot ends at 49152,
    // so 45000 plus a Step of 16383 stops there. The sum is made in 32 bits, so passing 65535 does
    // not wrap to a small Pot.
    const std::uint32_t limit = Picture(p) ? kFull : kFull - p.Body;
    p.Pot = static_cast<std::uint16_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(p.Pot) + p.Step, limit));
  } else {
    p.Pot = p.Step >= p.Pot ? 0 : static_cast<std::uint16_t>(p.Pot - p.Step);
  }
  const std::uint32_t span = static_cast<std::uint32_t>(Span(g, p)) + (Picture(p) ? 0 : 1);
  DrawKnob(p.KnopCol, static_cast<int>(span * p.Pot / kFull), at.x, at.y, &g);
  QueueAction(g, nullptr);
}

}  // namespace gui
