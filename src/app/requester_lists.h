// What the file and song configuration requesters ask of the toolkit's
// select lists: show a chain of entries from its start with nothing
// selected, tell the selected entry, redraw, and the arrows and slider that
// scroll a list. The selection lives in the entries' Activ marks.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/gadget.h"
#include "gui/list_lines.h"
#include "gui/select_list_gadget.h"
#include "shell/select_list.h"

namespace gui {
struct WindowType;
}

namespace app {

// The list record a requester's select list points at (its GadgetInfo).
using ListRecord = gui::SelInfoType;
// Seven lines of 13 pixels, each drawn by `line`.
ListRecord MakeListRecord(gui::LineProcType line);

// The chain from `first` with `entries` entries, first line at the top and
// no entry marked.
void SetListContents(GadgetType& list, shell::Select_List* first, std::uint16_t entries);
// The marked entry among the list's entries, or null.
shell::Select_List* SelectedListEntry(const GadgetType& list, shell::Select_List* first);
// Draws the list and its slider again in the window.
void RedrawListGadget(GadgetType& list, gui::WindowType* window);

// A list's scroll controls: the up and down arrows (16 x 15 faces of the
// Arrows bitmap, repeating) and the vertical slider between them.
struct ListControls {
  gui::PropInfoType slider_info{};
  GadgetType up{};
  GadgetType down{};
  GadgetType slider{};
};
// Fills the controls for a list whose arrows stand at x, up_y and down_y
// and whose slider (19 wide) runs from slider_y for slider_high; chains
// up -> down -> slider -> next.
void MakeListControls(ListControls& c, GadgetType& list, int x, int up_y, int down_y, int slider_y, int slider_high,
                      GadgetProcType up, GadgetProcType down, GadgetProcType move, GadgetType* next);

// One line up or down, and following the slider: the routines behind the
// arrows and sliders of the requesters' lists, in the front requester.
void ListUp(GadgetType& list);
void ListDown(GadgetType& list);
void MoveList(GadgetType& list);

}  // namespace app
