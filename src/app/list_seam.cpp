#include "app/list_seam.h"

#include "gui/gadget_draw.h"

namespace app {

void SetListContents(GadgetType& list, shell::Select_List* first, std::uint16_t entries) {
  auto* record = static_cast<ListRecord*>(list.GadgetInfo);
  if (!record) return;
  record->List = first;
  record->Entries = entries;
  record->Pos = 0;
  shell::Select_List* e = first;
  for (std::uint16_t i = 0; e && i < entries; ++i, e = e->Next) e->Activ = false;
}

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
