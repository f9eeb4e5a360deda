/*
 * Keeps a select list's record in step with its chain of entries and moves the visible part. Arrow
 * and slider routines work out a line number and hand it to ShowFrom, which clamps it, walks the
 * chain and redraws in the front requester. The gadget's GadgetInfo must point to a ListRecord;
 * the functions that read it do nothing, or return null, when it is null.
 */
#include "app/list_seam.h"

#include <algorithm>

#include "app/requester_parts.h"
#include "gui/desktop.h"
#include "gui/gadget_draw.h"
#include "gui/gfx.h"
#include "gui/requester.h"
#include "gui/window.h"

namespace app {

// Clearing the marks stops at the count or at the chain's end, whichever comes first, so an empty
// chain is fine.
void SetListContents(GadgetType& list, shell::Select_List* first, std::uint16_t entries) {
  auto* record = static_cast<ListRecord*>(list.GadgetInfo);
  if (!record) return;
  record->List = first;
  record->Entries = entries;
  record->Pos = 0;
  shell::Select_List* e = first;
  for (std::uint16_t i = 0; e && i < entries; ++i, e = e->Next) e->Activ = false;
}

// Searches from `first` and not from the record's List, which moves with scrolling and would miss
// entries above the visible part.
shell::Select_List* SelectedListEntry(const GadgetType& list, shell::Select_List* first) {
  const auto* record = static_cast<const ListRecord*>(list.GadgetInfo);
  if (!record) return nullptr;
  shell::Select_List* e = first;
  for (std::uint16_t i = 0; e && i < record->Entries; ++i, e = e->Next)
    if (e->Activ) return e;
  return nullptr;
}

void RedrawListGadget(GadgetType& list, gui::WindowType* window) {
  const gui::GadgetPosType o = gui::GadgetOrigin(window);
  gui::PrintGadget(o.x, o.y, &list, window);
}

}  // namespace app

namespace app {
namespace {

constexpr RenderType Arrow(int column, int row) {
  return RenderType{gui::GFX_Arrows, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 6};
}

// Null while no requester is open; ShowFrom then moves the position without drawing.
gui::WindowType* FrontWindow() { return gui::DeskTop.FirstRequester ? gui::DeskTop.FirstRequester->Window : nullptr; }

// Moves the first visible line to `pos` (clamped) and redraws the list.
void ShowFrom(GadgetType& list, int pos) {
  auto* record = static_cast<ListRecord*>(list.GadgetInfo);
  if (!record) return;
  const int last = std::max(0, record->Entries - record->PageSize);
  pos = std::clamp(pos, 0, last);
  while (record->Pos < pos && record->List && record->List->Next) {
    record->List = record->List->Next;
    ++record->Pos;
  }
  while (record->Pos > pos && record->List && record->List->Prev) {
    record->List = record->List->Prev;
    --record->Pos;
  }
  if (gui::WindowType* w = FrontWindow()) RedrawListGadget(list, w);
}

}  // namespace

// The gadgets point to one another and to slider_info inside `c`, so `c` must stay where it is
// while they are in use. The list's GadgetInfo has to be set beforehand, or its record does not
// learn of the slider.
void MakeListControls(ListControls& c, GadgetType& list, int x, int up_y, int down_y, int slider_y, int slider_high,
                      GadgetProcType up, GadgetProcType down, GadgetProcType move, GadgetType* next) {
  const auto s = [](int v) { return static_cast<std::int16_t>(v); };
  c.slider_info.Flags = gui::PROP_VERT | gui::PROP_AUTOKNOP;
  c.slider_info.Body = 65535;
  c.slider_info.Step = 65535;
  c.slider_info.BodyCol = 8;
  c.slider_info.BodySelCol = 8;
  c.slider_info.KnopCol = 4;
  c.slider_info.KnopSelCol = 7;
  c.up = GadgetType{&c.down, s(x),     s(up_y), 16, 15, GADGET_BOOL, GAD_REPEAT, Arrow(0, 0), Arrow(2, 0),
                    nullptr, 0,        nullptr, kNoHelp, up};
  c.down = GadgetType{&c.slider, s(x),    s(down_y), 16, 15, GADGET_BOOL, GAD_REPEAT, Arrow(0, 15), Arrow(2, 15),
                      nullptr,   0,       nullptr,   kNoHelp, down};
  c.slider = GadgetType{next,    s(x + 1), s(slider_y), 19, s(slider_high), GADGET_PROP, 0, {}, {}, nullptr, 0,
                        &c.slider_info, kNoHelp, move};
  if (auto* record = static_cast<ListRecord*>(list.GadgetInfo)) record->PropControl = &c.slider;
}

// At the top this asks for line -1, which ShowFrom clamps to 0.
void ListUp(GadgetType& list) {
  if (const auto* record = static_cast<const ListRecord*>(list.GadgetInfo)) ShowFrom(list, record->Pos - 1);
}

void ListDown(GadgetType& list) {
  if (const auto* record = static_cast<const ListRecord*>(list.GadgetInfo)) ShowFrom(list, record->Pos + 1);
}

void MoveList(GadgetType& list) {
  const auto* record = static_cast<const ListRecord*>(list.GadgetInfo);
  if (!record || !record->PropControl) return;
  const auto* slider = static_cast<const gui::PropInfoType*>(record->PropControl->GadgetInfo);
  ShowFrom(list, static_cast<int>((slider->Pot + 1L) * record->Entries / 65535));
}

}  // namespace app
