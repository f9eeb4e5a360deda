// ConMouse: the software mouse pointer drawn into the planes, the mouse
// driver's event routine that turns button changes and movements into GUI
// messages, and the 80 Hz tick (time base, busy pointer, double-click window,
// auto-shuffle countdown).
//
// The event routine and the tick run in interrupt context (CPU lock held);
// the drawing primitives freeze the pointer (MouseFreezed) around their work,
// so pointer drawing and primitive drawing never overlap.
#pragma once

#include <array>
#include <cstdint>

#include "gui/msg_queue.h"

namespace pc {
class Machine;
}

namespace gui {

constexpr int DoubleTime = 60;
constexpr int DoubleClick_Time = 750;
constexpr int MouseTimerSpeed = 80;
constexpr int MinBusyTime = 13;
constexpr int MaxMoveEvents = 3;
constexpr int MouseDefXSize = 5;
constexpr int MouseDefYSize = 32;
constexpr int DefCursor = 0;
constexpr std::uint16_t kMouseTickDivisor = 14914;  // 1193180 / 14914 = 80 Hz

struct CursorType {
  std::uint8_t SizeX = 32;
  std::uint8_t SizeY = 32;
  std::int16_t HotSpotX = 0;
  std::int16_t HotSpotY = 0;
  // 32 rows x 4 bytes of image, then 32 rows x 4 bytes of mask; bit 7 leftmost.
  std::array<std::uint8_t, 256> MouseGFX{};
};

extern const CursorType ArrowCursor;
extern const CursorType BusyCursor;
extern const std::array<const CursorType*, 2> MouseCursors;

// Pointer state.
extern std::int16_t MouseX, MouseY;
extern std::int16_t BufX, BufY;
extern std::int16_t PtrOldX, PtrOldY;
extern std::uint16_t PtrOfs;
extern std::uint16_t PtrBytes;
// For shift s: 160 bytes of image (32 rows x 5), then 160 bytes of mask.
extern std::array<std::array<std::uint8_t, 320>, 8> PtrShapes;
extern std::array<std::uint8_t, 640> PtrSaveUnder;
extern std::uint8_t MouseHided;
extern std::uint8_t MouseFreezed;
extern bool MouseCalc;
extern bool MouseCurChg;
extern std::uint16_t ActualMouseID;
// True between a successful MouseInit and MouseEnd: only then does the
// pointer guard hide and show a pointer.
extern bool MouseActive;

// Event state.
using MouseHandlerType = MsgRoutine;
extern MouseHandlerType MouseHandler;
extern std::int8_t LastLeft, LastRight;
extern std::uint8_t LSecondClick, RSecondClick;
extern std::uint16_t LDoubleTime, RDoubleTime;
extern std::uint16_t AcMoveEvents;
extern bool MouseHold;

// Busy state (kept with the desktop code in the original; the tick reads it).
extern bool Busy;
extern std::uint16_t BusyTime;
extern std::uint16_t BusyCount;

// Builds the eight pre-shifted copies of a cursor.
void BuildPtrShapes(const CursorType& cursor);

void Show_Mouse();
void Hide_Mouse();
void Move_Mouse();
void MouseDefCursor(std::uint16_t id);

void MakeBusy();
void MakeNotBusy();

// What the pointer unit asks of the desktop: the ID of its first window, or
// -1 when no window or requester is open. The desktop installs it when it
// opens; until then no window counts as open and every mouse message
// carries ID 0.
struct MouseWindowHooks {
  int (*first_window_id)() = nullptr;
};
void SetMouseWindowHooks(const MouseWindowHooks& hooks);
// The installed hook's answer, -1 without one.
int MouseFirstWindowID();

// The tick counts C_AutoShuffleTime up to the configured AutoShuffleTime
// while no window is open, no gadget is held and shuffle play answers that
// it may run now; then it queues `run` as a system job. Shuffle play sits
// above the toolkit, so the application installs these; without them the
// countdown never runs.
struct AutoShuffleHooks {
  bool (*may_run)() = nullptr;
  SysType run = nullptr;
};
void SetAutoShuffleHooks(const AutoShuffleHooks& hooks);
extern std::uint32_t C_AutoShuffleTime;

bool MouseInit(int w, int h);
void MouseEnd();
void MouseSetMoveArea(int x1, int y1, int x2, int y2);
void MouseSetPosition(int x, int y);
void MouseSetEventHandler(std::uint16_t mask, MouseHandlerType handler);

// Called by the mouse driver (interrupt context) for the subscribed events.
void MouEventHandler(std::uint16_t mask, std::uint16_t buttons, int x, int y);
// The entry the driver calls: its register frame as arguments.
void MouseEventEntry(void* context, std::uint16_t events, std::uint16_t buttons, std::int16_t x, std::int16_t y);
// The 80 Hz timer routine (interrupt context).
void MouseTick();
// Called by MouseEvent when it has handled a movement message.
void MouseMoveHandled();

// The pointer, event, busy and countdown state and both hook records back
// at their start values, the arrow's shapes built (tests).
void ResetMouseState();

}  // namespace gui
