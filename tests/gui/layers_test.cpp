#include <gtest/gtest.h>

#include "gui/fonts.h"
#include "gui/per_bar.h"
#include "window_fixture.h"

namespace gui {
namespace {

using Layers = WindowTest;

// Pixels a layer kind must set, relative to the chain origin (100, 50), and
// one it must leave alone.
TEST_F(Layers, EveryKindDrawsAtTheOrigin) {
  RectType rect{10, 10, 20, 8, 1};
  FillBoxType fill{40, 10, 6, 4, 2};
  PixelType pixel{60, 10, 3};
  Col3RectType col3{70, 10, 10, 6, 4, 5, 6};
  VertLineType vert{90, 10, 7, 11};
  HoriLineType hori{100, 10, 9, 12};
  GFX_Type gfx{GFX_Pattern, 120, 10, 16, 8, 0, 0, 4};
  MaskGFX_Type mask{GFX_Status, 150, 10, 3, 22, 0, 0, 0, 0, 24};
  struct Case {
    std::uint8_t kind;
    void* record;
    int x, y;
    std::uint8_t col;
  } cases[] = {
      {LAYER_RECT, &rect, 10, 10, 1},       {LAYER_RECT, &rect, 29, 17, 1},     {LAYER_FILLBOX, &fill, 45, 13, 2},
      {LAYER_PIXEL, &pixel, 60, 10, 3},     {LAYER_COL3RECT, &col3, 70, 10, 4}, {LAYER_COL3RECT, &col3, 79, 10, 5},
      {LAYER_COL3RECT, &col3, 79, 15, 6},   {LAYER_COL3RECT, &col3, 70, 15, 5}, {LAYER_VERTLINE, &vert, 90, 16, 11},
      {LAYER_HORILINE, &hori, 108, 10, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.kind});
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, 9);
    GFXLayerType layer{nullptr, c.kind, c.record};
    DrawGFXLayer(100, 50, &layer);
    EXPECT_EQ(GetPix(100 + c.x, 50 + c.y), c.col);
    EXPECT_EQ(GetPix(100 + c.x + 1, 50 + c.y + 1), 9);
  }
  // LAYER_RECT leaves its inside alone.
  DrawFillBox(0, 0, ScreenWide, ScreenHigh, 9);
  GFXLayerType r{nullptr, LAYER_RECT, &rect};
  DrawGFXLayer(100, 50, &r);
  EXPECT_EQ(GetPix(115, 64), 9);

  // The bitmap kinds copy from the library.
  GFXLayerType g{nullptr, LAYER_GFX, &gfx};
  DrawGFXLayer(100, 50, &g);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(GetPix(220 + x, 60 + y), BitmapPixel(GFX_Lib[GFX_Pattern], 4, x, y));
  DrawFillBox(0, 0, ScreenWide, ScreenHigh, 9);
  GFXLayerType m{nullptr, LAYER_MASKGFX, &mask};
  DrawGFXLayer(100, 50, &m);
  int changed = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 24; ++x) changed += GetPix(250 + x, 60 + y) != 9;
  EXPECT_GT(changed, 0);

  // Texts go through the text routines with the origin.
  Texts()[20] = "Title";
  TextType txt{nullptr, 5, 5, 14, ALIGN_LEFT, 1, 20};
  TextPType ptxt{nullptr, 5, 25, 13, ALIGN_PLEFT, 1, "Hello"};
  GFXLayerType t2{nullptr, LAYER_PTXT, &ptxt};
  GFXLayerType t1{&t2, LAYER_TXT, &txt};
  DrawFillBox(0, 0, ScreenWide, ScreenHigh, 9);
  DrawGFXLayer(300, 200, &t1);
  int pen14 = 0, pen13 = 0;
  for (int y = 200; y < 245; ++y)
    for (int x = 300; x < 360; ++x) {
      pen14 += GetPix(x, y) == 14;
      pen13 += GetPix(x, y) == 13;
    }
  EXPECT_GT(pen14, 0);
  EXPECT_GT(pen13, 0);
}

TEST_F(Layers, Col3RectSetsItsTwoCornersLast) {
  DrawCol3Rect(10, 10, 5, 4, 1, 2, 3);
  struct Case {
    int x, y;
    std::uint8_t col;
  } cases[] = {{10, 10, 1}, {13, 10, 1}, {14, 10, 2}, {10, 12, 1}, {10, 13, 2}, {11, 13, 3}, {14, 13, 3}, {14, 11, 3},
               {12, 12, 9}};
  for (const auto& c : cases) EXPECT_EQ(GetPix(c.x, c.y), c.col) << c.x << "," << c.y;
}

// The top edge of a group box: the two pieces and the gap between them.
struct EdgeRun {
  int firstEnd;     // last x of the left piece + 1, relative to the box
  int secondStart;  // first x of the right piece, relative to the box
};
EdgeRun TopEdge(int gx, int gy, int gw, std::uint8_t col) {
  EdgeRun run{0, gw};
  while (run.firstEnd < gw && GetPix(gx + run.firstEnd, gy) == col) ++run.firstEnd;
  while (run.secondStart > 0 && GetPix(gx + run.secondStart - 1, gy) == col) --run.secondStart;
  return run;
}

TEST_F(Layers, AGroupBoxCutsTheGapFromItsTitleWidth) {
  struct Case {
    const char* title;
    int w;
  } cases[] = {{"Mixer", 200}, {"A", 60}, {"Instruments", 81}, {"", 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, 9);
    Texts()[21] = c.title;
    TextType title{nullptr, 0, 0, 15, ALIGN_RIGHT, 1, 21};
    GroupType group{20, 40, static_cast<std::int16_t>(c.w), 50, 0, &title};
    GFXLayerType layer{nullptr, LAYER_GROUP, &group};
    DrawGFXLayer(10, 10, &layer);
    EXPECT_EQ(title.WType, ALIGN_CENTER);
    const int p = StringLen(c.title, 1);
    const int piece = c.w / 2 - p / 2 - 4;
    const EdgeRun run = TopEdge(30, 50, c.w, 0);
    SCOPED_TRACE("title width " + std::to_string(p));
    EXPECT_EQ(run.firstEnd, piece);
    EXPECT_EQ(run.secondStart, c.w / 2 + p / 2 + 4);
    // An odd width leaves one pixel after the right piece: the right edge.
    EXPECT_EQ(c.w - run.secondStart, piece + c.w % 2);
    // Bottom, left and right edges.
    for (int x = 0; x < c.w; ++x) ASSERT_EQ(GetPix(30 + x, 99), 0);
    for (int y = 0; y < 50; ++y) {
      ASSERT_EQ(GetPix(30, 50 + y), 0);
      ASSERT_EQ(GetPix(30 + c.w - 1, 50 + y), 0);
    }
  }
}

TEST_F(Layers, TheGroupBoxOfTheExampleLeavesA48PixelGap) {
  // A title whose drawn width is 40 pixels in font 1, built from the font.
  std::string title;
  while (StringLen(title + "i", 1) <= 40) title += "i";
  if (StringLen(title, 1) != 40) GTEST_SKIP() << "font 1 gives no 40-pixel run of i";
  Texts()[22] = title;
  TextType text{nullptr, 0, 0, 15, ALIGN_LEFT, 1, 22};
  GroupType group{0, 100, 200, 40, 0, &text};
  GFXLayerType layer{nullptr, LAYER_GROUP, &group};
  DrawGFXLayer(100, 0, &layer);
  const EdgeRun run = TopEdge(100, 100, 200, 0);
  EXPECT_EQ(run.firstEnd, 76);
  EXPECT_EQ(run.secondStart - run.firstEnd, 48);
  EXPECT_EQ(200 - run.secondStart, 76);
}

// A title wider than its box would give a negative piece length, which as an
// unsigned length drew across whole rows.
TEST_F(Layers, AGroupTitleWiderThanItsBoxDrawsNoTopEdge) {
  Texts()[23] = "A title much wider than the box";
  TextType text{nullptr, 0, 0, 15, ALIGN_LEFT, 1, 23};
  GroupType group{300, 100, 30, 40, 0, &text};
  GFXLayerType layer{nullptr, LAYER_GROUP, &group};
  DrawGFXLayer(0, 0, &layer);
  for (int x = 0; x < ScreenWide; ++x) {
    if (x == 300 || x == 329) continue;
    ASSERT_NE(GetPix(x, 100), 0) << x;
  }
  for (int x = 300; x < 330; ++x) EXPECT_EQ(GetPix(x, 139), 0);
  for (int y = 101; y < 140; ++y) EXPECT_EQ(GetPix(0, y), 9);
}

class PerBar : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ResetPerBarState();
  }
  // The bar as the rules draw it, on a second screen.
  Snapshot Expected(int x, int y, int w, int h, int percent, int width) {
    const Snapshot now = Snap();
    DrawFillBox(x + 1, y + 1, w - 2, h - 2, 10);
    const std::string text = std::to_string(percent) + "%";
    WriteString(x + w / 2 - StringLen(text, 1) / 2, y + 2, 100, 0, text, 1);
    if (width > 2) DrawCol3Rect(x + 1, y + 1, width - 2, h - 2, 2, 10, 1);
    const Snapshot expected = Snap();
    for (int p = 0; p < 4; ++p) std::copy(now[p].begin(), now[p].end(), vga_->Plane(p));
    return expected;
  }
};

TEST_F(PerBar, ANonPositiveTotalDrawsNothing) {
  const Snapshot before = Snap();
  DrawPerBar(100, 100, 200, 16, 0, 0);
  DrawPerBar(100, 100, 200, 16, -5, 3);
  EXPECT_TRUE(Snap() == before);
  EXPECT_EQ(LastPerBarWidth, 0);
}

TEST_F(PerBar, FullShowsOneHundredPercentAndAFullMark) {
  const Snapshot expected = Expected(100, 100, 200, 16, 100, 200);
  DrawPerBar(100, 100, 200, 16, 1234, 1234);
  EXPECT_TRUE(Snap() == expected);
  EXPECT_EQ(LastPerBarWidth, 200);
  // The mark is w - 2 wide: its top runs from x + 1 to x + w - 2.
  EXPECT_EQ(GetPix(101, 101), 2);
  EXPECT_EQ(GetPix(297, 101), 2);
  EXPECT_EQ(GetPix(298, 101), 10);  // its corner pixel
  EXPECT_EQ(GetPix(298, 106), 1);
}

TEST_F(PerBar, TheSameWidthIsNotRedrawn) {
  DrawPerBar(100, 100, 200, 16, 1000, 500);
  EXPECT_EQ(LastPerBarWidth, 100);
  DrawFillBox(100, 100, 200, 16, 9);
  const Snapshot before = Snap();
  DrawPerBar(100, 100, 200, 16, 1000, 502);  // 50 % again, width 100
  EXPECT_TRUE(Snap() == before);
}

// 20,000,000 x 200 does not fit 32 bits: it wrapped to a wrong width and
// percentage.
TEST_F(PerBar, ALargeTotalKeepsItsProportions) {
  const Snapshot expected = Expected(100, 100, 200, 16, 66, 133);
  DrawPerBar(100, 100, 200, 16, 30000000, 20000000);
  EXPECT_EQ(LastPerBarWidth, 133);
  EXPECT_TRUE(Snap() == expected);
}

}  // namespace
}  // namespace gui
