// Drawing gadgets: PrintGadget dispatches by kind through the kind table
// (gadget_kinds.h); ModifyGadget is how the program sets a button's state.
//
// Every drawing stays inside the gadget's rectangle and the frame the Part of
// its kind gives it (primitives do not clip). A program that changes a state
// only redraws; it never runs the gadget's action, which only input queues.
#pragma once

#include <cstdint>

#include "gui/gadget.h"

namespace gui {

// Draws one gadget at origin (x, y): the window's UpperLeftX, UpperLeftY,
// or (0, 0) on the desktop. Invisible gadgets and check areas draw nothing.
void PrintGadget(int x, int y, GadgetType* gadget, WindowType* window);

// Sets a button's state and redraws it only if something changed. A
// three-state button compares and takes `status` only; any other button
// compares and takes `select` (its GAD_SELECT).
void ModifyGadget(bool select, std::uint8_t status, GadgetType* gadget, WindowType* window);

// The origin of a window's gadgets; (0, 0) for the desktop (null).
GadgetPosType GadgetOrigin(const WindowType* window);

// The gadget-sized block W x H of a render at (x, y), `rowOffset` rows below
// the render's Ypos. A render with picture 0, or one whose block does not lie
// inside its bitmap, draws nothing.
void DrawRender(int x, int y, int w, int h, const RenderType& render, int rowOffset = 0);

// A drawn knob or slider face: filled, then bevelled twice.
void DrawBevelBox(int x, int y, int w, int h, std::uint8_t fill);

// The per-kind drawings of this file.
void PrintBoolGadget(int ox, int oy, GadgetType* gadget, WindowType* window);
void PrintStringGadget(int ox, int oy, GadgetType* gadget, WindowType* window);
void PrintScrewGadget(int ox, int oy, GadgetType* gadget, WindowType* window);

}  // namespace gui
