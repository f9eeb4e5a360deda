/*
 * Turns chains of typed records into drawing calls and rebuilds the desktop from them.
 * DrawGFXLayer looks up each record's kind in kLayerDraw, and the chosen adapter casts the untyped
 * record and draws it relative to the chain's origin. RedrawScreen paints back to front, so later
 * steps cover earlier ones. The desktop's chains and readouts come from hooks that may be missing.
 */
#include "gui/layers.h"

#include <array>

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_calls.h"
#include "gui/gfx.h"

namespace gui {
namespace {

// Gives null for a slot above kGfxSlots, so a bad record cannot read past GFX_Lib; the bitmap
// adapters then draw nothing.
const std::uint8_t* Bitmap(std::uint8_t slot) { return slot <= kGfxSlots ? GFX_Lib[slot] : nullptr; }

// The adapters share one signature so that they fit the table. Each cast relies on the kind: a
// record listed under the wrong GFXType would be read with the wrong layout.
void DrawTxt(int x, int y, void* r) { WriteTextStruc(x, y, static_cast<TextType*>(r)); }
void DrawPTxt(int x, int y, void* r) { WritePTextStruc(x, y, static_cast<TextPType*>(r)); }

void DrawRect(int x, int y, void* r) {
  const auto& k = *static_cast<RectType*>(r);
  DrawRectangle(x + k.x, y + k.y, k.w, k.h, k.Col);
}

void DrawFill(int x, int y, void* r) {
  const auto& k = *static_cast<FillBoxType*>(r);
  DrawFillBox(x + k.x, y + k.y, k.w, k.h, k.Col);
}

void DrawMaskGfx(int x, int y, void* r) {
  const auto& k = *static_cast<MaskGFX_Type*>(r);
  const std::uint8_t* bitmap = Bitmap(k.GFX);
  if (!bitmap) return;
  SetSprite(x + k.x, y + k.y, k.Wide, k.Heigh, k.Ypos, k.YposM, static_cast<std::uint8_t>(k.XPos),
            static_cast<std::uint8_t>(k.XPosM), static_cast<std::uint8_t>(k.BmpWide), bitmap);
}

void DrawGfx(int x, int y, void* r) {
  const auto& k = *static_cast<GFX_Type*>(r);
  const std::uint8_t* bitmap = Bitmap(k.GFX);
  if (!bitmap) return;
  SetBoxSprite(x + k.x, y + k.y, k.Wide, k.Heigh, k.Ypos, static_cast<std::uint8_t>(k.XPos),
               static_cast<std::uint8_t>(k.BmpWide), bitmap);
}

void DrawPixel(int x, int y, void* r) {
  const auto& k = *static_cast<PixelType*>(r);
  SetPix(x + k.x, y + k.y, k.Col);
}

void DrawCol3(int x, int y, void* r) {
  const auto& k = *static_cast<Col3RectType*>(r);
  DrawCol3Rect(x + k.x, y + k.y, k.w, k.h, k.Col1, k.Col2, k.Col3);
}

void DrawVert(int x, int y, void* r) {
  const auto& k = *static_cast<VertLineType*>(r);
  VertDrawLine(x + k.x, y + k.y, k.h, k.Col, F_REPLACE);
}

void DrawHori(int x, int y, void* r) {
  const auto& k = *static_cast<HoriLineType*>(r);
  HoriDrawLine(x + k.x, y + k.y, k.w, k.Col, F_REPLACE);
}

// The title sits centred on the top edge, which leaves a gap of the title's
// width plus 4 pixels on each side. The piece lengths are signed: a title
// wider than its box leaves no top edge instead of a wrapped one.
void DrawGroup(int x, int y, void* r) {
  auto& k = *static_cast<GroupType*>(r);
  const int gx = x + k.x;
  const int gy = y + k.y;
  int p = 0;
  if (k.Text) {
    k.Text->WType = ALIGN_CENTER;
    WriteTextStruc(gx + k.w / 2, gy - FontHeigh(k.Text->Font) / 2, k.Text);
    // Number_Of_Pixels is read straight after the title is written and serves as its width;
    // without a title p stays 0.
    p = Number_Of_Pixels;
  }
  // For w = 100 and p = 40 a piece is 50 - 20 - 4 = 26 pixels: the left one covers offsets 0 to
  // 25, the right one starts at 50 + 20 + 4 = 74 and ends at 99.
  const int piece = k.w / 2 - p / 2 - 4;
  if (piece > 0) {
    HoriDrawLine(gx, gy, piece, k.Col, F_REPLACE);
    HoriDrawLine(gx + k.w / 2 + p / 2 + 4, gy, piece, k.Col, F_REPLACE);
  }
  HoriDrawLine(gx, gy + k.h - 1, k.w, k.Col, F_REPLACE);
  VertDrawLine(gx, gy, k.h, k.Col, F_REPLACE);
  VertDrawLine(gx + k.w - 1, gy, k.h, k.Col, F_REPLACE);
}

using LayerDraw = void (*)(int x, int y, void* record);

// Indexed by the layer kind.
constexpr std::array<LayerDraw, kLayerKinds> kLayerDraw{
    DrawTxt, DrawPTxt, DrawRect, DrawFill, DrawMaskGfx, DrawGfx, DrawPixel, DrawCol3, DrawVert, DrawHori, DrawGroup,
};

constexpr int kOctaves = 5;
constexpr int kOctaveX = 40;
constexpr int kOctaveY = 258;
constexpr int kOctaveWide = 112;
constexpr int kOctaveHigh = 67;
// Bytes per plane row: 112 pixels / 8 = 14.
constexpr std::uint8_t kOctaveBmpWide = 14;

}  // namespace

void DrawGFXLayer(int x, int y, GFXLayerType* chain) {
  for (GFXLayerType* layer = chain; layer; layer = layer->Next) {
    // The kind is checked before it indexes the table, and a layer without a record is passed over
    // while the chain goes on.
    if (layer->GFXType < kLayerKinds && layer->GFXLayer) kLayerDraw[layer->GFXType](x, y, layer->GFXLayer);
  }
}

void DrawRectangle(int x, int y, int w, int h, std::uint8_t col) {
  HoriDrawLine(x, y, w, col, F_REPLACE);
  VertDrawLine(x, y, h, col, F_REPLACE);
  HoriDrawLine(x, y + h - 1, w, col, F_REPLACE);
  VertDrawLine(x + w - 1, y, h, col, F_REPLACE);
}

void DrawCol3Rect(int x, int y, int w, int h, std::uint8_t col1, std::uint8_t col2, std::uint8_t col3) {
  HoriDrawLine(x, y, w, col1, F_REPLACE);
  VertDrawLine(x, y, h, col1, F_REPLACE);
  HoriDrawLine(x, y + h - 1, w, col3, F_REPLACE);
  VertDrawLine(x + w - 1, y, h, col3, F_REPLACE);
  // The lines cross these two corners, so the pixels have to come last to keep col2.
  SetPix(x + w - 1, y, col2);
  SetPix(x, y + h - 1, col2);
}

void DrawDeskTopDecorations() {
  const DesktopHooks& hooks = DeskTopHooks();
  if (hooks.button_bar_layer) DrawGFXLayer(0, 0, hooks.button_bar_layer());
  if (hooks.mixer_layer) DrawGFXLayer(0, 0, hooks.mixer_layer());
}

void DrawKeyboardOctaves() {
  for (int i = 0; i < kOctaves; ++i) {
    SetBoxSprite(kOctaveX + kOctaveWide * i, kOctaveY, kOctaveWide, kOctaveHigh, 0, 0, kOctaveBmpWide,
                 GFX_Lib[GFX_Piano_Oc]);
  }
}

void RedrawScreen(int x1, int y1, int x2, int y2) {
  // The far edges are exclusive, as the fill is x2 - x1 wide. The rectangle limits this fill
  // alone; the steps after it are given no bounds.
  DrawFillBox(x1, y1, x2 - x1, y2 - y1, kDeskTopColour);
  DrawDeskTopDecorations();
  PrintGadgets(0, 0, DeskTop.FirstGadget, nullptr);
  DrawKeyboardOctaves();
  if (DeskTopHooks().show_displays) DeskTopHooks().show_displays();
}

}  // namespace gui
