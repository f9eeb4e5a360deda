/*
 * Maps a gadget's kind number to the functions that draw it and handle its mouse messages.
 * GadgetKind looks the number up in a constant table; the Check functions fit check areas into
 * that table by passing a message on to a callback stored with the gadget.
 */
#include "gui/gadget_kinds.h"

#include <array>

#include "gui/choice_grid.h"
#include "gui/gadget_button.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_fader.h"
#include "gui/gadget_screw.h"
#include "gui/gadget_slider.h"
#include "gui/popup_chooser.h"
#include "gui/select_list_gadget.h"
#include "gui/text_edit.h"

namespace gui {
namespace {

// A check area without info, or with this callback left null, ignores the message; the two
// adapters below work the same way.
void CheckPressed(MsgPtrType msg) {
  const auto* info = static_cast<const CheckAreaInfoType*>(msg->ActualGad->GadgetInfo);
  if (info && info->CheckPressed) info->CheckPressed(msg);
}
void CheckHold(MsgPtrType msg) {
  const auto* info = static_cast<const CheckAreaInfoType*>(msg->ActualGad->GadgetInfo);
  if (info && info->CheckHold) info->CheckHold(msg);
}
void CheckSlip(MsgPtrType msg) {
  const auto* info = static_cast<const CheckAreaInfoType*>(msg->ActualGad->GadgetInfo);
  if (info && info->CheckSlip) info->CheckSlip(msg);
}

// A row's position is its kind number, so the order must match the kind constants.
const std::array<GadgetKindType, kGadgetKinds> kKinds{{
    /* GADGET_BOOL */ {&PrintBoolGadget, &ButtonPress, &ButtonHold, &ButtonRelease},
    /* GADGET_STRING */ {&PrintStringGadget, &StringGadgetPress, nullptr, nullptr},
    /* GADGET_PROP */ {&PrintPropGadget, &SliderPress, &SliderHold, &SliderRelease},
    /* GADGET_SELECT */ {&PrintSelGadget, &SelectGadgetPress, &SelectGadgetHold, &SelectGadgetSlip},
    /* GADGET_MULTI */ {&PrintMultiGadget, &MultiGadgetPress, &MultiGadgetHold, &MultiGadgetSlip},
    /* GADGET_VOLUME */ {&PrintVolGadget, &FaderPress, &FaderHold, nullptr},
    /* GADGET_SCREW */ {&PrintScrewGadget, &ScrewPress, &ScrewHold, &ScrewRelease},
    /* GADGET_INSTR */ {&PrintInstrGadget, &InstrGadgetPress, &InstrGadgetHold, &InstrGadgetSlip},
    /* GADGET_DRUM */ {&PrintDrumGadget, &DrumGadgetPress, &DrumGadgetHold, &DrumGadgetSlip},
    /* CheckArea */ {nullptr, &CheckPressed, &CheckHold, &CheckSlip},
}};
const GadgetKindType kNoKind{};

}  // namespace

// An unknown number gets a kind with null entries, so callers test the function pointers and need
// no range check.
const GadgetKindType& GadgetKind(std::uint8_t id) { return id < kKinds.size() ? kKinds[id] : kNoKind; }

}  // namespace gui
