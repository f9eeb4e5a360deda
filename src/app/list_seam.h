// What the file and song configuration requesters ask of the toolkit's
// select lists and pop-up chooser: show a chain of entries from its start
// with nothing selected, tell the selected entry, redraw, and the chosen
// entry of a chooser. The selection lives in the entries' Activ marks.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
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
};

// The chain from `first` with `entries` entries, first line at the top and
// no entry marked.
void SetListContents(GadgetType& list, shell::Select_List* first, std::uint16_t entries);
// The marked entry among the list's entries, or null.
shell::Select_List* SelectedListEntry(const GadgetType& list, shell::Select_List* first);
// Draws the list and its slider again in the window.
void RedrawListGadget(GadgetType& list, gui::WindowType* window);

}  // namespace app
