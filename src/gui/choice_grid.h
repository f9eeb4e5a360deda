// The two fixed grids of the instrument and drum set requesters. The
// instrument grid (GADGET_INSTR) shows programs 0..127 in two blocks of 8
// columns of 72 pixels by 8 rows of 12 pixels, the lower block 97 pixels
// below the upper; the drum grid (GADGET_DRUM) is one column of the six drum
// sets. The requester draws the names and frames; the grid draws the chosen
// entry and lights the one under the pointer: colour 7 under the pointer,
// 10 chosen, 15 normal.
//
// A click chooses and queues the grid's action; with GAD_DOUBLE a double
// click on the chosen entry also queues the requester's double-click
// procedure (ChangeInstrDouble, ChangeDrumDouble; list_hooks.h) with data 2.
#pragma once

#include <cstdint>

#include "gui/gadget.h"

namespace gui {

constexpr std::uint8_t kNoGridEntry = 255;

struct InstrInfoType {
  std::uint8_t SelPos = kNoGridEntry;  // the chosen entry
  std::uint8_t NewPos = kNoGridEntry;  // the entry under the pointer during a press
};

constexpr int kGridCellWide = 72;
constexpr int kGridCellHigh = 12;
constexpr int kGridLowerBlock = 97;  // the lower block's offset
constexpr int kInstrBlockEntries = 64;
constexpr int kDrumGridEntries = 6;

void PrintInstrGadget(int ox, int oy, GadgetType* gadget, WindowType* window);
void InstrGadgetPress(MsgPtrType msg);
void InstrGadgetHold(MsgPtrType msg);
void InstrGadgetSlip(MsgPtrType msg);

void PrintDrumGadget(int ox, int oy, GadgetType* gadget, WindowType* window);
void DrumGadgetPress(MsgPtrType msg);
void DrumGadgetHold(MsgPtrType msg);
void DrumGadgetSlip(MsgPtrType msg);

}  // namespace gui
