#include "app/config_lists.h"

namespace app {

// Scrolling belongs to the select-list kind; without it the list stays put.
void SelListUp(GadgetType* /*list*/) {}
void SelListDown(GadgetType* /*list*/) {}
void MoveSelList(GadgetType* /*list*/) {}

}  // namespace app
