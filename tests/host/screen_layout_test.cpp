// The letterbox and the pointer's way back through it, at the window sizes a
// user meets: the start size, a hand-resized one, an exact 2x, fullscreen on
// a 1080p desktop, and an odd size. Expectations are worked out from the
// rules: the largest 4:3 rectangle, centred; a window pixel shows the screen
// pixel under its centre.
#include "host/screen_layout.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// The desktop's Play button: 549, 24, 43 x 22.
constexpr int kPlayX = 549, kPlayY = 24, kPlayW = 43, kPlayH = 22;

bool OnPlay(ScreenPoint p) {
  return p.x >= kPlayX && p.x < kPlayX + kPlayW && p.y >= kPlayY && p.y < kPlayY + kPlayH;
}

TEST(ScreenLayout, LetterboxAndThePlayButtonAtEveryScale) {
  struct Case {
    int window_w, window_h;
    PixelRect rect;
    // The first and last window pixel showing the button, per axis.
    int first_x, last_x, first_y, last_y;
    Prescale prescale;
  } cases[] = {
      // 466 = 350 * 4 / 3 rounded down; the button's column 549 falls
      // between two window pixel centres, so the first one shows 550.
      {640, 350, {87, 0, 466, 350}, 487, 517, 24, 45, {1, 1}},
      {704, 544, {0, 8, 704, 528}, 604, 650, 44, 76, {2, 2}},
      {1280, 960, {0, 0, 1280, 960}, 1098, 1183, 66, 125, {2, 3}},
      {1920, 1080, {240, 0, 1440, 1080}, 1475, 1571, 74, 141, {3, 4}},
      {1000, 601, {99, 0, 801, 601}, 786, 839, 41, 78, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window_w) + " x " + std::to_string(c.window_h));
    const PixelRect r = ScreenRectIn(c.window_w, c.window_h);
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.w, c.rect.w);
    EXPECT_EQ(r.h, c.rect.h);
    const int middle_x = (c.first_x + c.last_x) / 2, middle_y = (c.first_y + c.last_y) / 2;
    EXPECT_TRUE(OnPlay(ScreenPointAt(r, c.first_x, middle_y)));
    EXPECT_TRUE(OnPlay(ScreenPointAt(r, c.last_x, middle_y)));
    EXPECT_TRUE(OnPlay(ScreenPointAt(r, middle_x, c.first_y)));
    EXPECT_TRUE(OnPlay(ScreenPointAt(r, middle_x, c.last_y)));
    EXPECT_TRUE(OnPlay(ScreenPointAt(r, c.first_x, c.first_y)));
    EXPECT_TRUE(OnPlay(ScreenPointAt(r, c.last_x, c.last_y)));
    // One pixel outside, on each side.
    EXPECT_EQ(ScreenPointAt(r, c.first_x - 1, middle_y).x, kPlayX - 1);
    EXPECT_EQ(ScreenPointAt(r, c.last_x + 1, middle_y).x, kPlayX + kPlayW);
    EXPECT_EQ(ScreenPointAt(r, middle_x, c.first_y - 1).y, kPlayY - 1);
    EXPECT_EQ(ScreenPointAt(r, middle_x, c.last_y + 1).y, kPlayY + kPlayH);
    const Prescale p = PrescaleFor(r);
    EXPECT_EQ(p.x, c.prescale.x);
    EXPECT_EQ(p.y, c.prescale.y);
  }
}

TEST(ScreenLayout, ThePointerStaysOnTheScreenOverTheBars) {
  const PixelRect r = ScreenRectIn(1920, 1080);  // bars 240 wide left and right
  const struct {
    int px, py, x, y;
  } cases[] = {
      {0, 0, 0, 0},          {239, 500, 0, 162},   {240, 0, 0, 0},       {1679, 1079, 639, 349},
      {1680, 540, 639, 175}, {1919, 1079, 639, 349}, {-5, -5, 0, 0},
  };
  for (const auto& c : cases) {
    const ScreenPoint p = ScreenPointAt(r, c.px, c.py);
    EXPECT_EQ(p.x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(p.y, c.y) << c.px << "," << c.py;
  }
}

}  // namespace
}  // namespace host
