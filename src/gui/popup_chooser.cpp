#include "gui/popup_chooser.h"

#include <algorithm>

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/layers.h"
#include "gui/list_hooks.h"
#include "gui/window.h"

namespace gui {

bool PopupFresh = false;

namespace {

using shell::Select_List;

constexpr std::uint8_t kOutlineCol = 0;
constexpr std::uint8_t kLineFont = 1;

// A screen area on the save-under stack. It takes exactly the bytes its
// pixels lie in, so an area at the right edge or on the last row never
// reaches into the next row or below the screen.
struct SavedArea {
  int x = 0, y = 0, w = 0, h = 0;
  int Bytes() const { return (x + w - 1) / 8 - x / 8 + 1; }
};

// The open list: where it was drawn and what it saved.
struct OpenPopup {
  bool drawn = false;
  bool hori = false;
  GadgetType* gadget = nullptr;
  WindowType* window = nullptr;
  GadgetPosType at{};  // the gadget's screen position
  int boxX = 0;        // the box showing the chosen entry
  int boxW = 0;
  int fh = 0;              // vertical: one entry's height
  int top = 0;             // vertical: the list's top line
  int rowX = 0;            // horizontal: the first slot
  SavedArea above, below;  // vertical; a row keeps its area in `above`
  bool froze = false;      // this list paused the live displays
};
OpenPopup open_popup;

MultiInfoType* Info(GadgetType& g) { return static_cast<MultiInfoType*>(g.GadgetInfo); }

Select_List* EntryAt(const MultiInfoType& m, int index) {
  Select_List* e = m.List;
  for (; e && index > 0; --index) e = e->Next;
  return e;
}

int BoxX(const MultiInfoType& m, int x) { return (m.Flags & MUL_GFXLEFT) ? x + m.GFXWide : x; }
int ArrowX(const GadgetType& g, const MultiInfoType& m, int x) {
  return (m.Flags & MUL_GFXLEFT) ? x : x + g.Wide - m.GFXWide;
}

bool OnArrow(const GadgetType& g, const MultiInfoType& m, int x, int px) {
  const int ax = ArrowX(g, m, x);
  return px >= ax && px < ax + m.GFXWide;
}

void DrawArrow(const GadgetType& g, const MultiInfoType& m, GadgetPosType at, bool pressed) {
  DrawRender(ArrowX(g, m, at.x), at.y - 1, m.GFXWide, m.GFXHeigh, pressed ? g.SelectRender : g.GadgetRender);
}

int TextWidth(const Select_List& entry) { return StringLen(entry.LongNameText(), kLineFont); }

int BoxTextOffset(const MultiInfoType& m, const Select_List& entry) {
  if (!(m.Flags & MUL_CENTER)) return 2;
  return std::max(0, (static_cast<int>(m.SlotWide) - TextWidth(entry)) / 2);
}

void Line(GadgetType& g, const MultiInfoType& m, int x, int y, Select_List* entry) {
  if (m.LineProc && entry) m.LineProc(x, y, &g, entry);
}

// The gadget's own box with the chosen entry, filled with `col`.
void DrawBox(GadgetType& g, const MultiInfoType& m, GadgetPosType at, std::uint8_t col) {
  const int bx = BoxX(m, at.x);
  DrawFillBox(bx, at.y, g.Wide - m.GFXWide, g.Heigh, col);
  Select_List* chosen = EntryAt(m, m.Selected);
  if (chosen) Line(g, m, bx + BoxTextOffset(m, *chosen), at.y + 1, chosen);
}

bool Save(const SavedArea& a) {
  if (a.h <= 0) return true;
  const auto size = static_cast<std::uint32_t>(a.Bytes() * a.h);
  if (SaveBackOfs + size > kPlaneBytes) return false;
  CopyVideo2VBuf(a.x, a.y, a.Bytes(), a.h, SaveBackOfs);
  SaveBackOfs += size;
  return true;
}

void Restore(const SavedArea& a) {
  if (a.h <= 0) return;
  SaveBackOfs -= static_cast<std::uint32_t>(a.Bytes() * a.h);
  CopyVBuf2Video(a.x, a.y, a.Bytes(), a.h, SaveBackOfs);
}

bool FitsStack(const SavedArea& a, const SavedArea& b) {
  const auto need = static_cast<std::uint32_t>((a.h > 0 ? a.Bytes() * a.h : 0) + (b.h > 0 ? b.Bytes() * b.h : 0));
  return SaveBackOfs + need <= kPlaneBytes;
}

std::uint8_t NormalCol(const MultiInfoType& m, int entry) { return entry == m.Selected ? m.PreSelCol : m.BackCol; }

// One entry of the open list, filled with `col`.
void DrawEntry(int entry, std::uint8_t col) {
  const OpenPopup& p = open_popup;
  GadgetType& g = *p.gadget;
  const MultiInfoType& m = *Info(g);
  if (entry < 0 || entry >= m.Entries) return;
  Select_List* e = EntryAt(m, entry);
  if (p.hori) {
    const int sx = p.rowX + entry * m.SlotWide;
    DrawFillBox(sx, p.at.y, m.SlotWide, g.Heigh, col);
    if (e) Line(g, m, sx + std::max(0, (static_cast<int>(m.SlotWide) - TextWidth(*e)) / 2), p.at.y + 1, e);
  } else {
    const int ey = p.top + 1 + entry * p.fh;
    DrawFillBox(p.boxX, ey, p.boxW, p.fh, col);
    Line(g, m, p.boxX + 2, ey, e);
  }
}

// The entry under the pointer, or kNoNewSelect.
std::uint16_t EntryUnder(int px, int py) {
  if (px < PrimaryAreaX || px >= PrimaryAreaX + PrimaryAreaW || py < PrimaryAreaY ||
      py >= PrimaryAreaY + PrimaryAreaH) {
    return kNoNewSelect;
  }
  const OpenPopup& p = open_popup;
  const MultiInfoType& m = *Info(*p.gadget);
  const int entry = p.hori ? (px - p.rowX) / std::max<int>(1, m.SlotWide) : (py - p.top - 1) / std::max(1, p.fh);
  return entry >= 0 && entry < m.Entries ? static_cast<std::uint16_t>(entry) : kNoNewSelect;
}

void SetArea(int x, int y, int w, int h) {
  PrimaryAreaX = static_cast<std::int16_t>(x);
  PrimaryAreaY = static_cast<std::int16_t>(y);
  PrimaryAreaW = static_cast<std::int16_t>(w);
  PrimaryAreaH = static_cast<std::int16_t>(h);
}

// The column of all entries over the box, the chosen one over the gadget.
// A column that would leave the screen is moved up or down until it fits;
// one taller than the screen does not open.
bool OpenVertical(MultiInfoType& m, bool arrow, int px, int py) {
  OpenPopup& p = open_popup;
  const int y = p.at.y;
  const int listH = p.fh * m.Entries;
  if (listH + 4 > ScreenHigh || p.boxX < 1 || p.boxX + p.boxW >= ScreenWide) return false;
  int top = y - p.fh * m.Selected;
  top = std::max(top, 1);
  top = std::min(top, ScreenHigh - 3 - listH);
  p.top = top;
  // Row y stays unsaved: closing refills the box, which covers it.
  p.above = SavedArea{p.boxX - 1, top - 1, p.boxW + 2, y > top ? y - top + 1 : 0};
  p.below = SavedArea{p.boxX - 1, y + 1, p.boxW + 2, std::max(0, top + listH + 3 - (y + 1))};
  if (!FitsStack(p.above, p.below)) return false;
  Save(p.above);
  Save(p.below);
  m.SizeUpW = m.SizeLwW = static_cast<std::uint16_t>(p.boxW + 2);
  m.SizeUpH = static_cast<std::uint16_t>(p.above.h);
  m.SizeLwH = static_cast<std::uint16_t>(p.below.h);
  SetArea(p.boxX, top + 1, p.boxW, listH);
  // The entry under the pointer is lit: the chosen one, unless the column
  // had to move. A press on the arrow lights none.
  std::uint16_t lit = arrow ? kNoNewSelect : EntryUnder(px, py);
  if (!arrow && lit == kNoNewSelect) lit = m.Selected;
  DrawRectangle(p.boxX - 1, top - 1, p.boxW + 2, listH + 4, kOutlineCol);
  HoriDrawLine(p.boxX, top, p.boxW, m.BackCol, F_REPLACE);
  HoriDrawLine(p.boxX, top + listH + 1, p.boxW, m.BackCol, F_REPLACE);
  for (int i = 0; i < m.Entries; ++i) DrawEntry(i, i == lit ? m.SelCol : NormalCol(m, i));
  m.NewSelect = lit;
  return true;
}

// A row of slots beside the gadget, on the side the flags ask for, or the
// other side when that one leaves the screen, or moved onto it.
bool OpenHorizontal(GadgetType& g, MultiInfoType& m) {
  OpenPopup& p = open_popup;
  const int rowW = m.SlotWide * m.Entries;
  if (m.SlotWide == 0 || rowW + 2 > ScreenWide) return false;
  const int right = p.at.x + g.Wide + 2;
  const int left = p.at.x - rowW - 2;
  const auto fits = [&](int rx) { return rx >= 1 && rx + rowW < ScreenWide; };
  int rx = (m.Flags & MUL_LEFT) ? left : right;
  if (!fits(rx)) rx = (m.Flags & MUL_LEFT) ? right : left;
  if (!fits(rx)) rx = std::clamp(rx, 1, ScreenWide - 1 - rowW);
  p.rowX = rx;
  p.above = SavedArea{rx - 1, p.at.y - 1, rowW + 2, g.Heigh + 2};
  p.below = SavedArea{};
  if (!FitsStack(p.above, p.below)) return false;
  Save(p.above);
  m.SizeUpW = static_cast<std::uint16_t>(rowW + 2);
  m.SizeUpH = static_cast<std::uint16_t>(g.Heigh + 2);
  m.SizeLwW = m.SizeLwH = 0;
  DrawRectangle(rx - 1, p.at.y - 1, rowW + 2, g.Heigh + 2, kOutlineCol);
  for (int i = 0; i < m.Entries; ++i) DrawEntry(i, NormalCol(m, i));
  DrawBox(g, m, p.at, m.PreSelCol);
  SetArea(rx, p.at.y - 1, rowW, g.Heigh + 2);
  m.NewSelect = kNoNewSelect;
  return true;
}

void Open(MsgPtrType msg, GadgetType& g, MultiInfoType& m) {
  OpenPopup& p = open_popup;
  p = OpenPopup{};
  p.gadget = &g;
  p.window = msg->ActualWin;
  p.at = MsgGadgetPos(*msg);
  p.hori = (m.Flags & MUL_HORI) != 0;
  p.boxX = BoxX(m, p.at.x);
  p.boxW = g.Wide - m.GFXWide;
  p.fh = FontHeigh(p.window ? p.window->Font : DeskTop.Font);
  PopupFresh = true;
  const bool arrow = OnArrow(g, m, p.at.x, msg->X);
  if (arrow) {
    m.Flags |= MUL_PRESSED;
    DrawArrow(g, m, p.at, true);
  }
  if (p.at.y < 1 || p.at.y + g.Heigh >= ScreenHigh) return;
  // The keyboard is cleared before the list is drawn: a row over it (the
  // channel choosers' rows are) would otherwise be painted over.
  const bool playing = ListHooks().song_playing && ListHooks().song_playing();
  if (playing && DeskTopHooks().clear_klaver) DeskTopHooks().clear_klaver();
  if (!(p.hori ? OpenHorizontal(g, m) : OpenVertical(m, arrow, msg->X, msg->Y))) return;
  if (playing) {
    if (DeskTopHooks().set_freeze) DeskTopHooks().set_freeze(true);
    p.froze = true;
  }
  p.drawn = true;
  PrimaryAdress = &g;
  PopupWindow = p.window;
}

// Takes the list off the screen, the areas back in the reverse order of
// saving, and shows the chosen entry in the box again.
void Close() {
  OpenPopup& p = open_popup;
  if (!p.drawn) return;
  GadgetType& g = *p.gadget;
  MultiInfoType& m = *Info(g);
  Restore(p.below);
  Restore(p.above);
  // The column's outline crossed the arrow's edge on the box's first row,
  // which nothing saved; an arrow still held is let go.
  m.Flags &= static_cast<std::uint16_t>(~MUL_PRESSED);
  DrawArrow(g, m, p.at, false);
  DrawBox(g, m, p.at, m.BackCol);
  // Inside a requester the displays stay paused: the requester paused them.
  if (p.froze && !DeskTop.FirstRequester && DeskTopHooks().set_freeze) DeskTopHooks().set_freeze(false);
  p = OpenPopup{};
  PrimaryAreaActive = false;
  PrimaryAdress = nullptr;
  PopupWindow = nullptr;
  SetArea(0, 0, 0, 0);
}

void Apply(GadgetType& g, MultiInfoType& m) {
  if (m.NewSelect == kNoNewSelect || m.NewSelect >= m.Entries) return;
  if (Select_List* old = EntryAt(m, m.Selected)) old->Activ = false;
  if (Select_List* chosen = EntryAt(m, m.NewSelect)) chosen->Activ = true;
  m.Selected = m.NewSelect;
  QueueAction(g, &g);
}

bool OwnsOpenList(const GadgetType& g) { return open_popup.drawn && open_popup.gadget == &g; }

// The light follows the pointer: on a new entry it moves there, outside
// the list it goes out.
void FollowPointer(MultiInfoType& m, int px, int py) {
  const std::uint16_t entry = EntryUnder(px, py);
  if (entry == m.NewSelect) return;
  if (entry != kNoNewSelect) PopupFresh = false;
  if (m.NewSelect != kNoNewSelect) DrawEntry(m.NewSelect, NormalCol(m, m.NewSelect));
  m.NewSelect = entry;
  if (entry != kNoNewSelect) DrawEntry(entry, m.SelCol);
}

}  // namespace

void PrintMultiGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  GadgetType& g = *gadget;
  MultiInfoType* m = Info(g);
  if (!m) return;
  if (Select_List* chosen = EntryAt(*m, m->Selected)) chosen->Activ = true;
  const GadgetPosType at = GadgetPos(ox, oy, g);
  DrawBox(g, *m, at, m->BackCol);
  DrawRectangle(BoxX(*m, at.x) - 1, at.y - 1, g.Wide - m->GFXWide + 2, g.Heigh + 2, kOutlineCol);
  DrawArrow(g, *m, at, (m->Flags & MUL_PRESSED) != 0);
}

void MultiGadgetPress(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  MultiInfoType* m = Info(g);
  if (!m || m->Entries < 2) return;
  if (PrimaryAreaActive && OwnsOpenList(g)) {
    const std::uint16_t entry = EntryUnder(msg->X, msg->Y);
    if (m->NewSelect != kNoNewSelect && m->NewSelect != entry) DrawEntry(m->NewSelect, NormalCol(*m, m->NewSelect));
    m->NewSelect = entry;
    if (entry != kNoNewSelect) DrawEntry(entry, m->SelCol);
    return;
  }
  ClosePopup();
  Open(msg, g, *m);
}

void MultiGadgetHold(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  MultiInfoType* m = Info(g);
  if (!m || !OwnsOpenList(g)) return;
  FollowPointer(*m, msg->X, msg->Y);
}

void MultiGadgetSlip(MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  MultiInfoType* m = Info(g);
  if (!m || m->Entries < 2) return;
  if (m->Flags & MUL_PRESSED) {
    m->Flags &= static_cast<std::uint16_t>(~MUL_PRESSED);
    DrawArrow(g, *m, OwnsOpenList(g) ? open_popup.at : MsgGadgetPos(*msg), false);
  }
  if (!OwnsOpenList(g)) return;
  // The release counts where it happens, as a last drag step.
  FollowPointer(*m, msg->X, msg->Y);
  if (PrimaryAreaActive) {
    Apply(g, *m);
    Close();
  } else if (PopupFresh) {
    // A click: the list stays for a second one.
    PrimaryAreaActive = true;
    if (!open_popup.hori) {
      if (m->NewSelect != kNoNewSelect) DrawEntry(m->NewSelect, NormalCol(*m, m->NewSelect));
      DrawEntry(m->Selected, m->PreSelCol);
    }
  } else {
    Apply(g, *m);
    Close();
    m->NewSelect = kNoNewSelect;
  }
}

void ClosePopup() { Close(); }

bool PopupOpen() { return open_popup.drawn; }

void ResetPopupState() {
  open_popup = OpenPopup{};
  PopupFresh = false;
}

}  // namespace gui
