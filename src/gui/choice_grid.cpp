/*
 * Draws, lights and chooses the entries of two fixed grids with one set of routines, Print, Press,
 * Hold and Slip, each given a GridKind that supplies the cell geometry, hit test, names and
 * double-click hook. A mouse message becomes an entry through EntryUnder; Press lights it, Hold
 * moves the light along by way of Follow, and Slip turns the lit entry into the chosen one and
 * queues the gadget's action. NewPos and SelPos in the gadget's InstrInfoType carry the state
 * between these calls. The exported functions just bind the instrument or the drum set GridKind.
 */
#include "gui/choice_grid.h"

#include <cstring>
#include <string_view>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/gadget_input.h"
#include "gui/layers.h"
#include "gui/list_hooks.h"
#include "shell/language.h"

namespace gui {
namespace {

constexpr std::uint8_t kFrameCol = 1;
constexpr std::uint8_t kUnderPointerCol = 7;
constexpr std::uint8_t kChosenCol = 10;
constexpr std::uint8_t kNormalCol = 15;
constexpr std::uint8_t kNameFont = 1;
constexpr std::uint8_t kNamePen = 0;
constexpr int kDrumCellWide = 82;

// Where a grid's entry lies, relative to the gadget: its column's left
// edge, its row's top line and the column's width.
struct CellType {
  int x = 0;
  int y = 0;
  int wide = 0;
  bool lower = false;  // in the instrument grid's lower block
};

// What tells the two grids apart.
struct GridKind {
  int entries;
  CellType (*cell)(int entry);
  // The entry at a position relative to the gadget, or kNoGridEntry.
  int (*entry_at)(int dx, int dy);
  std::string_view (*name)(int entry);
  // Held as a pointer to member, so Press reads the hook from ListHooks() at the moment of the
  // double click and not when the constant is built.
  SysType ListGadgetHooks::*double_proc;
};

// strnlen stops at the array's size, so a name that fills its array with no terminating zero is
// still read correctly.
std::string_view Name(const shell::ShortNameType& n) { return {n.data(), strnlen(n.data(), n.size())}; }

// Entries run down a column first, then on to the next column. Entry 75 is in the lower block with
// k = 11, so column 1, row 3: x = 72, y = 36 + 97 = 133.
CellType InstrCell(int e) {
  const int k = e % kInstrBlockEntries;
  const bool lower = e >= kInstrBlockEntries;
  return {kGridCellWide * (k / 8), kGridCellHigh * (k % 8) + (lower ? kGridLowerBlock : 0), kGridCellWide, lower};
}

// Rows of the upper block end at 96; the row in between belongs to
// neither block.
int InstrEntryAt(int dx, int dy) {
  // Negative offsets must go first: integer division rounds toward zero, so dx = -5 would
  // otherwise count as column 0.
  if (dx < 0 || dy < 0) return kNoGridEntry;
  const int column = dx / kGridCellWide;
  const bool lower = dy >= kGridLowerBlock;
  const int row = (lower ? dy - kGridLowerBlock : dy) / kGridCellHigh;
  if (column >= 8 || row >= 8) return kNoGridEntry;
  // Inverse of InstrCell: dx = 80, dy = 135 gives column 1 and row (135 - 97) / 12 = 3 of the
  // lower block, hence 8 + 3 + 64 = 75.
  return column * 8 + row + (lower ? kInstrBlockEntries : 0);
}

std::string_view InstrName(int e) { return Name(shell::Instruments[static_cast<std::size_t>(e)]); }

CellType DrumCell(int e) { return {0, kGridCellHigh * e, kDrumCellWide, false}; }

// The column width is not tested here; EntryUnder has already turned away a pointer outside the
// gadget.
int DrumEntryAt(int dx, int dy) {
  if (dx < 0 || dy < 0) return kNoGridEntry;
  const int e = dy / kGridCellHigh;
  return e < kDrumGridEntries ? e : kNoGridEntry;
}

std::string_view DrumName(int e) { return Name(shell::DrumSets[static_cast<std::size_t>(e)]); }

constexpr GridKind kInstrGrid{2 * kInstrBlockEntries, &InstrCell, &InstrEntryAt, &InstrName,
                              &ListGadgetHooks::change_instr_double};
constexpr GridKind kDrumGrid{kDrumGridEntries, &DrumCell, &DrumEntryAt, &DrumName,
                             &ListGadgetHooks::change_drum_double};

InstrInfoType* Info(GadgetType& g) { return static_cast<InstrInfoType*>(g.GadgetInfo); }

bool Valid(const GridKind& kind, int entry) { return entry >= 0 && entry < kind.entries; }

void WriteName(const GridKind& kind, int x, int y, int entry, const CellType& c) {
  WriteString(x + c.x + 3, y + c.y, static_cast<std::uint16_t>(c.wide - 3), kNamePen, kind.name(entry), kNameFont);
}

// An entry in colour `col`: its cell inside the requester's frame lines,
// then its name. "None" (255) and entries off the grid draw nothing.
void DrawEntry(const GridKind& kind, GadgetPosType at, int entry, std::uint8_t col) {
  if (!Valid(kind, entry)) return;
  const CellType c = kind.cell(entry);
  DrawFillBox(at.x + c.x + 2, at.y + c.y + 1, c.wide - 2, kGridCellHigh - 1, col);
  WriteName(kind, at.x, at.y, entry, c);
}

std::uint8_t RestingCol(const InstrInfoType& info, int entry) { return entry == info.SelPos ? kChosenCol : kNormalCol; }

// The entry under the pointer: none outside the gadget.
int EntryUnder(const GridKind& kind, const Msgtype& msg) {
  if (!PointerInside(msg)) return kNoGridEntry;
  const GadgetPosType at = MsgGadgetPos(msg);
  const int e = kind.entry_at(msg.X - at.x, msg.Y - at.y);
  return Valid(kind, e) ? e : kNoGridEntry;
}

void Print(const GridKind& kind, int ox, int oy, GadgetType& g, int outlineDy, int outlineExtra) {
  const InstrInfoType* info = Info(g);
  if (!info) return;
  const GadgetPosType at = GadgetPos(ox, oy, g);
  DrawRectangle(at.x, at.y + outlineDy, g.Wide + 2, g.Heigh + outlineExtra, kFrameCol);
  if (!Valid(kind, info->SelPos)) return;
  const CellType c = kind.cell(info->SelPos);
  DrawFillBox(at.x + c.x + 1, at.y + c.y + (c.lower ? 1 : 0), c.wide - 1, kGridCellHigh, kChosenCol);
  WriteName(kind, at.x, at.y, info->SelPos, c);
}

// A drag step: the light follows the pointer and goes out off the grid.
void Follow(const GridKind& kind, const Msgtype& msg, InstrInfoType& info) {
  // NewPos holds 255 while nothing is lit, the same value EntryUnder gives off the grid, so a
  // pointer that stays outside or within one entry causes no redraw.
  const int entry = EntryUnder(kind, msg);
  if (entry == info.NewPos) return;
  const GadgetPosType at = MsgGadgetPos(msg);
  // The old entry must be repainted before NewPos is overwritten, as NewPos is the only record of
  // what is lit.
  DrawEntry(kind, at, info.NewPos, RestingCol(info, info.NewPos));
  info.NewPos = static_cast<std::uint8_t>(entry);
  DrawEntry(kind, at, entry, kUnderPointerCol);
}

void Slip(const GridKind& kind, MsgPtrType msg);

void Press(const GridKind& kind, MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  InstrInfoType* info = Info(g);
  if (!info) return;
  g.Flags |= GAD_SELECT;
  info->NewPos = static_cast<std::uint8_t>(EntryUnder(kind, *msg));
  DrawEntry(kind, MsgGadgetPos(*msg), info->NewPos, kUnderPointerCol);
  if (msg->LButton != 2 || !(g.Flags & GAD_DOUBLE) || !g.UserData) return;
  // The second click counts as a double click only on the entry that is already chosen; a second
  // click elsewhere goes to RestartDoubleClick instead.
  if (info->NewPos != kNoGridEntry && info->NewPos == info->SelPos) {
    ForgetPressedGadget();
    // The release is carried out at once, which puts the gadget's own action in the queue ahead of
    // the double-click procedure.
    Slip(kind, msg);
    if (SysType proc = ListHooks().*kind.double_proc) PutSys(proc, nullptr, DAT_DOUBLE);
  } else {
    RestartDoubleClick();
  }
}

void Hold(const GridKind& kind, MsgPtrType msg) {
  if (InstrInfoType* info = Info(*msg->ActualGad)) Follow(kind, *msg, *info);
}

void Slip(const GridKind& kind, MsgPtrType msg) {
  GadgetType& g = *msg->ActualGad;
  InstrInfoType* info = Info(g);
  if (!info) return;
  g.Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  Follow(kind, *msg, *info);
  const GadgetPosType at = MsgGadgetPos(*msg);
  // A release off the grid keeps the old choice and queues no action; GAD_SELECT has been cleared
  // by then in either case.
  if (info->NewPos == kNoGridEntry) return;
  const int old = info->SelPos;
  DrawEntry(kind, at, info->NewPos, kChosenCol);
  DrawEntry(kind, at, old, kNormalCol);
  info->SelPos = info->NewPos;
  // When the chosen entry is clicked again, old equals NewPos and the line that paints old in the
  // normal colour has just wiped the highlight, so it is painted once more.
  DrawEntry(kind, at, info->SelPos, kChosenCol);
  QueueAction(g, &g);
}

}  // namespace

void PrintInstrGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  Print(kInstrGrid, ox, oy, *gadget, -1, 4);
}
void InstrGadgetPress(MsgPtrType msg) { Press(kInstrGrid, msg); }
void InstrGadgetHold(MsgPtrType msg) { Hold(kInstrGrid, msg); }
void InstrGadgetSlip(MsgPtrType msg) { Slip(kInstrGrid, msg); }

void PrintDrumGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  Print(kDrumGrid, ox, oy, *gadget, 0, 3);
}
void DrumGadgetPress(MsgPtrType msg) { Press(kDrumGrid, msg); }
void DrumGadgetHold(MsgPtrType msg) { Hold(kDrumGrid, msg); }
void DrumGadgetSlip(MsgPtrType msg) { Slip(kDrumGrid, msg); }

}  // namespace gui
