// Whole screens of the window system compared with reviewed PNGs. With
// SEQDECK_UPDATE_SHOTS set, the PNGs are written instead (review them before
// committing).
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace gui {
namespace {

// Gives the tests a short name for the fixture's screen comparison; the name passed in selects the
// picture.
class Screenshots : public WindowTest {
 protected:
  void Compare(const std::string& name) { CompareScreen(name); }
};

TEST_F(Screenshots, ATitledWindow) {
  TextPType title{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, "Accord Analyze"};
  // A TextType names its string by an index into Texts(), here 151, so the entry must be set
  // before the window draws. A TextPType such as the title holds the string pointer itself.
  Texts()[151] = "Close";
  TextType label{nullptr, 20, 30, 0, ALIGN_LEFT, 1, 151};
  GFXLayerType text{nullptr, LAYER_TXT, &label};
  ASSERT_NE(OpenWindow(200, 100, 240, 120, 0, nullptr, &title, PatternColour(10), &text, 1), nullptr);
  Compare("titled_window");
}

// The window is opened first, so the picture shows it without the focus, with the requester on top
// of it.
TEST_F(Screenshots, ARequesterOverTheDesktopAndAWindow) {
  TextPType back{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, "Behind"};
  TextPType front{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, "Requester"};
  GFX_Type tile{GFX_Pattern, 0, 0, 32, 32, 0, 0, 4};
  ASSERT_NE(OpenWindow(40, 40, 300, 200, 0, nullptr, &back, PatternColour(15), nullptr, 1), nullptr);
  ASSERT_NE(OpenRequester(174, 91, 290, 168, nullptr, &front, &tile, nullptr, 1, nullptr, nullptr), nullptr);
  Compare("requester");
}

TEST_F(Screenshots, EveryLayerKind) {
  Texts()[40] = "Txt layer";
  Texts()[41] = "Group";
  TextType txt{nullptr, 0, 0, 0, ALIGN_LEFT, 1, 40};
  TextPType ptxt{nullptr, 0, 20, 14, ALIGN_PLEFT, 2, "pTxt layer"};
  RectType rect{0, 50, 60, 30, 0};
  FillBoxType fill{70, 50, 60, 30, 12};
  MaskGFX_Type mask{GFX_Status, 140, 50, 3, 22, 0, 0, 0, 0, 24};
  GFX_Type gfx{GFX_Piano_Oc, 180, 50, 112, 67, 0, 0, 14};
  // Each pixel needs a layer of its own, which is why LAYER_PIXEL appears four times in the chain.
  PixelType pixels[] = {{300, 50, 15}, {302, 50, 15}, {304, 50, 15}, {306, 52, 13}};
  Col3RectType col3{0, 130, 120, 40, 15, 4, 0};
  VertLineType vert{130, 130, 40, 14};
  HoriLineType hori{140, 150, 120, 14};
  GroupType group{0, 200, 260, 60, 15, nullptr};
  TextType groupTitle{nullptr, 0, 0, 15, ALIGN_LEFT, 1, 41};
  // Set afterwards because groupTitle is declared after the group that points to it.
  group.Text = &groupTitle;
  std::vector<GFXLayerType> chain{
      {nullptr, LAYER_TXT, &txt},         {nullptr, LAYER_PTXT, &ptxt},       {nullptr, LAYER_RECT, &rect},
      {nullptr, LAYER_FILLBOX, &fill},    {nullptr, LAYER_MASKGFX, &mask},    {nullptr, LAYER_GFX, &gfx},
      {nullptr, LAYER_PIXEL, &pixels[0]}, {nullptr, LAYER_PIXEL, &pixels[1]}, {nullptr, LAYER_PIXEL, &pixels[2]},
      {nullptr, LAYER_PIXEL, &pixels[3]}, {nullptr, LAYER_COL3RECT, &col3},   {nullptr, LAYER_VERTLINE, &vert},
      {nullptr, LAYER_HORILINE, &hori},   {nullptr, LAYER_GROUP, &group},
  };
  // Links are made once the vector is complete, since they are addresses of its elements and
  // growing it could move them. With 14 layers, entries 0 to 12 are linked and the last keeps its
  // null Next, which ends the chain.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i].Next = &chain[i + 1];
  ASSERT_NE(OpenWindow(100, 20, 420, 320, 0, nullptr, nullptr, PatternColour(10), chain.data(), 1), nullptr);
  Compare("layers");
}

}  // namespace
}  // namespace gui
