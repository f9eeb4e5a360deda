// Gadget drawing by the pixel: each kind's picture, frame and knob by the
// drawing rules, and the incremental knob moves against full redraws.
#include <gtest/gtest.h>

#include "gadget_fixture.h"
#include "gui/gadget_fader.h"
#include "gui/gadget_slider.h"

namespace gui {
namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class GadgetDraw : public GadgetTest {};

TEST_F(GadgetDraw, APictureButtonShowsItsSelectRenderWhileSelected) {
  GadgetType g = MakeGadget(100, 50, 74, 27, GADGET_BOOL);
  g.GadgetRender = kOkNormal;
  g.SelectRender = kOkPressed;
  // The origin is added to the gadget's own place: 10 + 100 and 20 + 50 give the corner (110, 70)
  // checked below.
  PrintGadget(10, 20, &g, nullptr);
  EXPECT_EQ(BlockMismatches(110, 70, 74, 27, kOkNormal), 0);
  g.Flags |= GAD_SELECT;
  PrintGadget(10, 20, &g, nullptr);
  EXPECT_EQ(BlockMismatches(110, 70, 74, 27, kOkPressed), 0);
}

TEST_F(GadgetDraw, AButtonsTextMovesTwoPixelsWhenSelected) {
  Texts()[153] = "OK";
  TextType text{nullptr, 10, 4, 14, ALIGN_LEFT, 1, 153};
  GadgetType g = MakeGadget(100, 50, 60, 24, GADGET_BOOL);  // picture 0: only the text
  g.Text = &text;
  // Collects the text's pixels by its colour, 14, in a rectangle that leaves room around the
  // button for the shifted text.
  const auto ink = [&] {
    std::set<std::pair<int, int>> out;
    for (int y = 40; y < 90; ++y)
      for (int x = 90; x < 180; ++x)
        if (GetPix(x, y) == 14) out.insert({x, y});
    return out;
  };
  PrintGadget(0, 0, &g, nullptr);
  std::set<std::pair<int, int>> normal = ink();
  // Without this check two empty sets would compare as equal and the test would pass with no text
  // drawn.
  ASSERT_FALSE(normal.empty());
  // With picture 0 the button paints no background, so the first text has to be wiped or its
  // pixels would be counted again. The rectangle is the one that ink scans.
  DrawFillBox(90, 40, 90, 50, kDeskTopColour);
  g.Flags |= GAD_SELECT;
  PrintGadget(0, 0, &g, nullptr);
  std::set<std::pair<int, int>> shifted;
  for (auto [x, y] : normal) shifted.insert({x + 2, y + 2});
  EXPECT_EQ(ink(), shifted);
  // The set is ordered by x first, so its first element holds the leftmost column: 100 + 10 = 110
  // at the least.
  EXPECT_GE(normal.begin()->first, 110);  // at the gadget plus the text's own offset
}

TEST_F(GadgetDraw, AThreeStateButtonPicksItsPairByStatusAndItsPictureBySelect) {
  struct Case {
    std::uint8_t status;
    bool select;
    RenderType expected;
  };
  // Status 1 takes the pair stored in the info record, while 0 and 2 take the gadget's own pair.
  // The select flag then chooses within the pair, independently of the status.
  const Case cases[] = {
      {0, false, kRadioOn},       {0, true, kRadioOnSelect}, {1, false, kRadioOff},
      {1, true, kRadioOffSelect}, {2, false, kRadioOn},
  };
  for (const Case& c : cases) {
    ThreeStateInfoType info{kRadioOff, kRadioOffSelect, c.status};
    GadgetType g = MakeGadget(40, 30, 24, 15, GADGET_BOOL, GAD_THREESTATE | (c.select ? GAD_SELECT : 0), &info);
    g.GadgetRender = kRadioOn;
    g.SelectRender = kRadioOnSelect;
    PrintGadget(0, 0, &g, nullptr);
    EXPECT_EQ(BlockMismatches(40, 30, 24, 15, c.expected), 0) << "status " << int(c.status) << " select " << c.select;
  }
}

TEST_F(GadgetDraw, ATextButtonHasItsBevelByThePixel) {
  struct Case {
    int x, y;
    // The colours of the same pixel in both states; where they are equal, as on the outline and
    // the face, pressing must not change the pixel.
    std::uint8_t normal, pressed;
  };
  // Button at (100, 100), 20 x 12, no text.
  const Case cases[] = {
      {99, 99, 0, 0},    {120, 99, 0, 0},   {99, 112, 0, 0},   {120, 112, 0, 0},  // outline
      {100, 100, 15, 5}, {110, 100, 15, 5}, {100, 105, 15, 5},                    // top, left
      {118, 100, 3, 5},  {119, 100, 4, 5},  {100, 110, 3, 5},  {100, 111, 4, 5},  // corners
      {110, 111, 5, 4},  {119, 105, 5, 4},                                        // bottom, right
      {101, 101, 3, 3},  {110, 101, 3, 3},  {101, 105, 3, 3},                     // inner top, left
      {118, 101, 4, 3},  {101, 110, 4, 3},  {110, 110, 5, 4},  {118, 105, 5, 4},  // inner corners, bottom, right
      {105, 105, 4, 4},  {117, 109, 4, 4},                                        // face
  };
  GadgetType g = MakeGadget(100, 100, 20, 12, GADGET_BOOL, GAD_TEXT);
  Scramble();
  PrintGadget(0, 0, &g, nullptr);
  for (const Case& c : cases) EXPECT_EQ(GetPix(c.x, c.y), c.normal) << c.x << "," << c.y;
  // Taken after the first drawing, so the comparison below covers what pressing alone changes.
  const Snapshot normal = Snap();
  g.Flags |= GAD_SELECT;
  PrintGadget(0, 0, &g, nullptr);
  for (const Case& c : cases) EXPECT_EQ(GetPix(c.x, c.y), c.pressed) << c.x << "," << c.y << " pressed";
  // The button plus its one-pixel outline on each side: 20 + 2 by 12 + 2, starting at (99, 99).
  for (auto p : Changed(normal, Snap())) EXPECT_TRUE(InRect(p, 99, 99, 22, 14)) << p.first << "," << p.second;
}

TEST_F(GadgetDraw, ATextButtonCentresItsTextAndShiftsItWhenPressed) {
  Texts()[153] = "OK";
  TextType text{nullptr, 0, 0, 14, ALIGN_CENTER, 1, 153};
  GadgetType g = MakeGadget(100, 100, 60, 20, GADGET_BOOL, GAD_TEXT);
  g.Text = &text;
  PrintGadget(0, 0, &g, nullptr);
  // The start values lie outside the scanned area, so minX stays above maxX when no text pixel is
  // found, and the ASSERT below stops the test.
  int minX = 999, maxX = -1, minY = 999;
  for (int y = 100; y < 120; ++y)
    for (int x = 100; x < 160; ++x)
      if (GetPix(x, y) == 14) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y);
  ASSERT_LE(minX, maxX);
  const int width = StringLen("OK", 1);
  // The button's middle is 100 + 60 / 2 = 130. "OK" measures 14 pixels in font 1, so its first
  // column is 130 - 7 = 123.
  EXPECT_EQ(minX, 130 - width / 2);
  // Only a lower bound, because ink may begin below the top of the character cell: 100 + (20 - 13)
  // / 2 = 103.
  EXPECT_GE(minY, 100 + (20 - FontHeigh(1)) / 2);
  g.Flags |= GAD_SELECT;
  PrintGadget(0, 0, &g, nullptr);
  // A pressed text button repaints its face before the text, so nothing of the unshifted text may
  // remain.
  EXPECT_EQ(GetPix(minX, minY), 4);  // the face under the old place
  int pressedMinX = 999;
  for (int y = 100; y < 120; ++y)
    for (int x = 100; x < 160; ++x)
      if (GetPix(x, y) == 14) pressedMinX = std::min(pressedMinX, x);
  EXPECT_EQ(pressedMinX, minX + 2);
}

TEST_F(GadgetDraw, NothingIsDrawnForInvisibleGadgetsCheckAreasPictureZeroOrAPictureOutsideItsBitmap) {
  CheckAreaInfoType check{};
  GadgetType invisible = MakeGadget(10, 10, 74, 27, GADGET_BOOL, GAD_INVISIBLE);
  invisible.GadgetRender = kOkNormal;
  GadgetType area = MakeGadget(10, 10, 74, 27, GADGET_CHECKAREA, 0, &check);
  GadgetType none = MakeGadget(10, 10, 74, 27, GADGET_BOOL);
  GadgetType outside = MakeGadget(10, 10, 74, 27, GADGET_BOOL);
  outside.GadgetRender = RenderType{GFX_Buttons, 20, 40, 40};  // rows 40..66 of 53
  GadgetType wide = MakeGadget(10, 10, 74, 27, GADGET_BOOL);
  wide.GadgetRender = RenderType{GFX_Buttons, 34, 0, 40};  // columns past the row's end
  // A gadget kind that PrintGadget does not know must be passed over without drawing.
  GadgetType unknownKind = MakeGadget(10, 10, 74, 27, 42);
  Scramble();
  const Snapshot before = Snap();
  // One snapshot covers all six gadgets; they share one place, so a pixel changed by any of them
  // shows in the single count.
  for (GadgetType* g : {&invisible, &area, &none, &outside, &wide, &unknownKind}) PrintGadget(5, 5, g, nullptr);
  EXPECT_EQ(Changed(before, Snap()).size(), 0u);
}

TEST_F(GadgetDraw, ATextFieldHasItsFrameAndShowsWhatFits) {
  StringInfoType info{};
  std::snprintf(info.Buffer.data(), info.Buffer.size(), "%s", "Hello world, a long text");
  // A leftover scroll position: drawing the field must start again from the first character.
  info.DispPos = 5;
  GadgetType g = MakeGadget(100, 100, 40, 12, GADGET_STRING, 0, &info);
  Scramble();
  const Snapshot before = Snap();
  PrintGadget(0, 0, &g, nullptr);
  // The frame is three pixels wider than the field to the left and right and one pixel above and
  // below. The black corners are at 100 - 3 = 97 and 100 + 40 + 2 = 142, with white fill between
  // them.
  EXPECT_EQ(GetPix(97, 99), 0);
  EXPECT_EQ(GetPix(142, 112), 0);
  EXPECT_EQ(GetPix(98, 100), 15);
  EXPECT_EQ(GetPix(141, 111), 15);
  // 24 characters plus the closing zero. Drawing counts the length from the buffer, as the record
  // was never given one.
  EXPECT_EQ(info.StringLen, 25);
  EXPECT_EQ(info.DispPos, 0);
  EXPECT_LT(info.VisibleChars, 24);
  EXPECT_GT(info.VisibleChars, 0);
  EXPECT_LE(info.StrPixLen, 40);
  for (auto p : Changed(before, Snap())) EXPECT_TRUE(InRect(p, 97, 99, 46, 14));
  // From the end of the visible text to the frame there must be plain background, with no part of
  // a character that did not fit.
  for (int y = 100; y < 112; ++y)
    for (int x = 100 + info.StrPixLen; x < 142; ++x) EXPECT_EQ(GetPix(x, y), 15) << x << "," << y;
  EXPECT_FALSE(g.Flags & GAD_SELECT);
}

TEST_F(GadgetDraw, APreselectedTextFieldTakesTheFocusWhenDrawn) {
  StringInfoType info{};
  info.Flags = STR_PRESELECT;
  std::snprintf(info.Buffer.data(), info.Buffer.size(), "%s", "abc");
  // Deliberately not at the end of "abc", to show that taking the focus moves the cursor there.
  info.CursorPos = 2;
  GadgetType g = MakeGadget(20, 20, 80, 12, GADGET_STRING, 0, &info);
  // Opening the window draws its gadgets, and that drawing alone gives the field the focus. The
  // last argument, font 2, sets the cursor's height.
  WindowType* w = OpenWindow(100, 100, 200, 100, 0, &g, nullptr, PatternColour(10), nullptr, 2);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(g.Flags & GAD_SELECT);
  EXPECT_EQ(DeskTop.InputChannel, &g);
  EXPECT_EQ(DeskTop.InputWindow, w);
  EXPECT_EQ(DeskTop.InputBackCol, 15);
  EXPECT_EQ(DeskTop.InputCursorHigh, FontHeigh(2));
  // Input runs with the cursor after the text: "abc" in font 2.
  EXPECT_FALSE(NoInput);
  EXPECT_EQ(info.DispPos, 0);
  EXPECT_EQ(info.CursorPos, 3);
  EXPECT_EQ(info.VisibleChars, 3);
  EXPECT_EQ(DeskTop.InputCursorX, w->UpperLeftX + 20 + info.StrPixLen);
  // The text row begins one pixel below the field's top, hence 20 + 1.
  EXPECT_EQ(DeskTop.InputCursorY, w->UpperLeftY + 21);
  EXPECT_EQ(OnOffCursor, 1);
  // DeskTop still points at g, a local variable, so the cursor is stopped before g goes out of
  // scope.
  EndCursor();
}

struct SliderCase {
  const char* name;
  std::uint16_t flags;
  int w, h;
  // Fractions of the track on a scale of 0..65535: a body of 13107 on a 100-pixel track gives a
  // knob of 20 pixels.
  std::uint16_t pot, body;
  int knopPos, knopSize;
  // A knob that would be too small is raised to 5 pixels and Body is rewritten to match: 5 of 100
  // pixels is 3277 on the 65535 scale. Otherwise Body keeps its value.
  std::uint16_t bodyAfter;
};

TEST_F(GadgetDraw, SliderKnobsSitWhereTheirPotSays) {
  // Positions come from track x (Pot + 1) div 65535. In the fourth row this gives 100, which is
  // pulled back to 95 so that the 5-pixel knob fits. In the last row 600 x 64881 is 38,928,600,
  // which needs 32 bits, and gives 594.
  const SliderCase cases[] = {
      {"vertical at the top", PROP_VERT, 10, 100, 0, 13107, 0, 20, 13107},
      {"vertical half way", PROP_VERT, 10, 100, 32768, 13107, 50, 20, 13107},
      {"vertical knob below 5 px", PROP_VERT, 10, 100, 0, 1000, 0, 5, 3277},
      {"vertical 5 px knob at the end stays inside", PROP_VERT, 10, 100, 65535, 100, 95, 5, 3277},
      {"horizontal at the start", 0, 200, 10, 0, 6553, 0, 20, 6553},
      {"horizontal at its end", 0, 200, 10, 58982, 6553, 180, 20, 6553},
      {"wide track, 32-bit product", 0, 600, 10, 65535 - 655, 655, 594, 6, 655},
  };
  for (const SliderCase& c : cases) {
    PropInfoType info{};
    info.Flags = c.flags;
    info.Pot = c.pot;
    info.Body = c.body;
    info.BodyCol = 8;
    info.KnopCol = 12;
    GadgetType g = MakeGadget(20, 100, c.w, c.h, GADGET_PROP, 0, &info);
    // Clears the slider of the previous case, whose size and direction may differ.
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, kDeskTopColour);
    PrintGadget(0, 0, &g, nullptr);
    EXPECT_EQ(info.KnopPos, c.knopPos) << c.name;
    EXPECT_EQ(info.KnopSize, c.knopSize) << c.name;
    EXPECT_EQ(info.Body, c.bodyAfter) << c.name;
    EXPECT_EQ(GetPix(19, 99), 0) << c.name;  // outline
    EXPECT_EQ(GetPix(20 + c.w, 100 + c.h), 0) << c.name;
    const bool vert = c.flags & PROP_VERT;
    // The knob's rectangle on the screen: it fills the track across and uses KnopPos and KnopSize
    // along it.
    const int kx = vert ? 20 : 20 + c.knopPos;
    const int ky = vert ? 100 + c.knopPos : 100;
    const int kw = vert ? c.w : c.knopSize;
    const int kh = vert ? c.knopSize : c.h;
    EXPECT_EQ(GetPix(kx, ky), 15) << c.name;  // bevel
    EXPECT_EQ(GetPix(kx + 1, ky + 1), 3) << c.name;
    EXPECT_EQ(GetPix(kx + kw - 1, ky + kh / 2), 5) << c.name;
    if (kw > 4 && kh > 4) {
      EXPECT_EQ(GetPix(kx + 2, ky + 2), 12) << c.name;  // knob colour
    }
    // The track beyond the knob.
    if (vert && ky + kh < 100 + c.h) {
      EXPECT_EQ(GetPix(25, ky + kh), 8) << c.name;
    } else if (!vert && kx + kw < 20 + c.w) {
      EXPECT_EQ(GetPix(kx + kw, 105), 8) << c.name;
    }
  }
}

TEST_F(GadgetDraw, PictureKnobsStayInsideTheirTrack) {
  struct Case {
    std::uint16_t flags;
    int w, h;
    std::uint16_t pot;
    int knopPos;
  };
  // For picture knobs Pot runs over the free part of the track, not its whole length: 200 - 40 =
  // 160, so 32768 gives 80 and 65535 gives 160. The upright slider has 100 - 13 = 87.
  const Case cases[] = {
      {PROP_GFX, 200, 13, 0, 0},
      {PROP_GFX, 200, 13, 65535, 160},
      {PROP_GFX, 200, 13, 32768, 80},
      {PROP_GFX | PROP_VERT, 40, 100, 65535, 87},
  };
  for (const Case& c : cases) {
    PropInfoType info{};
    info.Flags = c.flags;
    info.Pot = c.pot;
    info.BodyCol = 8;
    // The knob's size comes from the picture's Wide and Heigh; Body is left at 0 and has no say.
    info.Wide = 40;
    info.Heigh = 13;
    GadgetType g = MakeGadget(100, 100, c.w, c.h, GADGET_PROP, 0, &info);
    g.GadgetRender = kTempoKnob;
    g.SelectRender = kTempoKnobHeld;
    PrintGadget(0, 0, &g, nullptr);
    EXPECT_EQ(info.KnopPos, c.knopPos);
    EXPECT_EQ(info.KnopSize, (c.flags & PROP_VERT) ? 13 : 40);
    const bool vert = c.flags & PROP_VERT;
    EXPECT_EQ(BlockMismatches(vert ? 100 : 100 + c.knopPos, vert ? 100 + c.knopPos : 100, 40, 13, kTempoKnob), 0);
    g.Flags |= GAD_SELECT;
    PrintGadget(0, 0, &g, nullptr);
    EXPECT_EQ(BlockMismatches(vert ? 100 : 100 + c.knopPos, vert ? 100 + c.knopPos : 100, 40, 13, kTempoKnobHeld), 0);
  }
}

// A knob moved step by step looks exactly like a slider drawn at the end
// position, and each step changes only the trailing strip and the knob.
TEST_F(GadgetDraw, AMovedKnobRedrawsOnlyWhatMoved) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    int w, h;
    int from, to;
  };
  const Case cases[] = {
      {"drawn, 1 px right", 0, 200, 12, 50, 51},
      {"drawn, 3 px left", 0, 200, 12, 50, 47},
      {"drawn, a jump", 0, 200, 12, 10, 150},
      {"drawn, a jump back", 0, 200, 12, 150, 10},
      {"picture, a jump back", PROP_GFX, 200, 13, 150, 20},
      {"drawn vertical, 1 px down", PROP_VERT, 12, 150, 30, 31},
      {"picture, 1 px left", PROP_GFX, 200, 13, 80, 79},
  };
  for (const Case& c : cases) {
    PropInfoType moved{};
    moved.Flags = c.flags;
    moved.Body = 6553;
    moved.BodyCol = 8;
    moved.KnopCol = 12;
    moved.Wide = 40;
    moved.Heigh = 13;
    // Copied before anything is drawn, so both sliders start from identical records.
    PropInfoType fresh = moved;
    GadgetType a = MakeGadget(20, 20, c.w, c.h, GADGET_PROP, 0, &moved);
    // Same x and 170 pixels lower, far enough that even the 150-pixel upright slider does not
    // reach it.
    GadgetType b = MakeGadget(20, 190, c.w, c.h, GADGET_PROP, 0, &fresh);
    a.GadgetRender = b.GadgetRender = kTempoKnob;
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, kDeskTopColour);
    PrintGadget(0, 0, &a, nullptr);
    // The first move only brings the knob to its starting place; the snapshot that follows leaves
    // it out of the measurement.
    DrawKnob(moved.KnopCol, c.from, 20, 20, &a);
    const Snapshot before = Snap();
    DrawKnob(moved.KnopCol, c.to, 20, 20, &a);
    EXPECT_EQ(moved.KnopPos, c.to) << c.name;
    const bool vert = c.flags & PROP_VERT;
    const int size = moved.KnopSize;
    const int lo = std::min(c.from, c.to);
    // Old and new knob together with the stretch between them: a jump from 10 to 150 with a
    // 20-pixel knob covers 140 + 20 = 160 pixels.
    const int span = std::abs(c.to - c.from) + size;
    for (auto p : Changed(before, Snap())) {
      EXPECT_TRUE(vert ? InRect(p, 20, 20 + lo, c.w, span) : InRect(p, 20 + lo, 20, span, c.h)) << c.name;
    }
    // The same slider drawn at the end position.
    fresh.KnopPos = 0;
    PrintGadget(0, 0, &b, nullptr);
    // The reference knob gets there in one move from its freshly drawn place, without the stop at
    // c.from.
    DrawKnob(fresh.KnopCol, c.to, 20, 190, &b);
    int differ = 0;
    // Runs from -1 to one past the end so that the outline is compared too.
    for (int y = -1; y <= c.h; ++y)
      for (int x = -1; x <= c.w; ++x) differ += GetPix(20 + x, 20 + y) != GetPix(20 + x, 190 + y);
    EXPECT_EQ(differ, 0) << c.name;
  }
}

TEST_F(GadgetDraw, DrawKnobToTheSamePlaceAndFastModifyPropToTheSamePotChangeNoPixel) {
  PropInfoType info{};
  info.Pot = 30000;
  info.Body = 6553;
  info.BodyCol = 8;
  info.KnopCol = 12;
  GadgetType g = MakeGadget(20, 20, 200, 12, GADGET_PROP, GAD_DESKTOP, &info);
  PrintGadget(0, 0, &g, nullptr);
  EXPECT_EQ(info.KnopPos, 91);  // 200 x 30001 div 65535
  const Snapshot before = Snap();
  DrawKnob(12, 91, 20, 20, &g);
  // Pot is unchanged, so the computed position is again 91 and nothing may be redrawn.
  FastModifyProp(20, 20, &g);
  EXPECT_EQ(Changed(before, Snap()).size(), 0u);
  info.Pot = 45000;
  FastModifyProp(20, 20, &g);
  EXPECT_EQ(info.KnopPos, 137);  // 200 x 45001 div 65535
  EXPECT_EQ(GetPix(20 + 137, 20), 15);
  // The knob's old left edge now lies to the left of the new knob and must show the track colour
  // again.
  EXPECT_EQ(GetPix(20 + 91, 25), 8);
}

struct Fader {
  VolInfoType info{0, 6, 0, 17, 18};
  GadgetType g{};
  // The gadget is given the address of the info record beside it, so a Fader has to be used where
  // it was built: a copy's gadget would still refer to the first one's info.
  Fader(int x, int y, int knop) {
    info.KnopPos = static_cast<std::uint16_t>(knop);
    g = MakeGadget(x, y, 17, 98, GADGET_VOLUME, 0, &info);
    g.GadgetRender = kFaderKnob;
  }
};

TEST_F(GadgetDraw, AFaderHasItsFrameGrooveAndKnobByThePixel) {
  struct Case {
    // Offsets from the fader's upper left corner; negative values and those past 16 across or 97
    // down lie in the frame around it.
    int dx, dy;
    std::uint8_t col;
  };
  // Fader at (100, 100), 17 x 98, knob at the top (KnopPos 80).
  const Case cases[] = {
      {-2, -2, 0},  {18, 99, 0},  {-2, 50, 0},                // outer outline
      {-1, -1, 15}, {10, -1, 15}, {-1, 50, 15}, {16, -1, 2},  // light outer bevel and its corner pixel
      {17, -1, 10}, {-1, 98, 10}, {-1, 97, 2},                // outer corners
      {17, 50, 1},  {8, 98, 1},                               // dark outer bevel
      {0, 50, 2},   {16, 50, 1},  {5, 97, 1},   {0, 97, 10},  // inner bevel
      {8, 50, 0},   {7, 50, 1},   {9, 50, 2},                 // groove
      {4, 50, 6},   {12, 90, 6},                              // body
  };
  // KnopPos counts from the bottom: the knob's top is at 100 + 98 - 18 - 80 = 100, so 80 is the
  // highest position and 0 the lowest.
  Fader f(100, 100, 80);
  Scramble();
  const Snapshot before = Snap();
  PrintGadget(0, 0, &f.g, nullptr);
  for (const Case& c : cases) EXPECT_EQ(GetPix(100 + c.dx, 100 + c.dy), c.col) << c.dx << "," << c.dy;
  EXPECT_EQ(BlockMismatches(100, 100, 17, 18, kFaderKnob), 0);
  // The frame adds two pixels on each side: 17 + 4 by 98 + 4.
  for (auto p : Changed(before, Snap())) EXPECT_TRUE(InRect(p, 98, 98, 21, 102));
}

TEST_F(GadgetDraw, AFaderKnobMovedOnePixelChangesOnlyThatStripAndTheKnob) {
  struct Case {
    int from, to;
  };
  // Both directions, one-pixel steps at each end of the travel, and jumps longer than the 18-pixel
  // knob, where old and new place do not overlap.
  const Case cases[] = {{40, 41}, {40, 39}, {0, 1}, {80, 79}, {1, 0}, {79, 80}, {10, 60}, {60, 10}};
  for (const Case& c : cases) {
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, kDeskTopColour);
    Fader moved(100, 100, c.from);
    // Drawn before the snapshot, so the reference fader does not count among the changed pixels.
    Fader fresh(300, 100, c.to);
    PrintGadget(0, 0, &moved.g, nullptr);
    PrintGadget(0, 0, &fresh.g, nullptr);
    const Snapshot before = Snap();
    PrintVolBut(100, 100, c.to, &moved.g, &moved.info);
    EXPECT_EQ(moved.info.KnopPos, c.to);
    // The strip that the knob uncovers. Going down from 40 to 39 it is the old knob's top row,
    // 140; going up from 40 to 41 it is the row under the new knob, 157.
    const int stripTop = c.to < c.from ? 100 + 98 - c.from - 18 : 100 + 98 - c.to;
    const int strip = std::abs(c.to - c.from);
    const int knobTop = 100 + 98 - 18 - c.to;
    const auto changed = Changed(before, Snap());
    for (auto p : changed) {
      EXPECT_TRUE(InRect(p, 100, stripTop, 17, strip) || InRect(p, 100, knobTop, 17, 18))
          << c.from << "->" << c.to << " at " << p.first << "," << p.second;
    }
    if (strip == 1) {
      // At most one uncovered row of 17 pixels plus the whole knob, 323 pixels in all.
      EXPECT_LE(changed.size(), 17u + 17u * 18u);
    }
    int differ = 0;
    // Starts at -2 and ends two pixels past the fader, which takes in the frame on each side.
    for (int y = -2; y < 100; ++y)
      for (int x = -2; x < 19; ++x) differ += GetPix(100 + x, 100 + y) != GetPix(300 + x, 100 + y);
    EXPECT_EQ(differ, 0) << c.from << "->" << c.to;
  }
}

TEST_F(GadgetDraw, ARotaryKnobShowsItsPositionFromTheStackedPictures) {
  ScrewInfoType info{};
  GadgetType g = MakeGadget(50, 50, 23, 17, GADGET_SCREW, 0, &info);
  g.GadgetRender = RenderType{GFX_SkrueBut, 0, 99, 6};  // Ypos is not used
  g.SelectRender = RenderType{GFX_SkrueBut, 3, 99, 6};
  // The first position, one in the middle and a late one. The pictures follow each other every 16
  // rows, so position 7 is expected 112 rows down and position 14 224 rows down.
  for (std::int8_t pos : {0, 7, 14}) {
    info.ScrewPos = pos;
    // Clears the select flag left by the previous position.
    g.Flags = 0;
    PrintGadget(10, 10, &g, nullptr);
    EXPECT_EQ(BlockMismatches(60, 60, 23, 17, kScrewNormal, 16 * pos), 0) << int(pos);
    g.Flags = GAD_SELECT;
    PrintGadget(10, 10, &g, nullptr);
    EXPECT_EQ(BlockMismatches(60, 60, 23, 17, kScrewHeld, 16 * pos), 0) << int(pos);
  }
}

TEST_F(GadgetDraw, ModifyGadgetRedrawsOnlyAChange) {
  ThreeStateInfoType info{kRadioOff, kRadioOffSelect, 1};
  GadgetType radio = MakeGadget(10, 10, 24, 15, GADGET_BOOL, GAD_THREESTATE, &info);
  radio.GadgetRender = kRadioOn;
  radio.SelectRender = kRadioOnSelect;
  GadgetType button = MakeGadget(60, 10, 74, 27, GADGET_BOOL);
  button.GadgetRender = kOkNormal;
  button.SelectRender = kOkPressed;
  WindowType* w = OpenWindow(100, 100, 200, 100, 0, &radio, nullptr, PatternColour(10), nullptr, 1);
  ASSERT_NE(w, nullptr);
  // Linked in after opening, so the window itself has drawn only the radio button.
  radio.NextGadget = &button;
  // The window's real corner is read back instead of assuming that it opened at the requested
  // place.
  const int ox = w->UpperLeftX;
  const int oy = w->UpperLeftY;
  // Over a scrambled screen even a needless redraw of the same picture changes pixels and is
  // noticed.
  Scramble();
  const Snapshot scrambled = Snap();
  ModifyGadget(true, 1, &radio, w);    // same Status; select is not compared
  ModifyGadget(false, 0, &button, w);  // already not selected
  EXPECT_EQ(Changed(scrambled, Snap()).size(), 0u);
  // The call above passed true for select, yet on a three-state gadget with an unchanged status
  // the flag stays clear.
  EXPECT_FALSE(radio.Flags & GAD_SELECT);

  // Status goes from 1 to 0, so the gadget's own picture pair replaces the one in the info record.
  ModifyGadget(false, 0, &radio, w);
  EXPECT_EQ(info.Status, 0);
  EXPECT_EQ(BlockMismatches(ox + 10, oy + 10, 24, 15, kRadioOn), 0);
  ModifyGadget(true, 0, &button, w);
  EXPECT_TRUE(button.Flags & GAD_SELECT);
  EXPECT_EQ(BlockMismatches(ox + 60, oy + 10, 74, 27, kOkPressed), 0);
  // Measured against the scrambled screen, so both redraws together must stay within the two
  // gadgets.
  for (auto p : Changed(scrambled, Snap())) {
    EXPECT_TRUE(InRect(p, ox + 10, oy + 10, 24, 15) || InRect(p, ox + 60, oy + 10, 74, 27));
  }
  EXPECT_EQ(SysJobsQueued(), 0);  // the program changing a state runs no action
}

}  // namespace
}  // namespace gui
