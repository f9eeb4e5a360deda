// The info records of the configuration requester's driver list and its two
// choosers, the line procedures that draw their entries, and the scrolling
// routines its arrows and slider call: the select-list and pop-up kinds' own.
#pragma once

#include "gui/list_lines.h"
#include "gui/popup_chooser.h"
#include "gui/select_list_gadget.h"

namespace app {

using gui::kNoNewSelect;
using gui::kNoSelLine;
using gui::LineProcType;
using gui::MoveSelList;
using gui::MultiInfoType;
using gui::SelInfoType;
using gui::SelListDown;
using gui::SelListUp;

// A list entry's name; a chooser entry's name.
constexpr LineProcType kListLine = &gui::PrintLine;
constexpr LineProcType kChooserLine = &gui::PrintSimpleLine;

}  // namespace app
