// The desktop: the permanent full-screen background with its decorations and
// gadgets, over which windows and requesters stack. Opening it starts the
// graphical interface (or ends the program with exit code 3 on a machine that
// cannot run it); closing it gives everything back, also after a start that
// a run-time error broke off half-way.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"

namespace gui {

struct WindowType;
struct RequesterType;

constexpr std::uint16_t DT_ACTIVE = 1;

struct DeskTopType {
  std::uint16_t Wide = 0;
  std::uint16_t High = 0;
  std::uint16_t Flags = 0;
  std::uint8_t FirstID = 0;
  WindowType* FirstWindow = nullptr;
  GadgetType* FirstGadget = nullptr;
  RequesterType* FirstRequester = nullptr;
  std::uint8_t Font = 0;
  GadgetType* InputChannel = nullptr;
  WindowType* InputWindow = nullptr;
  std::uint16_t InputCursorX = 0;
  std::uint16_t InputCursorY = 0;
  std::uint16_t InputCursorHigh = 0;
  std::uint8_t InputBackCol = 0;
};

extern DeskTopType DeskTop;

// What the desktop needs from the application above the toolkit. Null
// entries are skipped.
struct DesktopHooks {
  // The application start-up the desktop owns: the empty song, the sound
  // module's start state, the readouts at their start values, the palette
  // list and the configuration radio buttons.
  void (*start_application)() = nullptr;
  // The desktop's bar chain and mixer chain, drawn at (0, 0).
  GFXLayerType* (*button_bar_layer)() = nullptr;
  GFXLayerType* (*mixer_layer)() = nullptr;
  // The readouts a repaint draws again (VU meters, tempo, transpose,
  // instruments, time, song name).
  void (*show_displays)() = nullptr;
  // The on-screen keyboard shows no keys held.
  void (*clear_klaver)() = nullptr;
  // The live displays pause while any requester is open.
  void (*set_freeze)(bool on) = nullptr;
};
void SetDesktopHooks(const DesktopHooks& hooks);
const DesktopHooks& DeskTopHooks();

// Console texts of the three machines the interface cannot run on.
constexpr int kTextNo286 = 348;
constexpr int kTextNoAdapter = 350;
constexpr int kTextNoMouse = 352;

void OpenDeskTop(GadgetType* gadgets);
void CloseDeskTop();
// True from the end of a complete OpenDeskTop to CloseDeskTop.
bool DeskTopOpen();

// Puts a window in front (or none): FirstWindow and FirstID change together
// with interrupts disabled, so the interrupt side never sees them disagree.
void SetFrontWindow(WindowType* window);
// The front window's ID, or -1 when none is open. Safe in interrupt context:
// it reads one byte and follows no pointer.
int FrontWindowID();

void ResetDeskTopState();

}  // namespace gui
