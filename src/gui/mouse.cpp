/*
 * Draws a software pointer into the four VGA planes and turns driver events into queued messages.
 * Show_Mouse saves the bytes under the pointer and draws it, Hide_Mouse puts them back, and
 * Move_Mouse does both row by row. PtrOfs, PtrBytes and PtrSaveUnder describe the pointer now on
 * the screen, so they must change together. Anything drawn beneath a shown pointer is lost when
 * the saved bytes return, so hide it first. MouEventHandler reports presses, releases and double
 * clicks, using the timing kept by MouseTick, which also drives the busy and auto shuffle
 * counters.
 */
#include "gui/mouse.h"

#include "gui/congraph.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"
#include "playback/tm_server.h"
#include "shell/vq_cfg.h"

namespace gui {

namespace {

// "." transparent, "o" black, "X" white; rows not listed are transparent.
constexpr const char* kArrowPicture[] = {
    "oo..............................", "oXo.............................", "oXXo............................",
    "oXXXo...........................", "oXXXXo..........................", "oXXXXXo.........................",
    "oXXXXXXo........................", "oXXXXXXXo.......................", "oXXXXXXXXo......................",
    "oXXXXXXXXXo.....................", "oXXXXXXooooo....................", "oXXXoXXo........................",
    "oXXooXXo........................", "oXo..oXXo.......................", "oo...oXXo.......................",
    "o.....oXXo......................", "......oXXo......................", ".......oXXo.....................",
    ".......oXXo.....................", "........oo......................",
};

constexpr const char* kBusyPicture[] = {
    "....ooooo....ooooo....ooooo.....", "..ooooooooo....o....ooooooooo...", ".oooooooo......o......oooooooo..",
    "ooooooo........o........ooooooo.", "oooooo.....ooooooooo.....oooooo.", "oooo..o.ooooXXXXXXXoooo.o..oooo.",
    ".o....oooXXXXXXXXXXXXXooo....o..", ".....ooXXXXXXXXXXXXXXooXoo......", "....ooXXXXXXXXXXXXXXoooXXoo.....",
    "...ooXXXXXXXXXXXXXXoooXXXXoo....", "..ooXXXXXXXXXXXXXXXooXXXXXXoo...", "..ooXXXXXXXXXXXXXXoXXXXXXXXoo...",
    ".ooXXXXXXXXXXXXXXoXXXXXXXXXXoo..", ".ooXXXXXXXXXXXXXoXXXXXXXXXXXoo..", ".ooXXXXXXXXXXXXoXXXXXXXXXXXXoo..",
    ".ooXXXXXXXXXXXXXoXXXXXXXXXXXoo..", ".ooXXXXXXXXXXXXXXooXXXXXXXXXoo..", "..ooXXXXXXXXXXXXXoooXXXXXXXoo...",
    "..ooXXXXXXXXXXXXXXooXXXXXXXoo...", "...ooXXXXXXXXXXXXXXXXXXXXXoo....", "....ooXXXXXXXXXXXXXXXXXXXoo.....",
    ".....ooXXXXXXXXXXXXXXXXXoo......", "......oooXXXXXXXXXXXXXooo.......", ".......oooooXXXXXXXooooo........",
    "......ooo..ooooooooo..ooo.......", "......oo...............oo.......", ".....o...................o......",
};

// Packs a picture into 128 image bytes followed by 128 mask bytes, 4 per row. Drawing ANDs the
// screen with the mask and ORs the image: white has image 1 and mask 0, black 0 and 0, transparent
// 0 and 1. The eight pixels "oXXo...." give image 0x60 and mask 0x0F. Rows past the end of the
// picture keep image 0 and mask 0xFF.
template <std::size_t N>
CursorType FromPicture(const char* const (&rows)[N]) {
  CursorType c;
  for (int r = 0; r < 32; ++r) {
    for (int k = 0; k < 4; ++k) {
      std::uint8_t image = 0;
      std::uint8_t mask = 0xFF;
      if (static_cast<std::size_t>(r) < N) {
        mask = 0;
        for (int b = 0; b < 8; ++b) {
          const char px = rows[r][k * 8 + b];
          if (px == 'X') image = static_cast<std::uint8_t>(image | (0x80 >> b));
          if (px == '.') mask = static_cast<std::uint8_t>(mask | (0x80 >> b));
        }
      }
      c.MouseGFX[static_cast<std::size_t>(r * 4 + k)] = image;
      c.MouseGFX[static_cast<std::size_t>(128 + r * 4 + k)] = mask;
    }
  }
  return c;
}

// Pointer routines run with interrupts disabled, so the event routine and
// the tick (which may draw the pointer) never run in the middle of one.
struct PointerLock {
  // Locks nest: MouseDefCursor holds one while Hide_Mouse and Show_Mouse take their own, so each
  // disable needs exactly one enable.
  PointerLock() {
    if (pc::Machine* m = AttachedMachine()) m->cpu().DisableInterrupts();
  }
  ~PointerLock() {
    if (pc::Machine* m = AttachedMachine()) m->cpu().EnableInterrupts();
  }
  // A copied lock would enable interrupts a second time when destroyed.
  PointerLock(const PointerLock&) = delete;
  PointerLock& operator=(const PointerLock&) = delete;
};

// Finds the pointer's first byte in a plane and how many bytes of each row fit on the line. At x =
// 620 the byte column is 77, so 80 - 77 = 3 bytes are drawn and the rest does not wrap onto the
// next line. Negative positions count as 0.
void Place(int x, int y, std::uint16_t& ofs, std::uint16_t& bytes) {
  const int xb = x < 0 ? 0 : x / 8;
  ofs = static_cast<std::uint16_t>((y < 0 ? 0 : y) * kBytesPerRow + xb);
  const int n = xb > 75 ? 80 - xb : MouseDefXSize;
  bytes = static_cast<std::uint16_t>(n < 0 ? 0 : n);
}

// Cuts off rows below the end of the plane. Saving and restoring use the same test, so a byte that
// was not saved is not written back either.
bool InPlane(long off) { return off >= 0 && off < static_cast<long>(kPlaneBytes); }

void RestoreRow(std::uint8_t* plane, int p, int r, std::uint16_t ofs, std::uint16_t bytes, bool reverse) {
  for (int kk = 0; kk < bytes; ++kk) {
    const int k = reverse ? bytes - 1 - kk : kk;
    const long off = ofs + r * kBytesPerRow + k;
    // The save buffer holds 160 bytes per plane, 32 rows of 5, so plane 2, row 3, byte 1 is at 320
    // + 15 + 1 = 336.
    if (InPlane(off)) plane[off] = PtrSaveUnder[static_cast<std::size_t>(p * 160 + r * 5 + k)];
  }
}

void SaveAndDrawRow(std::uint8_t* plane, int p, int r, std::uint16_t ofs, std::uint16_t bytes, int shift,
                    bool reverse) {
  const auto& shape = PtrShapes[static_cast<std::size_t>(shift)];
  for (int kk = 0; kk < bytes; ++kk) {
    const int k = reverse ? bytes - 1 - kk : kk;
    const long off = ofs + r * kBytesPerRow + k;
    if (!InPlane(off)) continue;
    const auto i = static_cast<std::size_t>(r * 5 + k);
    // The background must be saved before the next statement changes the byte. The mask half of
    // the shape starts at 160. The same shape goes into all four planes, so white pixels set every
    // colour bit and black ones clear them.
    PtrSaveUnder[static_cast<std::size_t>(p * 160) + i] = plane[off];
    plane[off] = static_cast<std::uint8_t>((plane[off] & shape[160 + i]) | shape[i]);
  }
}

}  // namespace

const CursorType ArrowCursor = FromPicture(kArrowPicture);
const CursorType BusyCursor = FromPicture(kBusyPicture);
const std::array<const CursorType*, 2> MouseCursors{&ArrowCursor, &BusyCursor};

std::int16_t MouseX = 0, MouseY = 0;
std::int16_t BufX = 0, BufY = 0;
std::int16_t PtrOldX = 0, PtrOldY = 0;
std::uint16_t PtrOfs = 0;
std::uint16_t PtrBytes = MouseDefXSize;
// One ready-made shape per pixel shift 0 to 7, each with 160 image bytes and then 160 mask bytes,
// so drawing needs no shifting.
std::array<std::array<std::uint8_t, 320>, 8> PtrShapes{};
std::array<std::uint8_t, 640> PtrSaveUnder{};
std::uint8_t MouseHided = 1;
std::uint8_t MouseFreezed = 0;
bool MouseCalc = false;
bool MouseCurChg = false;
std::uint16_t ActualMouseID = 0;
bool MouseActive = false;

MouseHandlerType MouseHandler = nullptr;
// Last known button states: 1 is down, -1 is up.
std::int8_t LastLeft = -1, LastRight = -1;
std::uint8_t LSecondClick = 1, RSecondClick = 1;
std::uint16_t LDoubleTime = 0, RDoubleTime = 0;
std::uint16_t AcMoveEvents = 0;
bool MouseHold = false;

bool Busy = false;
std::uint16_t BusyTime = 0;
std::uint16_t BusyCount = 0;

std::uint32_t C_AutoShuffleTime = 0;

namespace {

MouseWindowHooks window_hooks;
AutoShuffleHooks auto_shuffle_hooks;

// Without a may_run hook the auto shuffle counter stays at 0.
bool AutoShuffleMayRun() { return auto_shuffle_hooks.may_run && auto_shuffle_hooks.may_run(); }

pc::MouseDriver* Driver() {
  pc::Machine* m = AttachedMachine();
  return m ? m->FindDevice<pc::MouseDriver>() : nullptr;
}

}  // namespace

void SetMouseWindowHooks(const MouseWindowHooks& hooks) { window_hooks = hooks; }

int MouseFirstWindowID() { return window_hooks.first_window_id ? window_hooks.first_window_id() : -1; }

void SetAutoShuffleHooks(const AutoShuffleHooks& hooks) { auto_shuffle_hooks = hooks; }

// Prepares the eight shifted copies of a cursor. A row grows from 4 to 5 bytes because a shift
// pushes up to 7 pixels into the next byte. The bytes beyond either end are filled as transparent:
// 0x00 for the image, 0xFF for the mask.
void BuildPtrShapes(const CursorType& cursor) {
  for (int s = 0; s < 8; ++s) {
    auto& shape = PtrShapes[static_cast<std::size_t>(s)];
    for (int r = 0; r < 32; ++r) {
      for (int part = 0; part < 2; ++part) {
        const std::uint8_t fill = part == 0 ? 0x00 : 0xFF;
        const auto src = [&](int k) -> unsigned {
          if (k < 0 || k > 3) return fill;
          return cursor.MouseGFX[static_cast<std::size_t>(part * 128 + r * 4 + k)];
        };
        for (int k = 0; k < 5; ++k) {
          // Each result byte takes its high bits from the left neighbour. For the first mask byte
          // 0x0F at shift 3 the pair is 0xFF0F, and shifted right by 3 its low byte is 0xE1: three
          // transparent pixels have moved in from the left.
          const unsigned pair = (src(k - 1) << 8) | src(k);
          shape[static_cast<std::size_t>(part * 160 + r * 5 + k)] = static_cast<std::uint8_t>(pair >> s);
        }
      }
    }
  }
}

void Show_Mouse() {
  pc::Vga* vga = AttachedVga();
  // Showing a pointer that is already shown would save the pointer itself
  // as the background.
  if (!vga || !MouseHided) return;
  PointerLock lock;
  // While MouseCalc is set, MouseTick leaves the busy countdown alone and so does not change the
  // cursor.
  MouseCalc = true;
  BufX = PtrOldX = MouseX;
  BufY = PtrOldY = MouseY;
  Place(MouseX, MouseY, PtrOfs, PtrBytes);
  const int shift = MouseX & 7;
  for (int p = 0; p < 4; ++p) {
    for (int r = 0; r < MouseDefYSize; ++r) SaveAndDrawRow(vga->Plane(p), p, r, PtrOfs, PtrBytes, shift, false);
  }
  MouseHided = 0;
  MouseCalc = false;
  vga->MarkChanged();
}

void Hide_Mouse() {
  pc::Vga* vga = AttachedVga();
  // Restoring a pointer that is not on the screen would paint stale
  // save-under bytes over whatever was drawn since.
  if (!vga || MouseHided) return;
  PointerLock lock;
  MouseCalc = true;
  MouseHided = 1;
  // Restores at the stored PtrOfs, not at MouseX and MouseY, which may have moved on since the
  // pointer was drawn.
  for (int p = 0; p < 4; ++p) {
    for (int r = 0; r < MouseDefYSize; ++r) RestoreRow(vga->Plane(p), p, r, PtrOfs, PtrBytes, false);
  }
  MouseCalc = false;
  vga->MarkChanged();
}

void Move_Mouse() {
  pc::Vga* vga = AttachedVga();
  // A hidden pointer is drawn at the current position by Show_Mouse.
  if (!vga || MouseHided) return;
  PointerLock lock;
  MouseCalc = true;
  // An unmoved pointer is still redrawn when MouseCurChg says that its shape was changed while it
  // was frozen.
  if (!MouseCurChg && PtrOldX == MouseX && PtrOldY == MouseY) {
    MouseCalc = false;
    return;
  }
  MouseCurChg = false;
  BufX = PtrOldX;
  BufY = PtrOldY;
  // Place overwrites both values, but the old ones are still needed to restore the background.
  const std::uint16_t oldOfs = PtrOfs;
  const std::uint16_t oldBytes = PtrBytes;
  const int newX = MouseX;
  const int newY = MouseY;
  Place(newX, newY, PtrOfs, PtrBytes);
  const int shift = newX & 7;
  // Rows run in the direction of the movement: every byte under the new
  // pointer is restored before it is saved, and no fresh row is overwritten.
  const bool forward = newY < PtrOldY || (newY == PtrOldY && newX < PtrOldX);
  PtrOldX = static_cast<std::int16_t>(newX);
  PtrOldY = static_cast<std::int16_t>(newY);
  for (int pp = 0; pp < 4; ++pp) {
    const int p = forward ? pp : 3 - pp;
    std::uint8_t* plane = vga->Plane(p);
    for (int rr = 0; rr < MouseDefYSize; ++rr) {
      const int r = forward ? rr : MouseDefYSize - 1 - rr;
      RestoreRow(plane, p, r, oldOfs, oldBytes, !forward);
      SaveAndDrawRow(plane, p, r, PtrOfs, PtrBytes, shift, !forward);
    }
  }
  MouseCalc = false;
  vga->MarkChanged();
}

void MouseDefCursor(std::uint16_t id) {
  if (id == ActualMouseID || id >= MouseCursors.size()) return;
  PointerLock lock;
  MouseCurChg = true;
  ActualMouseID = id;
  BuildPtrShapes(*MouseCursors[id]);
  // A frozen pointer keeps its old picture on the screen. MouseCurChg stays set, so the next
  // Move_Mouse draws the new shape.
  if (MouseFreezed) return;
  MouseCurChg = false;
  if (MouseActive && !MouseHided) {
    // Hiding uses the saved background and not the shape, so it works although PtrShapes already
    // holds the new cursor.
    Hide_Mouse();
    Show_Mouse();
  }
}

// Busy periods nest through BusyCount, and the first one starts the countdown. The busy cursor
// appears when MouseTick has counted MinBusyTime down to 0, so a short wait does not change the
// pointer.
void MakeBusy() {
  PointerLock lock;
  if (BusyCount == 0) {
    Busy = true;
    BusyTime = MinBusyTime;
  }
  ++BusyCount;
}

void MakeNotBusy() {
  PointerLock lock;
  // The last of the nested calls restores the arrow; a call without a matching MakeBusy leaves the
  // count at 0.
  if (BusyCount == 1) {
    Busy = false;
    MouseDefCursor(0);
  }
  if (BusyCount > 0) --BusyCount;
}

bool MouseInit(int w, int h) {
  (void)w;
  (void)h;
  pc::MouseDriver* driver = Driver();
  if (!driver || !driver->Reset()) return false;
  // The area is fixed at 640 x 350 pixels; w and h are not used.
  MouseSetMoveArea(0, 0, 639, 349);
  MouseSetPosition(0, 0);
  LSecondClick = 1;
  RSecondClick = 1;
  playback::Add_Timer(&MouseTick, kMouseTickDivisor);
  (void)driver->GetVersion();
  // The ID and the shapes must agree, because MouseDefCursor does nothing when asked for the
  // current ID.
  ActualMouseID = 0;
  BuildPtrShapes(ArrowCursor);
  MouseActive = true;
  // Show_Mouse returns at once unless the pointer counts as hidden.
  MouseHided = 1;
  Show_Mouse();
  MouseFreezed = 0;
  return true;
}

void MouseEnd() {
  // Hiding comes first, while the saved background still matches the screen.
  Hide_Mouse();
  MouseActive = false;
  if (pc::MouseDriver* driver = Driver()) driver->Reset();
}

void MouseSetMoveArea(int x1, int y1, int x2, int y2) {
  pc::MouseDriver* driver = Driver();
  if (!driver) return;
  driver->SetVerticalRange(y1, y2);
  driver->SetHorizontalRange(x1, x2);
}

void MouseSetPosition(int x, int y) {
  {
    // The lock keeps an event from arriving between the two assignments and leaving a mixed
    // position.
    PointerLock lock;
    MouseX = static_cast<std::int16_t>(x);
    MouseY = static_cast<std::int16_t>(y);
  }
  if (pc::MouseDriver* driver = Driver()) driver->SetPosition(x, y);
  Move_Mouse();
}

void MouseSetEventHandler(std::uint16_t mask, MouseHandlerType handler) {
  // Set before the event routine is registered, so that the first event already finds its handler.
  MouseHandler = handler;
  if (pc::MouseDriver* driver = Driver()) driver->SetEventRoutine(mask, &MouseEventEntry, nullptr);
  PointerLock lock;
  // Both buttons count as up, so a left button held now is reported as a press at the next event.
  LastLeft = -1;
  LastRight = -1;
}

void MouseEventEntry(void* context, std::uint16_t events, std::uint16_t buttons, std::int16_t x, std::int16_t y) {
  (void)context;
  MouEventHandler(events, buttons, x, y);
}

void MouEventHandler(std::uint16_t mask, std::uint16_t buttons, int x, int y) {
  (void)mask;
  PointerLock lock;
  MouseX = static_cast<std::int16_t>(x);
  MouseY = static_cast<std::int16_t>(y);
  const std::int8_t left = (buttons & 1) ? 1 : -1;
  const std::int8_t right = (buttons & 2) ? 1 : -1;
  std::int8_t leftEvent = 0;
  // Only a change of the left button makes a button event: 1 for a press, -1 for a release and,
  // further down, 2 for a second quick press. A right button change alone is posted like a
  // movement, with button 0.
  if (left != LastLeft) {
    LastLeft = left;
    leftEvent = left;
  }
  if (right != LastRight) LastRight = right;
  if (leftEvent == 1) {
    // LSecondClick is nonzero while the next press counts as a first click. Three quick presses
    // therefore give 1, 2, 1; once DoubleTime ticks pass, MouseTick sets the flag again.
    if (LSecondClick) {
      LDoubleTime = 0;
      LSecondClick = 0;
    } else {
      // A third quick press is again a first click.
      LSecondClick = 1;
      leftEvent = 2;
    }
  }
  if (MouseActive && MouseHided == 0 && MouseFreezed == 0) Move_Mouse();
  const auto post = [&](std::int8_t button) {
    MsgPtrType msg = PutGFXMsg(0, MouseHandler);
    msg->X = MouseX;
    msg->Y = MouseY;
    msg->LButton = button;
    msg->Hold = Busy;
    const int window = MouseFirstWindowID();
    msg->ID = static_cast<std::uint8_t>(window < 0 ? 0 : window);
  };
  // Left button events are posted without a limit, so no press or release is held back. Movements
  // stop at MaxMoveEvents waiting messages until MouseMoveHandled lowers the count; the position
  // in MouseX and MouseY is updated regardless.
  if (leftEvent != 0) {
    post(leftEvent);
  } else if (AcMoveEvents < MaxMoveEvents) {
    post(0);
    ++AcMoveEvents;
  }
}

void MouseMoveHandled() {
  PointerLock lock;
  if (AcMoveEvents > 0) --AcMoveEvents;
}

void MouseTick() {
  AdvanceSliceTime();
  // Counts down once per busy period: at 0 the cursor changes and the test on BusyTime stops
  // further work.
  if (Busy && !MouseCalc && BusyTime > 0) {
    --BusyTime;
    if (BusyTime == 0) MouseDefCursor(1);
  }
  ++LDoubleTime;
  // The counter starts at 0 on a first click, so a second press has to come before DoubleTime
  // ticks have passed.
  if (LDoubleTime >= DoubleTime) {
    LSecondClick = 1;
    LDoubleTime = 0;
  }
  // Counts ticks in a row with no window open, no MouseHold and the hook's consent. A single tick
  // that fails one of these starts the wait again from 0.
  const bool mayCount = MouseFirstWindowID() < 0 && !MouseHold && AutoShuffleMayRun();
  if (mayCount) {
    ++C_AutoShuffleTime;
    if (C_AutoShuffleTime == static_cast<std::uint32_t>(shell::AutoShuffleTime)) {
      C_AutoShuffleTime = 0;
      // Raises the busy count before the job is queued; it stays raised until a matching
      // MakeNotBusy.
      MakeBusy();
      PutSys(auto_shuffle_hooks.run, nullptr, 0);
    }
  } else {
    C_AutoShuffleTime = 0;
  }
}

// Returns the variables to their starting values and drops the hooks. The timer and the driver's
// event routine are not touched here, and a pointer on the screen is not erased, as the saved
// background is simply cleared.
void ResetMouseState() {
  window_hooks = MouseWindowHooks{};
  auto_shuffle_hooks = AutoShuffleHooks{};
  MouseHandler = nullptr;
  MouseActive = false;
  MouseHided = 1;
  MouseFreezed = 0;
  MouseCalc = false;
  MouseCurChg = false;
  MouseX = MouseY = BufX = BufY = PtrOldX = PtrOldY = 0;
  PtrOfs = 0;
  PtrBytes = MouseDefXSize;
  PtrSaveUnder.fill(0);
  ActualMouseID = 0;
  // Rebuilt to match the arrow's ID set just above.
  BuildPtrShapes(ArrowCursor);
  LastLeft = LastRight = -1;
  LSecondClick = RSecondClick = 1;
  LDoubleTime = RDoubleTime = 0;
  AcMoveEvents = 0;
  MouseHold = false;
  Busy = false;
  BusyTime = 0;
  BusyCount = 0;
  C_AutoShuffleTime = 0;
}

}  // namespace gui
