#include "app/config_lists.h"

namespace app {

// Scrolling belongs to the select-list kind; without it the list stays put.
void SelListUp(GadgetType* /*list*/, gui::WindowType* /*window*/) {}
void SelListDown(GadgetType* /*list*/, gui::WindowType* /*window*/) {}
void MoveSelList(GadgetType* /*list*/, gui::WindowType* /*window*/) {}

}  // namespace app
