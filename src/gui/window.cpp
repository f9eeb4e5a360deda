/*
 * Opens, paints and closes the windows kept in the list headed by DeskTop.FirstWindow. Opening
 * first ends text input, then claims an ID, background space and heap memory, and any shortage
 * sets song::SMF_MemError and returns null before a pixel is drawn. The screen below is saved
 * ahead of the frame, title, background and gadgets, after which the window goes to the front and
 * gets its active band. Closing unlinks the window before its area is restored or redrawn, then
 * frees it.
 */
#include "gui/window.h"

#include <new>

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_calls.h"
#include "gui/gadget_input.h"
#include "gui/help_line.h"
#include "gui/layers.h"
#include "gui/msg_queue.h"
#include "gui/text_edit.h"
#include "pc/machine.h"
#include "shell/platform.h"
#include "song/song.h"

namespace gui {

std::uint8_t NextWindowID = 1;
bool MessageTakesReserve = false;

namespace {

constexpr int kFrame = 5;
constexpr int kTitleBar = 22;
constexpr std::uint8_t kActiveColour = 7;
constexpr std::uint8_t kActiveReqColour = 13;
constexpr std::uint8_t kInactiveColour = 8;

bool IdInUse(std::uint8_t id) {
  for (const WindowType* w = DeskTop.FirstWindow; w; w = w->Next)
    if (w->ID == id) return true;
  return false;
}

void StepWindowID() {
  NextWindowID = static_cast<std::uint8_t>(NextWindowID + 1);
  // 255 + 1 wraps to 0, which FreeWindowID returns for "none left", so 0 is skipped.
  if (NextWindowID == 0) NextWindowID = 1;
}

// An ID that no open window holds; 0 when all 255 are taken.
std::uint8_t FreeWindowID() {
  // 255 steps visit each nonzero ID once. NextWindowID stays on the ID found, so an open refused
  // later leaves it available.
  for (int tries = 0; tries < 255; ++tries) {
    if (!IdInUse(NextWindowID)) return NextWindowID;
    StepWindowID();
  }
  return 0;
}

// Unless a memory requester is open or MessageTakesReserve is set, kMemErrorSaveBytes must stay
// free beyond this window's own need. An exact fit passes.
bool SaveUnderFits(int wide, int high) {
  const std::uint32_t reserve = MemReqOpen || MessageTakesReserve ? 0 : kMemErrorSaveBytes;
  return SaveBackOfs + SaveUnderBytes(wide, high) + reserve <= kPlaneBytes;
}

void EmptyTypeAhead() {
  pc::Machine& machine = shell::Pc();
  pc::InterruptsOff off(machine.cpu());
  // With interrupts off, no key can move the tail between reading it and storing it as the head.
  machine.bios().SetKeyBufferHead(machine.bios().KeyBufferTail());
}

// Inset k: origin + k, size - 2k.
void Inset(int k, int x, int y, int w, int h, std::uint8_t col) { DrawRectangle(x + k, y + k, w - 2 * k, h - 2 * k, col); }
void Inset3(int k, int x, int y, int w, int h, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3) {
  DrawCol3Rect(x + k, y + k, w - 2 * k, h - 2 * k, c1, c2, c3);
}

void DrawTitleBar(int X, int Y, int Wide, int o) {
  const int w = Wide - 2 * o;
  // The bar is 23 rows high but the body starts 22 rows down, so the two share one line of colour
  // 0.
  DrawRectangle(X + o, Y + o, w, 23, 0);
  DrawCol3Rect(X + o + 1, Y + o + 1, w - 2, 21, 15, 4, 5);
  SetPix(X + o + 1, Y + o + 20, 3);
  SetPix(X + Wide - o - 3, Y + o + 1, 3);
  DrawCol3Rect(X + o + 2, Y + o + 2, w - 4, 19, 3, 4, 5);
  DrawFillBox(X + o + 3, Y + o + 3, w - 6, 17, 4);
}

// Five nested one-pixel rings; OpenWindow's fill therefore starts 5 pixels in and is 10 smaller
// each way.
void DrawBodyFrame(int x, int y, int w, int h) {
  Inset(0, x, y, w, h, 0);
  Inset3(1, x, y, w, h, 5, 4, 3);
  Inset(2, x, y, w, h, 4);
  Inset3(3, x, y, w, h, 3, 4, 5);
  Inset(4, x, y, w, h, 0);
}

void DrawTitle(const WindowType& w, int o) {
  if (!w.Text) return;
  const int x = w.X + w.Wide / 2;
  const int y = w.Y + o + 3;
  // Text is untyped: WType, read through TextType, tells whether it is really a TextPType.
  if (static_cast<const TextType*>(w.Text)->WType >= ALIGN_PLEFT) {
    WritePTextStruc(x, y, static_cast<const TextPType*>(w.Text));
  } else {
    WriteTextStruc(x, y, static_cast<const TextType*>(w.Text));
  }
}

void FillBackground(GFX_Type* pattern, int x, int y, int w, int h) {
  const auto value = reinterpret_cast<std::uintptr_t>(pattern);
  // Pattern doubles as a plain colour: a pointer value of 7 fills with colour 7 and null with
  // colour 0, while anything above 16 is dereferenced.
  if (value > 16) {
    DrawGFXPatternBox(x, y, w, h, *pattern);
  } else {
    DrawFillBox(x, y, w, h, static_cast<std::uint8_t>(value));
  }
}

// The strips cover offsets 1 to 4 from each edge, between the outer line and the content at kFrame
// = 5, so a colour change needs no content redraw.
void DrawBand(const WindowType& w, std::uint8_t col) {
  DrawFillBox(w.X + 1, w.Y + 1, 4, w.High - 2, col);
  DrawFillBox(w.X + 1, w.Y + 1, w.Wide - 2, 4, col);
  DrawFillBox(w.X + 1, w.Y + w.High - 5, w.Wide - 2, 4, col);
  DrawFillBox(w.X + w.Wide - 5, w.Y + 1, 4, w.High - 2, col);
}

}  // namespace

std::uint32_t SaveUnderBytes(int wide, int high) {
  // A negative height would turn into a huge unsigned count.
  if (high <= 0) return 0;
  return static_cast<std::uint32_t>(high) * static_cast<std::uint32_t>(wide / 8 + 2);
}

void ActivateWindow(WindowType& window) {
  window.Flags |= WIN_ACTIVE;
  if (window.Flags & WIN_BORDERLESS) return;
  DrawBand(window, (window.Flags & WIN_REQWIN) ? kActiveReqColour : kActiveColour);
}

void DeactivateWindow(WindowType& window) {
  window.Flags &= static_cast<std::uint16_t>(~WIN_ACTIVE);
  if (window.Flags & WIN_BORDERLESS) return;
  DrawBand(window, kInactiveColour);
}

WindowPtrType OpenWindow(int X, int Y, int Wide, int High, std::uint16_t Flags, GadgetType* FirstGadget, void* Text,
                         GFX_Type* Pattern, GFXLayerType* GFXLayer, std::uint8_t Font) {
  ClearGadgetHelp();
  // The XOR cursor bar must be gone before SaveScreenArea, or closing would bring its pixels back.
  EndCursor();
  EmptyTypeAhead();
  ForgetPressedGadget();
  // A background the stack cannot hold would be lost, and the stack is
  // unchecked below; the window is refused like a failed allocation.
  const bool saves = !(Flags & WIN_NOSAVE);
  const std::uint8_t id = FreeWindowID();
  if ((saves && !SaveUnderFits(Wide, High)) || id == 0) {
    song::SMF_MemError = true;
    return nullptr;
  }
  void* block = shell::Pc().heap().Allocate(sizeof(WindowType));
  if (!block) {
    song::SMF_MemError = true;
    return nullptr;
  }
  auto* w = new (block) WindowType{};
  const int o = (Flags & WIN_BORDERLESS) ? 0 : kFrame;
  w->ID = id;
  w->X = static_cast<std::int16_t>(X);
  w->Y = static_cast<std::int16_t>(Y);
  w->Wide = static_cast<std::int16_t>(Wide);
  w->High = static_cast<std::int16_t>(High);
  w->Flags = static_cast<std::uint16_t>(Flags | WIN_ACTIVE);
  w->Text = Text;
  w->GFXLayer = GFXLayer;
  w->Pattern = Pattern;
  w->Font = Font;
  // Gadget origin: a bordered window at (100, 50) gets x = 112 and y = 64, or y = 86 with a title
  // bar.
  w->UpperLeftX = static_cast<std::int16_t>(X + o + 7);
  w->UpperLeftY = static_cast<std::int16_t>(Y + o + 9);
  if (saves) SaveScreenArea(X, Y, Wide, High);
  int bodyY = Y;
  int bodyHigh = High;
  if (!(Flags & WIN_BARLESS)) {
    DrawTitleBar(X, Y, Wide, o);
    bodyY = Y + kTitleBar;
    bodyHigh = High - kTitleBar;
    w->UpperLeftY = static_cast<std::int16_t>(Y + o + 31);
  }
  if (!(Flags & WIN_BORDERLESS)) DrawRectangle(X, Y, Wide, High, 0);
  const int bx = X + o;
  const int by = bodyY + o;
  const int bw = Wide - 2 * o;
  const int bh = bodyHigh - 2 * o;
  DrawBodyFrame(bx, by, bw, bh);
  DrawTitle(*w, o);
  FillBackground(Pattern, bx + 5, by + 5, bw - 10, bh - 10);
  w->FirstGadget = FirstGadget;
  if (GFXLayer) DrawGFXLayer(w->UpperLeftX, w->UpperLeftY, GFXLayer);
  PrintGadgets(w->UpperLeftX, w->UpperLeftY, FirstGadget, w);
  w->Next = DeskTop.FirstWindow;
  SetFrontWindow(w);
  ActivateWindow(*w);
  StepWindowID();
  return w;
}

void CloseWindow(WindowPtrType window) {
  if (!window) return;
  ClearGadgetHelp();
  EndCursor();
  EmptyTypeAhead();
  ForgetPressedGadget();
  // link points at the pointer to be changed. A window not in the list ends the walk at null and
  // nothing is freed.
  WindowType** link = &DeskTop.FirstWindow;
  while (*link && *link != window) link = &(*link)->Next;
  if (!*link) return;
  if (link == &DeskTop.FirstWindow) {
    SetFrontWindow(window->Next);
  } else {
    *link = window->Next;
  }
  if (window->Flags & WIN_NOSAVE) {
    // RedrawScreen takes two corners, RestoreScreenArea a corner and a size.
    RedrawScreen(window->X, window->Y, window->X + window->Wide, window->Y + window->High);
  } else {
    RestoreScreenArea(window->X, window->Y, window->Wide, window->High);
  }
  // The object was built by placement new in a heap block, so destruction and freeing are separate
  // steps.
  window->~WindowType();
  shell::Pc().heap().Free(window);
}

// Resets only the ID counter and the reserve flag; open windows stay listed and allocated.
void ResetWindowState() {
  NextWindowID = 1;
  MessageTakesReserve = false;
}

}  // namespace gui
