// Windows: framed rectangles stacked over the desktop, front first, each
// with its title bar, layers and gadgets, and the screen under it saved on
// the save-under stack of the video memory.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"

namespace gui {

constexpr std::uint16_t WIN_ACTIVE = 1;
constexpr std::uint16_t WIN_BARLESS = 2;
constexpr std::uint16_t WIN_REQWIN = 4;
constexpr std::uint16_t WIN_NOSAVE = 8;
constexpr std::uint16_t WIN_BORDERLESS = 16;

struct WindowType {
  WindowType* Next = nullptr;
  std::uint8_t ID = 0;
  std::int16_t X = 0;
  std::int16_t Y = 0;
  std::int16_t Wide = 0;
  std::int16_t High = 0;
  std::uint16_t Flags = 0;
  // A TextType or TextPType chain (both start with the same fields; WType
  // tells them apart), or null.
  void* Text = nullptr;
  GadgetType* FirstGadget = nullptr;
  GadgetType* ActiveGadget = nullptr;
  void* SecSaveBack = nullptr;
  void* SaveBack = nullptr;
  GFXLayerType* GFXLayer = nullptr;
  // A background tile, or a value 0..16 that stands for a fill colour.
  GFX_Type* Pattern = nullptr;
  std::uint8_t Font = 0;
  std::int16_t UpperLeftX = 0;
  std::int16_t UpperLeftY = 0;
};
using WindowPtrType = WindowType*;

// The Pattern argument that means "fill with colour c".
inline GFX_Type* PatternColour(std::uintptr_t c) { return reinterpret_cast<GFX_Type*>(c); }

extern std::uint8_t NextWindowID;

// Save-under bytes per plane kept free for the memory-error message, which
// must still open when every other window was refused: 290 pixels wide and,
// with its two short paragraphs, at most 190 rows high (173 in English). No
// more, so that the deepest stack the program opens, the configuration
// requester under a card's settings requester, still fits beside it.
constexpr std::uint32_t kMemErrorSaveBytes = (290 / 8 + 2) * 190;
// Set while a message opens that may take that room too: one in front of
// everything whose buttons close it before anything else runs, so that no
// memory message can be needed while it is open (a driver's port question
// over its settings requester).
extern bool MessageTakesReserve;
// Save-under bytes per plane that a window of this size takes.
std::uint32_t SaveUnderBytes(int wide, int high);

// Returns null, with SMF_MemError set, when the heap cannot hold the record
// or the save-under stack cannot hold the background.
WindowPtrType OpenWindow(int X, int Y, int Wide, int High, std::uint16_t Flags, GadgetType* FirstGadget, void* Text,
                         GFX_Type* Pattern, GFXLayerType* GFXLayer, std::uint8_t Font);
// Windows that save their background close in the reverse order of opening.
void CloseWindow(WindowPtrType window);

// The 4-pixel band inside the outer border: colour 13 (requester) or 7 when
// active, 8 when inactive. Borderless windows only change the flag.
void ActivateWindow(WindowType& window);
void DeactivateWindow(WindowType& window);

void ResetWindowState();

}  // namespace gui
