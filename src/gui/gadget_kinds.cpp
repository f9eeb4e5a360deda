#include "gui/gadget_kinds.h"

#include <array>

#include "gui/gadget_button.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_fader.h"
#include "gui/gadget_screw.h"
#include "gui/gadget_slider.h"
#include "gui/text_edit.h"

namespace gui {
namespace {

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

// The list, chooser and grid kinds have their own unit.
const std::array<GadgetKindType, kGadgetKinds> kKinds{{
    /* BoolGadget */ {&PrintBoolGadget, &ButtonPress, &ButtonHold, &ButtonRelease},
    /* StringGadget */ {&PrintStringGadget, &StringGadgetPress, nullptr, nullptr},
    /* PropGadget */ {&PrintPropGadget, &SliderPress, &SliderHold, &SliderRelease},
    /* SelectGadget */ {},
    /* MultiGadget */ {},
    /* VolumeGadget */ {&PrintVolGadget, &FaderPress, &FaderHold, nullptr},
    /* ScrewGadget */ {&PrintScrewGadget, &ScrewPress, &ScrewHold, &ScrewRelease},
    /* InstrGadget */ {},
    /* DrumGadget */ {},
    /* CheckArea */ {nullptr, &CheckPressed, &CheckHold, &CheckSlip},
}};
const GadgetKindType kNoKind{};

}  // namespace

const GadgetKindType& GadgetKind(std::uint8_t id) { return id < kKinds.size() ? kKinds[id] : kNoKind; }

}  // namespace gui
