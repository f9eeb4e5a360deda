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

const std::array<GadgetKindType, kGadgetKinds> kKinds{{
    /* BoolGadget */ {&PrintBoolGadget, &ButtonPress, &ButtonHold, &ButtonRelease},
    /* StringGadget */ {&PrintStringGadget, &StringGadgetPress, nullptr, nullptr},
    /* PropGadget */ {&PrintPropGadget, &SliderPress, &SliderHold, &SliderRelease},
    /* SelectGadget */ {&PrintSelGadget, &SelectGadgetPress, &SelectGadgetHold, &SelectGadgetSlip},
    /* MultiGadget */ {&PrintMultiGadget, &MultiGadgetPress, &MultiGadgetHold, &MultiGadgetSlip},
    /* VolumeGadget */ {&PrintVolGadget, &FaderPress, &FaderHold, nullptr},
    /* ScrewGadget */ {&PrintScrewGadget, &ScrewPress, &ScrewHold, &ScrewRelease},
    /* InstrGadget */ {&PrintInstrGadget, &InstrGadgetPress, &InstrGadgetHold, &InstrGadgetSlip},
    /* DrumGadget */ {&PrintDrumGadget, &DrumGadgetPress, &DrumGadgetHold, &DrumGadgetSlip},
    /* CheckArea */ {nullptr, &CheckPressed, &CheckHold, &CheckSlip},
}};
const GadgetKindType kNoKind{};

}  // namespace

const GadgetKindType& GadgetKind(std::uint8_t id) { return id < kKinds.size() ? kKinds[id] : kNoKind; }

}  // namespace gui
