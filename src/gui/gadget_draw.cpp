/*
 * Draws gadgets and keeps their pictures in step with their state. PrintGadget skips invisible
 * gadgets and calls the draw routine of the gadget's kind, which turns the window origin into a
 * screen position and picks the normal or selected look from the flags. ModifyGadget changes the
 * state first and then draws through the same path. Drawing a text field does more than paint: it
 * also recomputes the lengths and view position in its info record and may move the input focus.
 */
#include "gui/gadget_draw.h"

#include <algorithm>
#include <string_view>

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_kinds.h"
#include "gui/gfx.h"
#include "gui/layers.h"
#include "gui/text_edit.h"
#include "gui/window.h"

namespace gui {
namespace {

constexpr std::uint8_t kButtonFace = 4;
constexpr std::uint8_t kFieldColour = 15;

bool Selected(const GadgetType& g) { return (g.Flags & GAD_SELECT) != 0; }

std::uint8_t FontOfWindow(const WindowType* window) { return window ? window->Font : DeskTop.Font; }

void PrintTextButton(int x, int y, const GadgetType& g) {
  const int w = g.Wide;
  const int h = g.Heigh;
  DrawFillBox(x, y, w, h, kButtonFace);
  // The outline lies one pixel outside the gadget's own rectangle, so neighbours need room for it.
  DrawRectangle(x - 1, y - 1, w + 2, h + 2, 0);
  int shift = 0;
  if (Selected(g)) {
    VertDrawLine(x, y, h, 5, F_REPLACE);
    HoriDrawLine(x, y, w, 5, F_REPLACE);
    VertDrawLine(x + 1, y + 1, h - 2, 3, F_REPLACE);
    HoriDrawLine(x + 1, y + 1, w - 2, 3, F_REPLACE);
    // The text moves 2 pixels right and down with the pressed look.
    shift = 2;
  } else {
    DrawCol3Rect(x, y, w, h, 15, 4, 5);
    DrawCol3Rect(x + 1, y + 1, w - 2, h - 2, 3, 4, 5);
    // These two pixels lie on the frames just drawn, so they have to come after them.
    SetPix(x, y + h - 2, 3);
    SetPix(x + w - 2, y, 3);
  }
  // Without a text there is no font to centre by; the button stays blank.
  if (!g.Text) return;
  // A height of 14 with a font 10 high puts the text 2 rows down.
  const int textY = y + (h - FontHeigh(g.Text->Font)) / 2;
  // The x passed is the button's middle, so the text is centred only if its record says
  // ALIGN_CENTER.
  WriteTextStruc(x + w / 2 + shift, textY + shift, g.Text);
}

void PrintThreeState(int x, int y, const GadgetType& g) {
  const auto* info = static_cast<const ThreeStateInfoType*>(g.GadgetInfo);
  // Status 1 takes both pictures from the info record; any other status, or no info record, uses
  // the gadget's own pair.
  const bool second = info && info->Status == 1;
  const RenderType& normal = second ? info->GadgetRender : g.GadgetRender;
  const RenderType& select = second ? info->SelectRender : g.SelectRender;
  DrawRender(x, y, g.Wide, g.Heigh, Selected(g) ? select : normal);
}

}  // namespace

GadgetPosType GadgetOrigin(const WindowType* window) {
  if (!window) return {0, 0};
  return {window->UpperLeftX, window->UpperLeftY};
}

void DrawRender(int x, int y, int w, int h, const RenderType& render, int rowOffset) {
  if (render.GFX == GFX_None || render.GFX > kGfxSlots || w <= 0 || h <= 0) return;
  const GfxBitmap& bitmap = GfxBitmaps[render.GFX];
  const long row = static_cast<long>(render.Ypos) + rowOffset;
  // A bitmap row holds Wide bytes for each of the four planes.
  const long stride = 4L * render.Wide;
  // A picture that does not fit its bitmap is left out whole, not clipped. A width of 17 needs 3
  // bytes per plane; with Wide = 10, 12 rows from row 20 need 32 * 40 = 1280 stored bytes.
  const bool inside =
      row >= 0 && render.XPos + (w + 7) / 8 <= render.Wide && (row + h) * stride <= static_cast<long>(bitmap.stored);
  if (!inside) return;
  SetBoxSprite(x, y, w, h, static_cast<int>(row), render.XPos, render.Wide, GFX_Lib[render.GFX]);
}

void DrawBevelBox(int x, int y, int w, int h, std::uint8_t fill) {
  DrawFillBox(x, y, w, h, fill);
  DrawCol3Rect(x, y, w, h, 15, 4, 5);
  DrawCol3Rect(x + 1, y + 1, w - 2, h - 2, 3, 4, 5);
}

void PrintBoolGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  const GadgetType& g = *gadget;
  const GadgetPosType p = GadgetPos(ox, oy, g);
  // The three-state flag is tested first and wins over GAD_TEXT when both are set.
  if (g.Flags & GAD_THREESTATE) {
    PrintThreeState(p.x, p.y, g);
  } else if (g.Flags & GAD_TEXT) {
    PrintTextButton(p.x, p.y, g);
  } else {
    DrawRender(p.x, p.y, g.Wide, g.Heigh, Selected(g) ? g.SelectRender : g.GadgetRender);
    const int shift = Selected(g) ? 2 : 0;
    if (g.Text) WriteTextStruc(p.x + shift, p.y + shift, g.Text);
  }
}

void PrintStringGadget(int ox, int oy, GadgetType* gadget, WindowType* window) {
  GadgetType& g = *gadget;
  auto* info = static_cast<StringInfoType*>(g.GadgetInfo);
  if (!info) return;
  const GadgetPosType p = GadgetPos(ox, oy, g);
  const std::string_view text(info->Buffer.data(), info->Buffer.size());
  info->StringLen = static_cast<std::uint8_t>(StrLen(text));
  // The fill below would take the bar with it while OnOffCursor still
  // says it is drawn.
  const bool focused = DeskTop.InputChannel == &g;
  // Has to be read before DispPos is cleared below. DispPos 3 and CursorPos 4 give index 7; if
  // only 5 characters fit afterwards, the cursor goes to 5.
  const int before_cursor = info->DispPos + info->CursorPos;
  if (focused) OffCursor();
  DrawFillBox(p.x - 2, p.y, g.Wide + 4, g.Heigh, kFieldColour);
  DrawRectangle(p.x - 3, p.y - 1, g.Wide + 6, g.Heigh + 2, 0);
  info->DispPos = 0;
  if (info->Flags & STR_PRESELECT) {
    // The field takes the keyboard focus as it appears, its cursor at the
    // end of the text.
    TakeInputFocus(g, window);
    // On this path the routine writes no text itself and leaves the rest to StringEnd, which works
    // on the field that has just taken the focus.
    info->CursorPos = 0;
    StringEnd();
    return;
  }
  WriteString(p.x, p.y + 1, static_cast<std::uint16_t>(g.Wide), 0, text, FontOfWindow(window));
  // Copied at once, because the next WriteString overwrites both counts.
  info->VisibleChars = Number_Of_Chars;
  info->StrPixLen = Number_Of_Pixels;
  // The view starts again at the first character: the cursor keeps its
  // place in the text where that is still in view, else it stops at the
  // view's end.
  if (focused) GotoCursorXY(static_cast<unsigned>(std::clamp<int>(before_cursor, 0, info->VisibleChars)), 0);
}

void PrintScrewGadget(int ox, int oy, GadgetType* gadget, WindowType* /*window*/) {
  const GadgetType& g = *gadget;
  const auto* info = static_cast<const ScrewInfoType*>(g.GadgetInfo);
  if (!info) return;
  const GadgetPosType p = GadgetPos(ox, oy, g);
  // The positions are stacked with a stride of H - 1 rows; the render's own
  // Ypos is not used.
  RenderType render = Selected(g) ? g.SelectRender : g.GadgetRender;
  // Changes a local copy, so the gadget's own render record keeps its Ypos.
  render.Ypos = 0;
  // Neighbouring positions share one bitmap row: with a height of 20, position 7 starts at row 133
  // and position 8 at row 152.
  DrawRender(p.x, p.y, g.Wide, g.Heigh, render, (g.Heigh - 1) * info->ScrewPos);
}

void PrintGadget(int x, int y, GadgetType* gadget, WindowType* window) {
  if (!gadget || (gadget->Flags & GAD_INVISIBLE)) return;
  const GadgetKindType& kind = GadgetKind(gadget->GadgetIDType);
  if (kind.Draw) kind.Draw(x, y, gadget, window);
}

// A three-state gadget uses only status, the others only select. When the state already matches,
// nothing is drawn. The window must be the one that holds the gadget, since its corner gives the
// origin.
void ModifyGadget(bool select, std::uint8_t status, GadgetType* gadget, WindowType* window) {
  if (!gadget) return;
  if (gadget->Flags & GAD_THREESTATE) {
    auto* info = static_cast<ThreeStateInfoType*>(gadget->GadgetInfo);
    if (!info || info->Status == status) return;
    info->Status = status;
  } else {
    if (((gadget->Flags & GAD_SELECT) != 0) == select) return;
    // The test above has shown that the flag differs from select, so flipping it gives the wanted
    // state.
    gadget->Flags ^= GAD_SELECT;
  }
  const GadgetPosType origin = GadgetOrigin(window);
  PrintGadget(origin.x, origin.y, gadget, window);
}

}  // namespace gui
