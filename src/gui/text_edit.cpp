#include "gui/text_edit.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/window.h"
#include "pc/machine.h"
#include "shell/platform.h"

namespace gui {

bool NoInput = true;
std::uint8_t OnOffCursor = 0;

namespace {

// The blink job is queued once and re-timed: a restart of input within its
// period moves the deadline instead of queuing a second job, so the bar
// keeps its rhythm and jobs never pile up.
std::uint32_t blink_due = 0;

std::uint32_t NowTicks() {
  pc::InterruptsOff off(shell::Pc().cpu());
  return SliceTime;
}

void QueueBlink(std::int32_t ticks) { PutGFXMsg(ticks, &UpdateCursor); }

// Read from the ring itself, so that a queue emptied or made anew can never
// leave a belief in a job that is gone.
bool BlinkJobWaiting() {
  pc::InterruptsOff off(shell::Pc().cpu());
  for (std::uint16_t i = GFX_Queue.Front; i != GFX_Queue.Rear; i = static_cast<std::uint16_t>((i + 1) % MaxGFXNodes))
    if (GFXNodeRing[i].Routine == &UpdateCursor) return true;
  return false;
}

// The focused field and its geometry.
struct Field {
  GadgetType* gadget = nullptr;
  StringInfoType* info = nullptr;
  const FontType* font = nullptr;
  std::uint8_t font_no = 0;
  int x0 = 0;  // left edge
  int y0 = 0;  // text row
  int w = 0;
  int h = 0;

  std::uint8_t Char(int pos) const { return static_cast<std::uint8_t>(info->Buffer[static_cast<std::size_t>(pos - 1)]); }
  int Adv(std::uint8_t c) const { return font->AutoSpace + font->WideArray[c]; }
  int Len() const { return info->StringLen - 1; }  // n, the number of characters
  int P() const { return info->DispPos + info->CursorPos; }
  // The advances of `count` characters from position `from`.
  int Width(int from, int count) const {
    int s = 0;
    for (int i = 0; i < count && from + i <= Len(); ++i) s += Adv(Char(from + i));
    return s;
  }
};

std::uint8_t FontOf(const WindowType* window) { return window ? window->Font : DeskTop.Font; }

// The terminating zero is looked for inside the buffer only; a buffer
// without one loses its last byte to it.
void SyncLength(StringInfoType& info) {
  const char* end = static_cast<const char*>(std::memchr(info.Buffer.data(), 0, info.Buffer.size()));
  if (!end) {
    info.Buffer.back() = 0;
    end = &info.Buffer.back();
  }
  info.StringLen = static_cast<std::uint8_t>(end - info.Buffer.data() + 1);
}

bool CurrentField(Field& f) {
  GadgetType* g = DeskTop.InputChannel;
  if (!g || g->GadgetIDType != GADGET_STRING || !g->GadgetInfo) return false;
  const WindowType* window = DeskTop.InputWindow;
  f.font_no = FontOf(window);
  if (f.font_no >= Font_Lib.size() || !Font_Lib[f.font_no]) return false;
  f.gadget = g;
  f.info = static_cast<StringInfoType*>(g->GadgetInfo);
  f.font = Font_Lib[f.font_no];
  const GadgetPosType at = GadgetPos(window ? window->UpperLeftX : 0, window ? window->UpperLeftY : 0, *g);
  f.x0 = at.x;
  f.y0 = at.y + 1;
  f.w = g->Wide;
  f.h = f.font->Heigh;
  SyncLength(*f.info);
  StringInfoType& info = *f.info;
  info.DispPos = static_cast<std::int16_t>(std::clamp<int>(info.DispPos, 0, f.Len()));
  info.CursorPos = static_cast<std::int16_t>(std::clamp<int>(info.CursorPos, 0, f.Len() - info.DispPos));
  return true;
}

// The run WriteString draws from position disp + 1 within the field's width.
struct Run {
  int count = 0;
  int px = 0;
};
Run FitRun(const Field& f, int disp) {
  Run r;
  for (int pos = disp + 1; pos <= f.Len(); ++pos) {
    const std::uint8_t c = f.Char(pos);
    if (r.px + f.font->WideArray[c] >= f.w) break;
    r.px += f.Adv(c);
    ++r.count;
  }
  return r;
}

void SetView(const Field& f, int disp) {
  const Run r = FitRun(f, disp);
  f.info->DispPos = static_cast<std::int16_t>(disp);
  f.info->VisibleChars = static_cast<std::uint8_t>(r.count);
  f.info->StrPixLen = static_cast<std::uint16_t>(r.px);
}

// The smallest number of leading visible characters whose advances reach
// `need`, and their width.
Run LeadingReaching(const Field& f, int need) {
  Run r;
  while (r.px < need && r.count < f.Len() - f.info->DispPos) {
    r.px += f.Adv(f.Char(f.info->DispPos + 1 + r.count));
    ++r.count;
  }
  return r;
}

// ---- Screen pieces, in pixels from the field's left edge -------------------

void ClearStrip(const Field& f, int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, f.w);
  if (to > from) DrawFillBox(f.x0 + from, f.y0, to - from, f.h, kFieldBackCol);
}

// Moves the pixels [from, to) by delta over what lies there, filling what
// they leave with the field's colour; nothing crosses the field's edges. An
// empty part still covers its destination: what stood there is gone.
void MovePart(const Field& f, int from, int to, int delta) {
  to = std::max(to, from);
  if (delta > 0) {
    const int end = std::min(to, f.w - delta);
    if (end > from) {
      ScrollRight(f.x0 + from, f.y0, end - from, f.h, delta, kFieldBackCol);
    } else {
      ClearStrip(f, from, to + delta);
    }
  } else if (delta < 0) {
    const int n = -delta;
    from = std::max(from, n);
    to = std::min(to, f.w);
    if (to > from) {
      ScrollLeft(f.x0 + from, f.y0, to - from, f.h, n, kFieldBackCol);
    } else {
      ClearStrip(f, from - n, from);
    }
  }
}

void DrawChars(const Field& f, int px, int pos, int count) {
  if (count <= 0 || px >= f.w) return;
  const std::string_view text(&f.info->Buffer[static_cast<std::size_t>(pos - 1)], static_cast<std::size_t>(count));
  WriteString(f.x0 + px, f.y0, static_cast<std::uint16_t>(f.w - px), 0, text, f.font_no);
}

// The screen is right for the first m characters of the view; pixels up to
// `extent` may still hold old ink. Clears that and draws the characters that
// come into view after the m.
void FinishRight(const Field& f, int m, int extent) {
  m = std::clamp(m, 0, static_cast<int>(f.info->VisibleChars));
  const int s = f.Width(f.info->DispPos + 1, m);
  ClearStrip(f, s, extent);
  DrawChars(f, s, f.info->DispPos + 1 + m, f.info->VisibleChars - m);
}

void RedrawField(const Field& f) {
  OffCursor();
  ClearStrip(f, 0, f.w);
  const int disp = f.info->DispPos;
  const std::string_view text(&f.info->Buffer[static_cast<std::size_t>(disp)],
                              f.info->Buffer.size() - static_cast<std::size_t>(disp));
  WriteString(f.x0, f.y0, static_cast<std::uint16_t>(f.w), 0, text, f.font_no);
  f.info->VisibleChars = Number_Of_Chars;
  f.info->StrPixLen = Number_Of_Pixels;
}

// Fields narrower than one step's scroll assumes could leave the cursor
// beyond the visible part; then the view follows the cursor.
void KeepCursorInView(const Field& f) {
  StringInfoType& info = *f.info;
  if (info.CursorPos <= info.VisibleChars) return;
  const int p = f.P();
  int disp = info.DispPos;
  do {
    ++disp;
  } while (disp < p && p - disp > FitRun(f, disp).count);
  info.DispPos = static_cast<std::int16_t>(disp);
  info.CursorPos = static_cast<std::int16_t>(p - disp);
  RedrawField(f);
}

void RemoveChar(const Field& f, int pos) {
  char* b = f.info->Buffer.data();
  std::memmove(b + pos - 1, b + pos, static_cast<std::size_t>(f.info->StringLen - pos));
  --f.info->StringLen;
}

void InsertChar(const Field& f, int pos, std::uint8_t c) {
  char* b = f.info->Buffer.data();
  std::memmove(b + pos, b + pos - 1, static_cast<std::size_t>(f.info->StringLen - pos + 1));
  b[pos - 1] = static_cast<char>(c);
  ++f.info->StringLen;
}

void PlaceCursor(const Field& f) {
  KeepCursorInView(f);
  GotoCursorXY(static_cast<unsigned>(f.info->CursorPos), 0);
}

void InsertAtEnd(const Field& f, int w) {
  StringInfoType& info = *f.info;
  const int old_disp = info.DispPos;
  const int old_vis = info.VisibleChars;
  const int old_px = info.StrPixLen;
  const int free = f.w - old_px;
  const int k = w <= free ? 0 : LeadingReaching(f, w - free).count;
  int disp = old_disp + k;
  // The view runs to the end of the text.
  while (disp + FitRun(f, disp).count < f.Len()) ++disp;
  SetView(f, disp);
  const int gone = disp - old_disp;
  if (gone > 0 && gone >= old_vis) {
    RedrawField(f);
  } else {
    const int gone_px = f.Width(old_disp + 1, gone);
    MovePart(f, gone_px, old_px, -gone_px);
    FinishRight(f, old_vis - gone, old_px - gone_px);
  }
  info.CursorPos = static_cast<std::int16_t>(f.Len() - disp);
}

void InsertInside(const Field& f, std::uint8_t c, int w) {
  StringInfoType& info = *f.info;
  const int cp = info.CursorPos;
  const int old_disp = info.DispPos;
  const int old_vis = info.VisibleChars;
  const int old_px = info.StrPixLen;
  const int p = old_disp + cp;  // c now stands at p + 1
  const int o = f.Width(old_disp + 1, cp);
  const int room = f.w - o;
  // The last visible character after the cursor is now one further right.
  const int last = cp < old_vis ? f.Adv(f.Char(old_disp + old_vis + 1)) : w;
  int d = 0;
  if (room < w + last) {
    const int follow = std::min(9, f.Len() - (p + 1));
    const int a = w + f.Width(p + 2, follow);
    if (room < a) d = std::min(LeadingReaching(f, a - room).count, cp + 1);
  }
  // The part from the cursor moves right by w, c goes into the gap, and
  // what fell off the right end is cleared.
  MovePart(f, o, old_px, w);
  DrawChars(f, o, p + 1, 1);
  SetView(f, old_disp);
  FinishRight(f, info.VisibleChars, std::min(f.w, old_px + w));
  if (d > 0) {
    const Run seen{info.VisibleChars, info.StrPixLen};
    const int d_px = f.Width(old_disp + 1, d);
    SetView(f, old_disp + d);
    if (d >= seen.count) {
      RedrawField(f);
    } else {
      MovePart(f, d_px, seen.px, -d_px);
      FinishRight(f, seen.count - d, seen.px - d_px);
    }
  }
  info.CursorPos = static_cast<std::int16_t>(cp + 1 - d);
}

// Scrolls the view left by d leading characters (they leave at the left).
void ScrollOutLeft(const Field& f, int d) {
  StringInfoType& info = *f.info;
  const int old_vis = info.VisibleChars;
  const int old_px = info.StrPixLen;
  const int d_px = f.Width(info.DispPos + 1, d);
  SetView(f, info.DispPos + d);
  if (d >= old_vis) {
    RedrawField(f);
    return;
  }
  MovePart(f, d_px, old_px, -d_px);
  FinishRight(f, old_vis - d, old_px - d_px);
}

// Brings m hidden characters back in at the left; the rest of the view
// moves right by their width.
void ScrollInLeft(const Field& f, int m, int keep_from_px, int keep_count) {
  StringInfoType& info = *f.info;
  const int old_px = info.StrPixLen;
  const int disp = info.DispPos - m;
  const int m_px = f.Width(disp + 1, m);
  SetView(f, disp);
  const int delta = m_px - keep_from_px;
  MovePart(f, keep_from_px, old_px, delta);
  ClearStrip(f, 0, std::min(keep_from_px, m_px));
  DrawChars(f, 0, disp + 1, m);
  FinishRight(f, m + keep_count, std::min(f.w, old_px + delta));
}

}  // namespace

// ---- Cursor ----------------------------------------------------------------

void PrintCursor(int x, int y, int h, std::uint8_t col) {
  // The line primitive guards the pointer over the bar's area.
  for (int i = 0; i < CursorWide; ++i) VertDrawLine(x + i, y, h, static_cast<std::uint8_t>(col ^ CursorColor), F_XOR);
  OnOffCursor ^= 1;
}

void SetCursor(int x, int y) {
  if (NoInput) {
    PrintCursor(x - 1, y, DeskTop.InputCursorHigh, DeskTop.InputBackCol);
    NoInput = false;
    blink_due = NowTicks() + kCursorBlinkTicks;
    if (!BlinkJobWaiting()) QueueBlink(kCursorBlinkTicks);
  } else {
    if (OnOffCursor == 1) PrintCursor(DeskTop.InputCursorX - 1, DeskTop.InputCursorY, DeskTop.InputCursorHigh, DeskTop.InputBackCol);
    PrintCursor(x - 1, y, DeskTop.InputCursorHigh, DeskTop.InputBackCol);
  }
  DeskTop.InputCursorX = static_cast<std::uint16_t>(x);
  DeskTop.InputCursorY = static_cast<std::uint16_t>(y);
}

void UpdateCursor(MsgPtrType /*msg*/) {
  if (NoInput) return;
  const auto early = static_cast<std::int32_t>(blink_due - NowTicks());
  if (early > 0) {
    QueueBlink(early);
    return;
  }
  PrintCursor(DeskTop.InputCursorX - 1, DeskTop.InputCursorY, DeskTop.InputCursorHigh, DeskTop.InputBackCol);
  blink_due = NowTicks() + kCursorBlinkTicks;
  QueueBlink(kCursorBlinkTicks);
}

void OffCursor() {
  if (NoInput || OnOffCursor != 1) return;
  PrintCursor(DeskTop.InputCursorX - 1, DeskTop.InputCursorY, DeskTop.InputCursorHigh, DeskTop.InputBackCol);
  OnOffCursor = 0;
}

void EndCursor() {
  if (NoInput) return;
  OffCursor();
  OnOffCursor = 0;
  NoInput = true;
  if (DeskTop.InputChannel) DeskTop.InputChannel->Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  DeskTop.InputChannel = nullptr;
}

void InstallKeybord() {
  NoInput = true;
  OnOffCursor = 0;
  {
    pc::Machine& machine = shell::Pc();
    pc::InterruptsOff off(machine.cpu());
    machine.bios().SetKeyBufferHead(machine.bios().KeyBufferTail());
  }
  DeskTop.InputChannel = nullptr;
}

void GotoCursorXY(unsigned k, int /*y*/) {
  Field f;
  if (!CurrentField(f)) return;
  int s = 0;
  unsigned walked = 0;
  for (int pos = f.info->DispPos + 1; walked < k && pos <= f.Len(); ++pos, ++walked) s += f.Adv(f.Char(pos));
  f.info->CursorPos = static_cast<std::int16_t>(walked);
  SetCursor(f.x0 + s, f.y0);
}

void TakeInputFocus(GadgetType& gadget, WindowType* window) {
  if (DeskTop.InputChannel == &gadget) return;
  if (DeskTop.InputChannel) DeskTop.InputChannel->Flags &= static_cast<std::uint16_t>(~GAD_SELECT);
  gadget.Flags |= GAD_SELECT;
  DeskTop.InputWindow = window;
  DeskTop.InputChannel = &gadget;
  DeskTop.InputBackCol = kFieldBackCol;
  DeskTop.InputCursorHigh = FontHeigh(FontOf(window));
}

int EffectiveMaxChars(const StringInfoType& info) { return std::min<int>(info.MaxChars, kMaxStringChars); }

bool CursorBlinkQueued() { return BlinkJobWaiting(); }

// ---- Editing ---------------------------------------------------------------

void StringNormInsert(std::uint8_t c) {
  Field f;
  if (!CurrentField(f)) return;
  // Control characters have no glyphs.
  if (c < 32 || c == 127) return;
  if (f.info->StringLen >= EffectiveMaxChars(*f.info)) return;
  OffCursor();
  const int p = f.P();
  const bool at_end = p == f.Len();
  InsertChar(f, p + 1, c);
  const int w = f.Adv(c);
  if (at_end) {
    InsertAtEnd(f, w);
  } else {
    InsertInside(f, c, w);
  }
  PlaceCursor(f);
}

void StringBackSpace() {
  Field f;
  if (!CurrentField(f)) return;
  StringInfoType& info = *f.info;
  const int cp = info.CursorPos;
  if (cp <= 0) return;
  OffCursor();
  const int p = f.P();
  const int g = f.Adv(f.Char(p));
  const int o = f.Width(info.DispPos + 1, cp);
  const int old_vis = info.VisibleChars;
  const int old_px = info.StrPixLen;
  RemoveChar(f, p);
  if (cp == 1 && info.DispPos > 0) {
    const int m = std::min<int>(info.DispPos, StringMoveNum);
    ScrollInLeft(f, m, g, old_vis - 1);
    info.CursorPos = static_cast<std::int16_t>(m);
  } else {
    SetView(f, info.DispPos);
    MovePart(f, o, old_px, -g);
    FinishRight(f, old_vis - 1, old_px - g);
    info.CursorPos = static_cast<std::int16_t>(cp - 1);
  }
  PlaceCursor(f);
}

void StringDelete() {
  Field f;
  if (!CurrentField(f)) return;
  StringInfoType& info = *f.info;
  const int p = f.P();
  if (p == f.Len()) return;
  OffCursor();
  const int cp = info.CursorPos;
  const int o = f.Width(info.DispPos + 1, cp);
  const int g = f.Adv(f.Char(p + 1));
  const int old_vis = info.VisibleChars;
  const int old_px = info.StrPixLen;
  RemoveChar(f, p + 1);
  SetView(f, info.DispPos);
  if (cp < old_vis) {
    MovePart(f, o + g, old_px, -g);
    FinishRight(f, old_vis - 1, old_px - g);
  } else {
    FinishRight(f, old_vis, old_px);
  }
  PlaceCursor(f);
}

void StringLeft() {
  Field f;
  if (!CurrentField(f)) return;
  StringInfoType& info = *f.info;
  const int cp = info.CursorPos;
  if (cp <= 1 && info.DispPos > 0) {
    OffCursor();
    const int m = std::min<int>(info.DispPos, StringMoveNum);
    ScrollInLeft(f, m, 0, info.VisibleChars);
    info.CursorPos = static_cast<std::int16_t>(cp + m - 1);
  } else if (cp > 0) {
    info.CursorPos = static_cast<std::int16_t>(cp - 1);
  } else {
    return;
  }
  PlaceCursor(f);
}

void StringRight() {
  Field f;
  if (!CurrentField(f)) return;
  StringInfoType& info = *f.info;
  if (f.P() == f.Len()) return;
  const int cp = info.CursorPos;
  if (cp < info.VisibleChars - 1) {
    info.CursorPos = static_cast<std::int16_t>(cp + 1);
  } else {
    const int hidden = f.Len() - info.DispPos - info.VisibleChars;
    const int m = std::min(hidden, StringMoveNum);
    const int need = f.Width(info.DispPos + info.VisibleChars + 1, m);
    const int free = f.w - info.StrPixLen;
    int d = 0;
    if (free < need) d = std::min(LeadingReaching(f, need - free).count, cp + 1);
    if (d > 0) {
      OffCursor();
      ScrollOutLeft(f, d);
    }
    info.CursorPos = static_cast<std::int16_t>(cp + 1 - d);
  }
  PlaceCursor(f);
}

void StringHome() {
  Field f;
  if (!CurrentField(f)) return;
  if (f.P() == 0) return;
  f.info->DispPos = 0;
  RedrawField(f);
  GotoCursorXY(0, 0);
}

void StringEnd() {
  Field f;
  if (!CurrentField(f)) return;
  if (f.Len() > 0 && f.P() == f.Len()) return;
  int disp = 0;
  while (disp + FitRun(f, disp).count < f.Len()) ++disp;
  f.info->DispPos = static_cast<std::int16_t>(disp);
  RedrawField(f);
  GotoCursorXY(static_cast<unsigned>(f.info->StringLen - disp), 0);
}

void StringReturn() {
  GadgetType* g = DeskTop.InputChannel;
  if (g && g->UserData) PutSys(g->UserData, nullptr, DAT_UNDEF);
  EndCursor();
}

void StringGadgetPress(MsgPtrType msg) {
  if (!msg || !msg->ActualGad || !msg->ActualGad->GadgetInfo) return;
  GadgetType& g = *msg->ActualGad;
  TakeInputFocus(g, msg->ActualWin);
  Field f;
  if (!CurrentField(f)) return;
  StringInfoType& info = *f.info;
  const int a = f.x0;
  // A press left of the field (it cannot happen through the hit test)
  // counts as one on its left edge.
  const int e = std::clamp(msg->X - a, 0, static_cast<int>(info.StrPixLen));
  int i = info.DispPos;
  int s = 0;
  while (i + 1 <= f.Len() && s < e) {
    ++i;
    s += f.Adv(f.Char(i));
  }
  if (i == info.DispPos) {
    info.CursorPos = 0;
  } else if (i + 1 <= f.Len() || s > e) {
    // On character i: the nearer boundary; an exact half goes before it.
    const int adv = f.Adv(f.Char(i));
    if (s - e < adv / 2) {
      info.CursorPos = static_cast<std::int16_t>(i - info.DispPos);
    } else {
      info.CursorPos = static_cast<std::int16_t>(i - info.DispPos - 1);
      s -= adv;
    }
  } else {
    info.CursorPos = static_cast<std::int16_t>(i - info.DispPos);
  }
  const bool at_left = s == 0;
  const bool at_right = s == info.StrPixLen;
  SetCursor(a + s, f.y0);
  if (at_left) StringLeft();
  if (at_right) StringRight();
}

void ResetTextEditState() {
  NoInput = true;
  OnOffCursor = 0;
  blink_due = 0;
}

}  // namespace gui
