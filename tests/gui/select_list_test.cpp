// The scrolling select list driven by the mouse: the pressed line, the
// selection, the text field it fills, single and double clicks, and the
// scrolling routines with their slider.
#include <gtest/gtest.h>

#include <cstring>

#include "gadget_fixture.h"
#include "gui/select_list_gadget.h"
#include "list_fixture.h"

namespace gui {
namespace {

constexpr std::uint8_t kBack = 15;
constexpr std::uint8_t kSel = 10;
constexpr std::uint8_t kUnSel = 14;
constexpr int kFh = 13;

// A list on the desktop at (100, 50), 140 wide, with a slider beside it
// and a text field below.
class SelectList : public GadgetTest {
 protected:
  void Build(EntryChain& chain, int pageSize, std::uint16_t flags = 0, SysType action = &ActionA) {
    info = SelInfoType{};
    info.Entries = static_cast<std::uint16_t>(chain.Size());
    info.PageSize = static_cast<std::uint16_t>(pageSize);
    info.FontHeigh = kFh;
    info.BackCol = kBack;
    info.SelCol = kSel;
    info.UnSelCol = kUnSel;
    info.List = chain.First();
    info.PropControl = &slider;
    info.StrControl = &field;
    info.LineProc = &PrintSimpleLine;
    list = MakeGadget(100, 50, 140, pageSize * kFh, GADGET_SELECT, flags, &info, action);
    prop = PropInfoType{PROP_VERT, 0, 0, 0, 8, 7, 4, 3, 0, 0, 0, 0};
    slider = MakeGadget(241, 69, 19, 53, GADGET_PROP, 0, &prop);
    fieldInfo = StringInfoType{};
    fieldInfo.MaxChars = 9;
    field = MakeGadget(100, 200, 140, 14, GADGET_STRING, 0, &fieldInfo);
    list.NextGadget = &slider;
    slider.NextGadget = &field;
    DeskTop.FirstGadget = &list;
    PrintGadgets(0, 0, &list, nullptr);
  }
  // The middle of visible line `line`, a little right of the left edge.
  static int LineY(int line) { return 50 + line * kFh + kFh / 2; }
  // A pixel of line `line` that no text covers (names are short).
  static std::uint8_t LineColour(int line) { return GetPix(230, 50 + line * kFh + 1); }

  SelInfoType info{};
  PropInfoType prop{};
  StringInfoType fieldInfo{};
  GadgetType list{}, slider{}, field{};
};

TEST_F(SelectList, APressBelowTheLastEntryDoesNothingAndAShortListGetsAFullKnob) {
  EntryChain chain = EntryChain::Numbered(3);
  Build(chain, 10);
  EXPECT_EQ(prop.Body, 65535);
  EXPECT_EQ(prop.Step, 65535);
  EXPECT_EQ(prop.Pot, 0);
  const Snapshot before = Snap();
  Down(150, LineY(5));
  EXPECT_EQ(info.SelLine, kNoSelLine);
  EXPECT_TRUE(Changed(before, Snap()).empty());
  Up(150, LineY(5));
  EXPECT_EQ(chain.ActiveCount(), 0);
  EXPECT_TRUE(Actions().empty());
  EXPECT_TRUE(Changed(before, Snap()).empty());
}

TEST_F(SelectList, APressLightsTheLineInColour11AndADragMovesTheLight) {
  EntryChain chain = EntryChain::Numbered(5);
  Build(chain, 7);
  EXPECT_EQ(prop.Body, 65535);
  Down(150, LineY(1));
  EXPECT_EQ(LineColour(1), kPressedLineCol);
  EXPECT_EQ(info.SelAdr, &chain[1]);
  Move(150, LineY(3));
  EXPECT_EQ(LineColour(1), kUnSel);
  EXPECT_EQ(LineColour(3), kPressedLineCol);
  Move(150, LineY(6));  // below the last entry: the light goes out
  EXPECT_EQ(LineColour(3), kUnSel);
  EXPECT_EQ(info.SelLine, kNoSelLine);
  Move(150, LineY(2));  // back onto an entry
  EXPECT_EQ(LineColour(2), kPressedLineCol);
  Move(400, LineY(2));
  EXPECT_EQ(LineColour(2), kUnSel);
  Move(150, LineY(4));
  Up(400, LineY(4));  // released outside: nothing chosen
  EXPECT_EQ(LineColour(4), kUnSel);
  EXPECT_EQ(chain.ActiveCount(), 0);
  EXPECT_TRUE(Actions().empty());
}

TEST_F(SelectList, AClickSelectsCopiesTheNameAndActsWithoutGadDouble) {
  EntryChain chain({"Alpha", "A name too long for it", "Gamma"});
  Build(chain, 7);
  Click(150, LineY(0));
  Click(150, LineY(1));
  EXPECT_FALSE(chain[0].Activ);
  EXPECT_TRUE(chain[1].Activ);
  EXPECT_EQ(LineColour(0), kUnSel);
  EXPECT_EQ(LineColour(1), kSel);
  EXPECT_EQ(info.PrevSelAdr, &chain[1]);
  EXPECT_EQ(info.PrevSelLine, 1);
  // MaxChars 9 holds eight characters and the zero.
  EXPECT_STREQ(fieldInfo.Buffer.data(), "A name t");
  ASSERT_EQ(Actions().size(), 2u);
  EXPECT_EQ(Actions()[1].data, DAT_SINGLE);
}

TEST_F(SelectList, WithGadDoubleAClickSelectsAndADoubleClickOnTheSelectedEntryActsOnce) {
  EntryChain chain = EntryChain::Numbered(6);
  Build(chain, 7, GAD_DOUBLE);
  Click(150, LineY(2));
  EXPECT_TRUE(chain[2].Activ);
  EXPECT_TRUE(Actions().empty());
  Ticks(10);
  Click(150, LineY(4));  // a quick click on another entry only selects it
  EXPECT_TRUE(chain[4].Activ);
  EXPECT_FALSE(chain[2].Activ);
  EXPECT_TRUE(Actions().empty());
  Ticks(10);
  Click(150, LineY(4));
  ASSERT_EQ(Actions().size(), 1u);
  EXPECT_EQ(Actions()[0].data, DAT_SINGLE);
  EXPECT_EQ(chain.ActiveCount(), 1);
  EXPECT_FALSE(Tracking);
  EXPECT_STREQ(fieldInfo.Buffer.data(), "Entry 4");
}

TEST_F(SelectList, TheFirstClickAfterARedrawLeavesExactlyOneMarkedEntry) {
  struct Case {
    int entries, pos, marked, clicked;
  };
  // The last case is a list that really has a line 9999, visible, with
  // no entry marked.
  const Case cases[] = {{8, 0, 2, 5}, {8, 0, -1, 5}, {30, 10, 3, 1}, {10000, 9995, -1, 2}};
  for (const Case& c : cases) {
    EntryChain chain = EntryChain::Numbered(c.entries);
    if (c.marked >= 0) chain[c.marked].Activ = true;
    Build(chain, 7);
    info.Pos = static_cast<std::uint16_t>(c.pos);
    info.List = &chain[c.pos];
    PrintGadget(0, 0, &list, nullptr);
    const int markedLine = c.marked - c.pos;
    if (markedLine >= 0 && markedLine < 7) {
      EXPECT_EQ(LineColour(markedLine), kSel);
    }
    const Snapshot before = Snap();
    Click(150, LineY(c.clicked));
    EXPECT_EQ(chain.ActiveCount(), 1) << c.entries;
    EXPECT_TRUE(chain[c.pos + c.clicked].Activ);
    EXPECT_EQ(LineColour(c.clicked), kSel);
    // Only the old selection's line, the clicked line and the text field
    // changed.
    for (const auto& p : Changed(before, Snap())) {
      const bool clickedLine = InRect(p, 100, 50 + c.clicked * kFh, 140, kFh);
      const bool oldLine = markedLine >= 0 && markedLine < 7 && InRect(p, 100, 50 + markedLine * kFh, 140, kFh);
      const bool fieldArea = InRect(p, 96, 198, 148, 18);
      ASSERT_TRUE(clickedLine || oldLine || fieldArea) << p.first << "," << p.second << " case " << c.entries;
    }
    if (markedLine >= 0 && markedLine < 7) {
      EXPECT_EQ(LineColour(markedLine), kUnSel);
    }
    Actions().clear();
  }
}

TEST_F(SelectList, ScrollingMovesTheViewOneLineAndTheKnobByTheLineStep) {
  EntryChain chain = EntryChain::Numbered(20);
  Build(chain, 7);
  // Body 7 x 65535 div 20; the step shares the rest over 13 lines.
  ASSERT_EQ(prop.Body, 22937);
  const std::uint16_t step = (65535 - 22937) / 13;
  SelListUp(&list);  // already at the top
  EXPECT_EQ(info.Pos, 0);
  SelListDown(&list);
  EXPECT_EQ(info.Pos, 1);
  EXPECT_EQ(info.List, &chain[1]);
  EXPECT_EQ(prop.Pot, step);
  // The scrolled picture equals the list drawn from entry 1.
  const Snapshot scrolled = Snap();
  PrintList(100, 50, &list);
  EXPECT_TRUE(Changed(scrolled, Snap()).empty());
  for (int i = 0; i < 11; ++i) SelListDown(&list);
  EXPECT_EQ(info.Pos, 12);
  EXPECT_EQ(prop.Pot, 12 * step);
  SelListDown(&list);  // the last page: the knob goes to the end
  EXPECT_EQ(info.Pos, 13);
  EXPECT_EQ(prop.Pot, 65535 - 22937 + 65535 / 53);
  SelListDown(&list);
  EXPECT_EQ(info.Pos, 13);
  const Snapshot bottom = Snap();
  PrintList(100, 50, &list);
  EXPECT_TRUE(Changed(bottom, Snap()).empty());
  SelListUp(&list);
  EXPECT_EQ(info.Pos, 12);
  EXPECT_EQ(prop.Pot, 65535 - 22937 + 65535 / 53 - step);
  const Snapshot up = Snap();
  PrintList(100, 50, &list);
  EXPECT_TRUE(Changed(up, Snap()).empty());
  for (int i = 0; i < 12; ++i) SelListUp(&list);
  EXPECT_EQ(info.Pos, 0);
  EXPECT_EQ(prop.Pot, 0);
}

TEST_F(SelectList, TheSliderMovesTheFirstLineAndStopsAtTheLastPage) {
  EntryChain chain = EntryChain::Numbered(20);
  Build(chain, 7);
  struct Case {
    std::uint16_t pot;
    int pos;
  };
  // Pot in steps of (65535 - 22937) div 13 = 3276, the last page at most.
  const Case cases[] = {{16383, 5}, {3275, 0}, {3276, 1}, {65535, 13}, {0, 0}, {42588, 13}, {42587, 12}};
  for (const Case& c : cases) {
    prop.Pot = c.pot;
    MoveSelList(&list);
    EXPECT_EQ(info.Pos, c.pos) << c.pot;
    EXPECT_EQ(info.List, &chain[c.pos]) << c.pot;
    EXPECT_EQ(LineColour(0), kUnSel);
    const Snapshot moved = Snap();
    PrintSelGadget(0, 0, &list, nullptr);
    EXPECT_TRUE(Changed(moved, Snap()).empty()) << c.pot;
  }
}

TEST_F(SelectList, TheScrollRoutinesFindTheListInItsWindow) {
  EntryChain chain = EntryChain::Numbered(12);
  Build(chain, 7);
  DeskTop.FirstGadget = nullptr;
  list.Flags = 0;
  slider.NextGadget = nullptr;
  WindowType* w = OpenWindow(50, 20, 400, 260, 0, &list, nullptr, PatternColour(9), nullptr, 1);
  ASSERT_NE(w, nullptr);
  SelListDown(&list);
  EXPECT_EQ(info.Pos, 1);
  const Snapshot scrolled = Snap();
  PrintList(w->UpperLeftX + 100, w->UpperLeftY + 50, &list);
  EXPECT_TRUE(Changed(scrolled, Snap()).empty());
}

// The file requester's arrangement: a list of 7 lines of 13, its arrows as
// repeating buttons above and below the slider, the slider's action moving
// the list.
GadgetType* scrolled = nullptr;
void ListUpAction() { SelListUp(scrolled); }
void ListDownAction() { SelListDown(scrolled); }
void MoveListAction() { MoveSelList(scrolled); }

TEST_F(SelectList, ArrowsAndSliderScrollTheListInAWindow) {
  EntryChain chain = EntryChain::Numbered(20);
  Build(chain, 7);
  DeskTop.FirstGadget = nullptr;
  list.X = 20;
  list.Y = 50;
  slider.X = 161;
  slider.Y = 69;
  slider.UserData = &MoveListAction;
  slider.NextGadget = nullptr;
  GadgetType up = MakeGadget(160, 49, 21, 20, GADGET_BOOL, GAD_REPEAT, nullptr, &ListUpAction);
  GadgetType down = MakeGadget(160, 122, 21, 20, GADGET_BOOL, GAD_REPEAT, nullptr, &ListDownAction);
  up.GadgetRender = RenderType{GFX_Arrows, 0, 0, 6};
  up.SelectRender = RenderType{GFX_Arrows, 2, 0, 6};
  down.GadgetRender = RenderType{GFX_Arrows, 0, 15, 6};
  down.SelectRender = RenderType{GFX_Arrows, 2, 15, 6};
  slider.NextGadget = &up;
  up.NextGadget = &down;
  scrolled = &list;
  WindowType* w = OpenWindow(68, 40, 502, 200, 0, &list, nullptr, PatternColour(9), nullptr, 1);
  ASSERT_NE(w, nullptr);
  const int ox = w->UpperLeftX;
  const int oy = w->UpperLeftY;
  // Held for 50 ticks: at once, after 40 and after 45 and 50.
  Down(ox + 170, oy + 130);
  Ticks(50);
  Up(ox + 170, oy + 130);
  Ticks(10);  // the last repeat job finds the button let go
  EXPECT_EQ(info.Pos, 4);
  EXPECT_EQ(prop.Pot, 4 * ((65535 - 22937) / 13));
  // The knob dragged to the end shows the last page: drawn 18 of 53
  // pixels long, it stops 35 down, Pot 35 x 65535 div 53 = 43277.
  const int knobY = oy + 69 + prop.KnopPos + 3;
  Down(ox + 170, knobY);
  EXPECT_EQ(info.Pos, 4);  // a press on the knob does not scroll
  Move(ox + 170, knobY + 100);
  Up(ox + 170, knobY + 100);
  EXPECT_EQ(prop.Pot, 43277);
  EXPECT_EQ(info.Pos, 13);
  EXPECT_EQ(info.List, &chain[13]);
  const Snapshot end = Snap();
  PrintList(ox + 20, oy + 50, &list);
  EXPECT_TRUE(Changed(end, Snap()).empty());
  Click(ox + 170, oy + 55);
  EXPECT_EQ(info.Pos, 12);
  EXPECT_EQ(info.List, &chain[12]);
  scrolled = nullptr;
}

}  // namespace
}  // namespace gui
