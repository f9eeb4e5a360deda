// The instrument and drum-set requesters that a channel's instrument button
// or name opens: a grid of the 128 programs, or the list of the six drum
// sets for a rhythm channel. A click tries the entry on the channel at
// once; OK or a double click closes the requester and shows the name.
#pragma once

#include <array>
#include <cstdint>

#include "gui/choice_grid.h"
#include "gui/msg_queue.h"

namespace app {

// The channel (0..15) whose requester is open.
extern std::uint8_t ChooseChannel;
extern gui::InstrInfoType InstrGadInfo, DrumGadInfo;
extern GadgetType InstOKGad, InstrGad, DrumOKGad, DrumGad;

void OpenInstReq(int c);
// instr1sel .. instr16sel.
extern const std::array<gui::SysType, 16> InstrSel;
// The release of a press on an instrument name: inside the name, the
// area's action is queued as a button's would be.
void InstrumentAreaSlip(gui::MsgPtrType msg);

void ChangeInstr();
void ChangeInstrDouble();
void ChangeDrum();
void ChangeDrumDouble();

void ResetInstrumentRequesterState();

}  // namespace app
