// Requesters: modal windows. Opening one takes the focus from the desktop
// and from every active window (recorded in WinStat) and freezes the live
// displays; closing the newest gives exactly that focus back.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"

namespace gui {

struct WindowType;

struct RequesterType {
  RequesterType* Prev = nullptr;
  WindowType* Window = nullptr;
  std::uint16_t Flags = 0;
  TextType* Text = nullptr;
  // Bit 0: the desktop had the focus; bit i: the i-th window of the chain,
  // front first, was active.
  std::uint32_t WinStat = 0;
  GadgetType* OK_Reply = nullptr;
  GadgetType* Can_Reply = nullptr;
};
using RequesterPtrType = RequesterType*;

// Returns null, with SMF_MemError set and nothing changed, when the heap or
// the save-under stack cannot hold it.
RequesterPtrType OpenRequester(int X, int Y, int Wide, int High, GadgetType* Gadgets, void* Text, GFX_Type* Pattern,
                               GFXLayerType* GFXLayer, std::uint8_t Font, GadgetType* OK_Reply, GadgetType* Can_Reply);
// Closes the newest requester; nothing when none is open.
void CloseRequester();

}  // namespace gui
