// The info records of the configuration requester's driver list and its two
// choosers, field for field as the select-list and pop-up kinds read them,
// and the three scrolling routines its arrows and slider call.
//
// The list and chooser kinds are joining the toolkit on their own; until
// they do, these records stand in under the kinds' names and the toolkit
// draws nothing for them, and the scrolling routines leave the list where it
// is. Once the kinds are in, the records become theirs and the routines call
// theirs.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "shell/select_list.h"

namespace app {

using LineProcType = void (*)(int x, int y, GadgetType* gadget, shell::Select_List* entry);

constexpr std::uint16_t kNoSelLine = 9999;
constexpr std::uint16_t kNoNewSelect = 999;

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
  std::uint16_t SelLine = kNoSelLine;
  shell::Select_List* SelAdr = nullptr;
  LineProcType LineProc = nullptr;
};

struct MultiInfoType {
  std::uint16_t Flags = 0;
  std::uint16_t SlotWide = 0;
  std::uint16_t Entries = 0;
  std::uint16_t Selected = 0;
  std::uint16_t NewSelect = kNoNewSelect;
  std::uint8_t BackCol = 0;
  std::uint8_t SelCol = 0;
  std::uint8_t PreSelCol = 0;
  shell::Select_List* List = nullptr;
  std::uint16_t SizeUpW = 0;
  std::uint16_t SizeLwW = 0;
  std::uint16_t SizeUpH = 0;
  std::uint16_t SizeLwH = 0;
  std::uint8_t GFXWide = 0;
  std::uint8_t GFXHeigh = 0;
  LineProcType LineProc = nullptr;
};

// The line procedures: a list entry's name, a chooser entry's name.
constexpr LineProcType kListLine = nullptr;
constexpr LineProcType kChooserLine = nullptr;

// Scrolling a list by one line and following its slider (the list's
// PropControl), wherever the list is open.
void SelListUp(GadgetType* list);
void SelListDown(GadgetType* list);
void MoveSelList(GadgetType* list);

}  // namespace app
