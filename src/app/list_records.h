// The info records of the pop-up chooser and the instrument and drum grids,
// field for field as the list and choice kinds read them. The desktop
// declares its channel choosers and its two requesters' grids with them;
// these declarations give way to the kinds' own once those join the toolkit.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "shell/select_list.h"

namespace gui {

// Pop-up chooser (GADGET_MULTI).
constexpr std::uint16_t MUL_PRESSED = 1;
constexpr std::uint16_t MUL_SIDEPLACE = 2;
constexpr std::uint16_t MUL_HORI = 4;
constexpr std::uint16_t MUL_LEFT = 8;
constexpr std::uint16_t MUL_GFXLEFT = 16;
constexpr std::uint16_t MUL_CENTER = 32;
constexpr std::uint16_t kNoNewSelect = 999;

using LineProcType = void (*)(int x, int y, GadgetType* gadget, shell::Select_List* entry);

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

// Instrument and drum grids (GADGET_INSTR, GADGET_DRUM).
constexpr std::uint8_t kNoGridEntry = 255;

struct InstrInfoType {
  std::uint8_t SelPos = kNoGridEntry;
  std::uint8_t NewPos = kNoGridEntry;
};

}  // namespace gui
