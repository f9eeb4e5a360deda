// The scrolling select list (GADGET_SELECT): PageSize lines of FontHeigh
// pixels showing Entries entries of a Select_List chain from index Pos on.
// A press lights the line under the pointer in the pressed colour, a drag
// moves the light, a release strictly inside selects the entry (its Activ
// mark), copies its name into the attached text field and, without
// GAD_DOUBLE, queues the list's action. With GAD_DOUBLE a click only selects
// and a double click on the selected entry acts.
//
// The selection lives in the entries' Activ marks; drawing a list takes the
// first marked entry as its selection again, so a redraw never leaves a
// stale or missing selection behind.
#pragma once

#include <cstdint>

#include "gui/gadget.h"
#include "gui/list_lines.h"
#include "shell/select_list.h"

namespace gui {

constexpr std::uint16_t kNoSelLine = 9999;
// The colour of the line under the pointer while the button is held.
constexpr std::uint8_t kPressedLineCol = 11;

struct SelInfoType {
  std::uint16_t Flags = 0;
  std::uint16_t Entries = 0;
  std::uint16_t Pos = 0;  // index of the first visible entry
  std::uint16_t PageSize = 0;
  std::uint8_t FontHeigh = 0;
  std::uint8_t BackCol = 0;
  std::uint8_t SelCol = 0;
  std::uint8_t UnSelCol = 0;
  shell::Select_List* List = nullptr;  // the entry on the first visible line
  GadgetType* PropControl = nullptr;
  GadgetType* StrControl = nullptr;
  std::uint16_t PrevSelLine = kNoSelLine;  // absolute index of the selection
  shell::Select_List* PrevSelAdr = nullptr;
  std::uint16_t SelLine = kNoSelLine;  // visible line under a press
  shell::Select_List* SelAdr = nullptr;
  LineProcType LineProc = nullptr;
};

void PrintSelGadget(int ox, int oy, GadgetType* gadget, WindowType* window);
// The visible lines at the gadget's screen position (x, y).
void PrintList(int x, int y, GadgetType* gadget);

void SelectGadgetPress(MsgPtrType msg);
void SelectGadgetHold(MsgPtrType msg);
void SelectGadgetSlip(MsgPtrType msg);

// Scrolling a list by one line and following its slider (its PropControl):
// the routines the requesters' arrow buttons and sliders bind to their
// lists (FileListUp, FileListDown, MoveFileList and their like). The list
// may be on the desktop or in any open window.
void SelListUp(GadgetType* list);
void SelListDown(GadgetType* list);
// Scrolls the list to the line its slider's Pot points at.
void MoveSelList(GadgetType* list);

}  // namespace gui
