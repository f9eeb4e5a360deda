/*
 * Sets up scrolling selection lists and the arrows and slider that drive them. The state shared by
 * these functions is the ListRecord behind the list gadget's GadgetInfo, so that pointer must be
 * set before contents or controls are attached; without it those steps are silently skipped. The
 * selection itself lives in the entries' Activ flags, not in the record.
 */
#include "app/requester_lists.h"

#include <algorithm>

#include "app/requester_parts.h"
#include "gui/desktop.h"
#include "gui/gadget_draw.h"
#include "gui/gfx.h"
#include "gui/requester.h"
#include "gui/window.h"

namespace app {

// The list pointer and entry count stay zero until SetListContents fills them.
ListRecord MakeListRecord(gui::LineProcType line) {
  ListRecord r{};
  r.PageSize = 7;
  r.FontHeigh = 13;
  r.BackCol = 15;
  r.SelCol = 3;
  r.UnSelCol = 15;
  r.LineProc = line;
  return r;
}

// Changes data only; RedrawListGadget has to be called to show the new contents.
void SetListContents(GadgetType& list, shell::Select_List* first, std::uint16_t entries) {
  auto* record = static_cast<ListRecord*>(list.GadgetInfo);
  if (!record) return;
  record->List = first;
  record->Entries = entries;
  record->Pos = 0;
  // The old selection may point into the replaced list, so it is forgotten.
  record->PrevSelAdr = nullptr;
  record->PrevSelLine = gui::kNoSelLine;
  // Flags left from earlier use would show up as a selection. The walk ends at the count or the
  // chain's end, whichever comes first.
  shell::Select_List* e = first;
  for (std::uint16_t i = 0; e && i < entries; ++i, e = e->Next) e->Activ = false;
}

// Searches from the given head, not the record's List, so pass the head that was set. Returns the
// first active entry, or null if none is.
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

}  // namespace

// Chains up, down, slider, then next; linking c.up into the window's chain is left to the caller.
// The gadgets point at each other inside c, so c must not be moved or copied while in use.
void MakeListControls(ListControls& c, GadgetType& list, int x, int up_y, int down_y, int slider_y, int slider_high,
                      GadgetProcType up, GadgetProcType down, GadgetProcType move, GadgetType* next) {
  // Brace initialisation rejects narrowing from int, hence the explicit cast; coordinates must fit
  // 16 bits.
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
  // Gives the list's record its slider.
  if (auto* record = static_cast<ListRecord*>(list.GadgetInfo)) record->PropControl = &c.slider;
}

// The procs passed to MakeListControls must call these with their own list.
void ListUp(GadgetType& list) { gui::SelListUp(&list); }
void ListDown(GadgetType& list) { gui::SelListDown(&list); }
void MoveList(GadgetType& list) { gui::MoveSelList(&list); }

}  // namespace app
