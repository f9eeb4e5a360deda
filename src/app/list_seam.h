// What the file and song configuration requesters ask of the toolkit's
// select lists and pop-up chooser: show a chain of entries from its start
// with nothing selected, tell the selected entry, redraw, and the chosen
// entry of a chooser. The selection lives in the entries' Activ marks.
//
// The toolkit's select list and chooser kinds are not in this tree yet: the
// record below holds what the requesters set, and the lists draw nothing
// until those kinds join and take its place.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/gadget.h"
#include "shell/select_list.h"

namespace gui {
struct WindowType;
}

namespace app {

// The list record a requester's select list points at (its GadgetInfo).
struct ListRecord {
  shell::Select_List* List = nullptr;  // the entry on the first visible line
  std::uint16_t Entries = 0;
  std::uint16_t Pos = 0;
  std::uint16_t PageSize = 7;
  GadgetType* PropControl = nullptr;
};

// The chain from `first` with `entries` entries, first line at the top and
// no entry marked.
void SetListContents(GadgetType& list, shell::Select_List* first, std::uint16_t entries);
// The marked entry among the list's entries, or null.
shell::Select_List* SelectedListEntry(const GadgetType& list, shell::Select_List* first);
// Draws the list and its slider again in the window.
void RedrawListGadget(GadgetType& list, gui::WindowType* window);

}  // namespace app

namespace app {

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
