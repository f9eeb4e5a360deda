#include "gui/select_list_gadget.h"

#include <algorithm>
#include <string>

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/gadget_slider.h"
#include "gui/layers.h"
#include "gui/text_edit.h"
#include "gui/window.h"

namespace gui {
namespace {

using shell::Select_List;

constexpr std::uint32_t kFullPot = 65535;

SelInfoType* Info(GadgetType& g) { return g.GadgetInfo ? static_cast<SelInfoType*>(g.GadgetInfo) : nullptr; }

// The entry `n` steps along the chain from `from`; null past its end.
Select_List* Walk(Select_List* from, int n) {
  for (; from && n > 0; --n) from = from->Next;
  for (; from && n < 0; ++n) from = from->Prev;
  return from;
}

// Lines that show an entry: at most PageSize, none past the last entry.
int ShownLines(const SelInfoType& s) { return std::max(0, std::min<int>(s.PageSize, s.Entries - s.Pos)); }

std::uint8_t NormalCol(const SelInfoType& s, const Select_List& entry) { return entry.Activ ? s.SelCol : s.UnSelCol; }

void DrawLine(int x, int y, GadgetType& g, const SelInfoType& s, int line, Select_List* entry, std::uint8_t col) {
  const int ly = y + line * s.FontHeigh;
  DrawFillBox(x, ly, g.Wide, s.FontHeigh, col);
  if (s.LineProc) s.LineProc(x, ly, &g, entry);
}

// The first entry marked Activ becomes the selection memory. Walking back
// from the first visible entry finds the start of the chain, so a marked
// entry scrolled above the view is found too.
void RebuildSelection(SelInfoType& s) {
  s.PrevSelAdr = nullptr;
  s.PrevSelLine = kNoSelLine;
  int index = s.Pos;
  Select_List* entry = s.List;
  while (entry && index > 0 && entry->Prev) {
    entry = entry->Prev;
    --index;
  }
  for (; entry && index < s.Entries; entry = entry->Next, ++index) {
    if (entry->Activ) {
      s.PrevSelAdr = entry;
      s.PrevSelLine = static_cast<std::uint16_t>(index);
      return;
    }
  }
}

// The visible line under the pointer, or -1 when the pointer is outside
// the gadget or on a line without an entry.
int LineUnder(const Msgtype& msg, const SelInfoType& s) {
  if (!PointerInside(msg) || s.FontHeigh == 0) return -1;
  const int line = (msg.Y - MsgGadgetPos(msg).y) / s.FontHeigh;
  return line < ShownLines(s) ? line : -1;
}

bool StrictlyInside(const Msgtype& msg) {
  const GadgetPosType at = MsgGadgetPos(msg);
  const GadgetType& g = *msg.ActualGad;
  return msg.X > at.x && msg.X < at.x + g.Wide && msg.Y > at.y && msg.Y < at.y + g.Heigh;
}

void Highlight(const Msgtype& msg, SelInfoType& s, int line) {
  const GadgetPosType at = MsgGadgetPos(msg);
  s.SelLine = static_cast<std::uint16_t>(line);
  s.SelAdr = Walk(s.List, line);
  DrawLine(at.x, at.y, *msg.ActualGad, s, line, s.SelAdr, kPressedLineCol);
}

// The lit line back in its normal colour; nothing stays lit.
void Unlight(const Msgtype& msg, SelInfoType& s) {
  if (s.SelLine != kNoSelLine && s.SelAdr) {
    const GadgetPosType at = MsgGadgetPos(msg);
    DrawLine(at.x, at.y, *msg.ActualGad, s, s.SelLine, s.SelAdr, NormalCol(s, *s.SelAdr));
  }
  s.SelLine = kNoSelLine;
}

// The name goes into the field as far as the field takes it, one place
// kept for the terminating zero.
void CopyToField(const Msgtype& msg, GadgetType* field, const Select_List& entry) {
  auto* str = field && field->GadgetIDType == GADGET_STRING ? static_cast<StringInfoType*>(field->GadgetInfo) : nullptr;
  if (!str) return;
  const std::string name = entry.LongNameText();
  const std::size_t room = static_cast<std::size_t>(std::max(0, EffectiveMaxChars(*str) - 1));
  const std::size_t n = std::min(name.size(), room);
  std::copy_n(name.begin(), n, str->Buffer.begin());
  str->Buffer[n] = 0;
  str->StringLen = static_cast<std::uint8_t>(n + 1);
  const GadgetPosType origin = GadgetOrigin(msg.ActualWin);
  PrintGadget(origin.x, origin.y, field, msg.ActualWin);
}

PropInfoType* Slider(const SelInfoType& s) {
  GadgetType* p = s.PropControl;
  return p && p->GadgetIDType == GADGET_PROP ? static_cast<PropInfoType*>(p->GadgetInfo) : nullptr;
}

// The line step of the knob: the free track shared out over the lines the
// list can scroll.
std::uint16_t PotStep(const SelInfoType& s, const PropInfoType& p) {
  if (s.Entries <= s.PageSize) return 0;
  return static_cast<std::uint16_t>((kFullPot - p.Body) / static_cast<std::uint32_t>(s.Entries - s.PageSize));
}

// The open window whose chain holds the gadget; null for the desktop.
WindowType* WindowOf(const GadgetType* gadget) {
  for (WindowType* w = DeskTop.FirstWindow; w; w = w->Next)
    for (const GadgetType* g = w->FirstGadget; g; g = g->NextGadget)
      if (g == gadget) return w;
  return nullptr;
}

GadgetPosType ScreenPos(const GadgetType& gadget, const WindowType* window) {
  const GadgetPosType origin = GadgetOrigin(window);
  return GadgetPos(origin.x, origin.y, gadget);
}

void RedrawKnob(const SelInfoType& s, const WindowType* window) {
  const GadgetPosType at = ScreenPos(*s.PropControl, window);
  FastModifyProp(at.x, at.y, s.PropControl);
}

}  // namespace

void PrintList(int x, int y, GadgetType* gadget) {
  SelInfoType* s = Info(*gadget);
  if (!s) return;
  Select_List* entry = s->List;
  for (int line = 0; entry && line < ShownLines(*s); ++line, entry = entry->Next) {
    DrawLine(x, y, *gadget, *s, line, entry, NormalCol(*s, *entry));
  }
}

void PrintSelGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  SelInfoType* s = Info(*gadget);
  if (!s) return;
  s->SelAdr = nullptr;
  s->SelLine = kNoSelLine;
  RebuildSelection(*s);
  if (PropInfoType* p = Slider(*s)) {
    const std::uint32_t body = s->PageSize < s->Entries ? s->PageSize * kFullPot / s->Entries : kFullPot;
    p->Body = p->Step = static_cast<std::uint16_t>(body);
    p->Pot = 0;
  }
  const GadgetPosType at = GadgetPos(ox, oy, *gadget);
  DrawFillBox(at.x, at.y, gadget->Wide, gadget->Heigh, s->BackCol);
  DrawRectangle(at.x - 1, at.y - 1, gadget->Wide + 2, gadget->Heigh + 2, 0);
  PrintList(at.x, at.y, gadget);
}

void SelectGadgetPress(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  SelInfoType* s = Info(g);
  if (!s) return;
  const int line = LineUnder(*msg, *s);
  if (line < 0) {
    s->SelLine = kNoSelLine;
    return;
  }
  Highlight(*msg, *s, line);
  if (msg->LButton != 2 || !(g.Flags & GAD_DOUBLE) || !g.UserData) return;
  if (s->SelAdr == s->PrevSelAdr) {
    ForgetPressedGadget();
    SelectGadgetSlip(msg);
    QueueAction(g, &g);
  } else {
    RestartDoubleClick();
  }
}

void SelectGadgetHold(MsgPtrType msg) {
  SelInfoType* s = Info(*msg->ActualGad);
  if (!s) return;
  const int line = LineUnder(*msg, *s);
  if (line == s->SelLine) return;
  Unlight(*msg, *s);
  if (line >= 0) Highlight(*msg, *s, line);
}

void SelectGadgetSlip(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  SelInfoType* s = Info(g);
  if (!s || s->SelLine == kNoSelLine || !s->SelAdr) return;
  if (!StrictlyInside(*msg)) {
    Unlight(*msg, *s);
    return;
  }
  const GadgetPosType at = MsgGadgetPos(*msg);
  if (Select_List* old = s->PrevSelAdr) {
    old->Activ = false;
    if (s->PrevSelLine >= s->Pos && s->PrevSelLine < s->Pos + s->PageSize) {
      DrawLine(at.x, at.y, g, *s, s->PrevSelLine - s->Pos, old, s->UnSelCol);
    }
  }
  Select_List* chosen = s->SelAdr;
  chosen->Activ = true;
  s->PrevSelAdr = chosen;
  s->PrevSelLine = static_cast<std::uint16_t>(s->Pos + s->SelLine);
  DrawLine(at.x, at.y, g, *s, s->SelLine, chosen, s->SelCol);
  CopyToField(*msg, s->StrControl, *chosen);
  if (!(g.Flags & GAD_DOUBLE)) QueueAction(g, &g);
}

void SelListUp(GadgetType* list) {
  SelInfoType* s = list ? Info(*list) : nullptr;
  if (!s || s->Pos == 0 || !s->List || !s->List->Prev) return;
  s->List = s->List->Prev;
  --s->Pos;
  const WindowType* window = WindowOf(list);
  const GadgetPosType at = ScreenPos(*list, window);
  const int fh = s->FontHeigh;
  if (s->PageSize > 1) ScrollDown(at.x, at.y, list->Wide, (s->PageSize - 1) * fh, fh, s->UnSelCol);
  DrawLine(at.x, at.y, *list, *s, 0, s->List, NormalCol(*s, *s->List));
  if (PropInfoType* p = Slider(*s)) {
    const std::uint16_t step = PotStep(*s, *p);
    p->Pot = s->Pos == 0 || p->Pot < step ? 0 : static_cast<std::uint16_t>(p->Pot - step);
    RedrawKnob(*s, window);
  }
}

void SelListDown(GadgetType* list) {
  SelInfoType* s = list ? Info(*list) : nullptr;
  if (!s || s->Pos + s->PageSize >= s->Entries || !s->List || !s->List->Next) return;
  Select_List* bottom = Walk(s->List, s->PageSize);
  if (!bottom) return;
  s->List = s->List->Next;
  ++s->Pos;
  const WindowType* window = WindowOf(list);
  const GadgetPosType at = ScreenPos(*list, window);
  const int fh = s->FontHeigh;
  const int last = s->PageSize - 1;
  if (last > 0) ScrollUp(at.x, at.y + fh, list->Wide, last * fh, fh, s->UnSelCol);
  DrawLine(at.x, at.y, *list, *s, last, bottom, NormalCol(*s, *bottom));
  if (PropInfoType* p = Slider(*s)) {
    std::uint32_t pot = p->Pot + static_cast<std::uint32_t>(PotStep(*s, *p));
    if (s->Pos + s->PageSize >= s->Entries && s->PropControl->Heigh > 0) {
      pot = kFullPot - p->Body + kFullPot / static_cast<std::uint32_t>(s->PropControl->Heigh);
    }
    p->Pot = static_cast<std::uint16_t>(std::min(pot, kFullPot));
    RedrawKnob(*s, window);
  }
}

void MoveSelList(GadgetType* list) {
  SelInfoType* s = list ? Info(*list) : nullptr;
  const PropInfoType* p = s ? Slider(*s) : nullptr;
  if (!p) return;
  // The first line is the knob's share of the track: Pot in arrow steps,
  // so the line the arrows left the knob at stays (a press on the knob
  // does not scroll), and at most the last page, which the knob's end
  // position would pass.
  const int last = std::max(0, s->Entries - s->PageSize);
  const int step = PotStep(*s, *p);
  const int pos = step > 0 ? std::min(p->Pot / step, last) : 0;
  if (pos == s->Pos) return;
  Select_List* first = Walk(s->List, pos - s->Pos);
  if (!first) return;
  s->List = first;
  s->Pos = static_cast<std::uint16_t>(pos);
  const GadgetPosType at = ScreenPos(*list, WindowOf(list));
  PrintList(at.x, at.y, list);
}

}  // namespace gui
