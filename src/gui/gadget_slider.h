// Sliders (GADGET_PROP): a track with a knob, drawn or a picture, horizontal
// or vertical (PROP_VERT). Pot 0..65535 is the knob's position; clicks beside
// the knob page by Step when the button is released on the same side.
//
// All position arithmetic is 32-bit unsigned, so a full-scale Pot times a
// track length never overflows.
#pragma once

#include <cstdint>

#include "gui/gadget.h"

namespace gui {

void PrintPropGadget(int ox, int oy, GadgetType* gadget, WindowType* window);

// Moves the knob from KnopPos to newPos (pixels); (x, y) is the gadget's
// screen position. Only the part of the old knob that the new one leaves
// is filled with the track colour; a drawn knob takes colour `col`.
void DrawKnob(std::uint8_t col, int newPos, int x, int y, GadgetType* gadget);
// Moves the knob to where its Pot says, without redrawing the track.
void FastModifyProp(int x, int y, GadgetType* gadget);

// The knob offset in pixels that a Pot gives, as drawing computes it.
int KnobOffset(const GadgetType& gadget, std::uint16_t pot);

void SliderPress(MsgPtrType msg);
void SliderHold(MsgPtrType msg);
void SliderRelease(MsgPtrType msg);

}  // namespace gui
