// The pop-up chooser driven by the mouse: a click that leaves the list
// open, a second click or a press-drag-release that chooses, a press
// outside that closes it, the save-under it takes and gives back, the
// display freeze, and lists kept on the screen.
#include "gui/popup_chooser.h"

#include <gtest/gtest.h>

#include "gadget_fixture.h"
#include "gui/list_hooks.h"
#include "list_fixture.h"

namespace gui {
namespace {

constexpr RenderType kDownArrow{GFX_Arrows, 0, 15, 6};
constexpr RenderType kDownArrowPressed{GFX_Arrows, 2, 15, 6};
constexpr RenderType kSideArrow{GFX_SideArw, 4, 0, 8};
constexpr RenderType kSideArrowPressed{GFX_SideArw, 6, 0, 8};
constexpr std::uint8_t kBack = 15;
constexpr std::uint8_t kSel = 11;
constexpr std::uint8_t kPreSel = 10;
constexpr int kFh = 13;  // font 1
constexpr int kW = 100;
constexpr int kH = 13;

bool playing = false;

class Chooser : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    ResetPopupState();
    playing = false;
    SetListGadgetHooks({.song_playing = [] { return playing; }});
  }
  // The entries live in the test body: an open list is forgotten, not
  // closed.
  void TearDown() override {
    ResetPopupState();
    SetListGadgetHooks({});
    GadgetTest::TearDown();
  }
  // A vertical chooser on the desktop at (x, y), 100 wide with a 16-pixel
  // arrow, showing entry `selected`.
  void Build(EntryChain& chain, int x, int y, int selected, std::uint16_t flags = 0) {
    info = MultiInfoType{};
    info.Flags = flags;
    info.SlotWide = 30;
    info.Entries = static_cast<std::uint16_t>(chain.Size());
    info.Selected = static_cast<std::uint16_t>(selected);
    info.BackCol = kBack;
    info.SelCol = kSel;
    info.PreSelCol = kPreSel;
    info.List = chain.First();
    info.GFXWide = 16;
    info.GFXHeigh = 15;
    info.LineProc = &PrintSimpleLine;
    gadget = MakeGadget(x, y, kW, kH, GADGET_MULTI, 0, &info, &ActionA);
    gadget.GadgetRender = kDownArrow;
    gadget.SelectRender = kDownArrowPressed;
    DeskTop.FirstGadget = &gadget;
    PrintGadget(0, 0, &gadget, nullptr);
  }
  // The middle of entry e of an open vertical list.
  int EntryY(int e) const { return gadget.Y - kFh * info.Selected + 1 + kFh * e + kFh / 2; }
  // A pixel of entry e's line that its short name does not cover.
  std::uint8_t EntryColour(int e) const { return GetPix(gadget.X + 70, EntryY(e)); }
  std::uint8_t BoxColour() const { return GetPix(gadget.X + 70, gadget.Y + 6); }

  MultiInfoType info{};
  GadgetType gadget{};
};

TEST_F(Chooser, AClickKeepsTheListOpenAndASecondClickChoosesAndCloses) {
  EntryChain chain = EntryChain::Numbered(6);
  Build(chain, 200, 150, 2);
  const Snapshot before = Snap();
  const std::uint32_t start = SaveBackOfs;
  Click(gadget.X + 40, gadget.Y + 6);
  EXPECT_TRUE(PopupOpen());
  EXPECT_TRUE(PrimaryAreaActive);
  EXPECT_EQ(PrimaryAdress, &gadget);
  EXPECT_EQ(EntryColour(2), kPreSel);  // the chosen entry, no longer lit
  EXPECT_EQ(EntryColour(0), kBack);
  EXPECT_TRUE(Actions().empty());
  // Above: FH x 2 + 1 rows; below: FH x 4 + 2 rows; 13 bytes a row.
  EXPECT_EQ(info.SizeUpH, kFh * 2 + 1);
  EXPECT_EQ(info.SizeLwH, kFh * 4 + 2);
  EXPECT_EQ(info.SizeUpW, kW - 16 + 2);
  EXPECT_EQ(SaveBackOfs - start, static_cast<std::uint32_t>(((199 + 86 - 1) / 8 - 199 / 8 + 1) * (kFh * 6 + 3)));

  Down(gadget.X + 40, EntryY(4));
  EXPECT_EQ(EntryColour(4), kSel);
  Move(gadget.X + 40, EntryY(5));
  EXPECT_EQ(EntryColour(4), kBack);
  EXPECT_EQ(EntryColour(5), kSel);
  Up(gadget.X + 40, EntryY(5));
  EXPECT_FALSE(PopupOpen());
  EXPECT_FALSE(PrimaryAreaActive);
  EXPECT_EQ(info.Selected, 5);
  EXPECT_TRUE(chain[5].Activ);
  EXPECT_FALSE(chain[2].Activ);
  ASSERT_EQ(Actions().size(), 1u);
  EXPECT_EQ(Actions()[0].data, DAT_SINGLE);
  EXPECT_EQ(SaveBackOfs, start);
  // Everything but the box is as before, and the box shows the new entry.
  for (const auto& p : Changed(before, Snap()))
    ASSERT_TRUE(InRect(p, 200, 150, kW - 16, kH)) << p.first << "," << p.second;
  info.Selected = 2;
  chain[5].Activ = false;
  PrintGadget(0, 0, &gadget, nullptr);
  EXPECT_TRUE(Changed(before, Snap()).empty());
}

TEST_F(Chooser, APressDragReleaseChoosesAtOnce) {
  EntryChain chain = EntryChain::Numbered(4);
  Build(chain, 200, 150, 1);
  Down(gadget.X + 40, gadget.Y + 6);
  EXPECT_EQ(EntryColour(1), kSel);
  EXPECT_FALSE(PrimaryAreaActive);
  Move(gadget.X + 40, EntryY(3));
  EXPECT_FALSE(PopupFresh);
  EXPECT_EQ(EntryColour(1), kPreSel);
  Move(gadget.X + 300, EntryY(3));  // outside: the light goes out
  EXPECT_EQ(EntryColour(3), kBack);
  EXPECT_EQ(info.NewSelect, kNoNewSelect);
  Move(gadget.X + 40, EntryY(0));
  EXPECT_EQ(EntryColour(0), kSel);
  Up(gadget.X + 40, EntryY(0));
  EXPECT_FALSE(PopupOpen());
  EXPECT_EQ(info.Selected, 0);
  EXPECT_EQ(info.NewSelect, kNoNewSelect);
  EXPECT_EQ(Actions().size(), 1u);
}

TEST_F(Chooser, APressOutsideOrOnTheBoundaryRowClosesItUnchanged) {
  EntryChain chain = EntryChain::Numbered(5);
  const int boundary = 150 - kFh * 2 + kFh * 5 + 1;  // the line below the last entry
  const std::pair<int, int> presses[] = {{500, 300}, {240, boundary}, {200 + 90, 156}};  // the last on the arrow
  for (const auto& [px, py] : presses) {
    Build(chain, 200, 150, 2);
    const Snapshot before = Snap();
    const std::uint32_t start = SaveBackOfs;
    Click(gadget.X + 40, gadget.Y + 6);
    ASSERT_TRUE(PrimaryAreaActive);
    Click(px, py);
    EXPECT_FALSE(PopupOpen()) << py;
    EXPECT_EQ(info.Selected, 2);
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(SaveBackOfs, start);
    EXPECT_TRUE(Changed(before, Snap()).empty()) << px << "," << py;
  }
  // A press-drag released on the boundary row chooses nothing either.
  Build(chain, 200, 150, 2);
  Down(gadget.X + 40, gadget.Y + 6);
  Move(gadget.X + 40, EntryY(4));
  Up(gadget.X + 40, boundary);
  EXPECT_FALSE(PopupOpen());
  EXPECT_EQ(info.Selected, 2);
  EXPECT_TRUE(Actions().empty());
}

TEST_F(Chooser, ClosingPutsBackTheArrowOnEitherSide) {
  EntryChain chain = EntryChain::Numbered(5);
  for (const std::uint16_t flags : {std::uint16_t{0}, MUL_GFXLEFT}) {
    Build(chain, 200, 150, 2, flags);
    gadget.GadgetRender = kSideArrow;
    gadget.SelectRender = kSideArrowPressed;
    PrintGadget(0, 0, &gadget, nullptr);
    const Snapshot before = Snap();
    const int boxX = flags ? 216 : 200;
    Click(boxX + 40, 156);
    ASSERT_TRUE(PopupOpen());
    Click(500, 300);
    EXPECT_TRUE(Changed(before, Snap()).empty()) << flags;
  }
}

TEST_F(Chooser, NamesTooLongForTheBoxStayInsideIt) {
  EntryChain chain({"WWWWWWWWWWWWWWWWWWWWWWWW", "MMMMMMMMMMMMMMMMMMMMMMMMMM", "iiii"});
  Build(chain, 200, 150, 1);
  const Snapshot before = Snap();
  // The box and its frame: x 199 .. 284 (the arrow follows at 284).
  Click(240, 156);
  for (const auto& p : Changed(before, Snap())) ASSERT_TRUE(InRect(p, 199, 120, 86, 60)) << p.first << "," << p.second;
  Click(500, 300);
  EXPECT_TRUE(Changed(before, Snap()).empty());
}

TEST_F(Chooser, WithTheFirstEntryChosenNothingIsSavedAbove) {
  EntryChain chain = EntryChain::Numbered(3);
  Build(chain, 200, 150, 0);
  const Snapshot before = Snap();
  const std::uint32_t start = SaveBackOfs;
  Click(gadget.X + 40, gadget.Y + 6);
  EXPECT_EQ(info.SizeUpH, 0);
  EXPECT_EQ(info.SizeLwH, kFh * 3 + 2);
  EXPECT_EQ(SaveBackOfs - start, static_cast<std::uint32_t>(((199 + 86 - 1) / 8 - 199 / 8 + 1) * (kFh * 3 + 2)));
  // Nothing above the gadget's own frame was drawn over.
  for (const auto& p : Changed(before, Snap())) EXPECT_GE(p.second, 149);
  ClosePopup();
  EXPECT_EQ(SaveBackOfs, start);
  EXPECT_TRUE(Changed(before, Snap()).empty());
}

TEST_F(Chooser, AnArrowPressShowsThePressedPictureAndLightsNothing) {
  EntryChain chain = EntryChain::Numbered(4);
  Build(chain, 200, 150, 1);
  EXPECT_EQ(BlockMismatches(200 + kW - 16, 149, 16, 15, kDownArrow), 0);
  Down(200 + kW - 8, 156);
  EXPECT_TRUE(info.Flags & MUL_PRESSED);
  EXPECT_EQ(BlockMismatches(200 + kW - 16, 149, 16, 15, kDownArrowPressed), 0);
  EXPECT_EQ(info.NewSelect, kNoNewSelect);
  EXPECT_EQ(EntryColour(1), kPreSel);
  Up(200 + kW - 8, 156);
  EXPECT_FALSE(info.Flags & MUL_PRESSED);
  EXPECT_EQ(BlockMismatches(200 + kW - 16, 149, 16, 15, kDownArrow), 0);
  EXPECT_TRUE(PrimaryAreaActive);  // a click: open for the second one
  Click(gadget.X + 40, EntryY(3));
  EXPECT_EQ(info.Selected, 3);
}

TEST_F(Chooser, OneEntryOpensNothing) {
  EntryChain chain = EntryChain::Numbered(1);
  Build(chain, 200, 150, 0);
  const Snapshot before = Snap();
  Click(gadget.X + 40, gadget.Y + 6);
  EXPECT_FALSE(PopupOpen());
  EXPECT_TRUE(Changed(before, Snap()).empty());
  EXPECT_TRUE(Actions().empty());
}

TEST_F(Chooser, ALongListOpenedOnItsLastEntryStaysOnTheScreen) {
  EntryChain chain = EntryChain::Numbered(25);
  struct Case {
    int y, selected;
  };
  // The column is 25 x 13 + 4 = 329 rows: opened on its last entry it
  // would start far above row 0, on the first far below row 349.
  const Case cases[] = {{300, 24}, {30, 0}, {175, 12}};
  for (const Case& c : cases) {
    Build(chain, 200, c.y, c.selected);
    const Snapshot before = Snap();
    const std::uint32_t start = SaveBackOfs;
    Click(gadget.X + 40, gadget.Y + 6);
    ASSERT_TRUE(PopupOpen()) << c.y;
    const Snapshot open = Snap();
    // Nothing was drawn below row 349 (the overhang band is untouched).
    for (int p = 0; p < 4; ++p)
      for (std::uint32_t i = kVisibleBytes; i < kSaveBackStart; ++i)
        ASSERT_EQ(before[p][i], open[p][i]) << "plane " << p << " byte " << i;
    EXPECT_GE(PrimaryAreaY, 1);
    EXPECT_LE(PrimaryAreaY + PrimaryAreaH + 1, ScreenHigh - 1);
    // The first entry's line is the first on screen.
    EXPECT_EQ(GetPix(270, PrimaryAreaY + 3), c.selected == 0 ? kPreSel : kBack);
    Click(500, 340);
    EXPECT_FALSE(PopupOpen());
    EXPECT_EQ(info.Selected, c.selected);
    EXPECT_EQ(SaveBackOfs, start);
    EXPECT_TRUE(Changed(before, Snap()).empty()) << c.y;
  }
}

TEST_F(Chooser, AHorizontalRowOpensBesideTheGadgetAndTurnsAtTheScreenEdge) {
  EntryChain chain({"1-16", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"});
  struct Case {
    int x;
    std::uint16_t flags;
    int rowX;
  };
  // 17 slots of 32 pixels: 544. Opened to the left of a gadget at 602, to
  // the right of one at 2, and turned round where the asked side has no
  // room.
  const Case cases[] = {{602, MUL_HORI | MUL_LEFT, 602 - 544 - 2},
                        {2, MUL_HORI, 2 + 36 + 2},
                        {2, MUL_HORI | MUL_LEFT, 2 + 36 + 2},
                        {602, MUL_HORI, 602 - 544 - 2}};
  for (const Case& c : cases) {
    info = MultiInfoType{};
    info.Flags = static_cast<std::uint16_t>(c.flags | MUL_CENTER | MUL_GFXLEFT);
    info.SlotWide = 32;
    info.Entries = 17;
    info.Selected = 3;
    info.BackCol = kBack;
    info.SelCol = kSel;
    info.PreSelCol = kPreSel;
    info.List = chain.First();
    info.GFXWide = 16;
    info.GFXHeigh = 18;
    info.LineProc = &PrintSimpleLine;
    gadget = MakeGadget(c.x, 288, 36, 16, GADGET_MULTI, 0, &info, &ActionA);
    gadget.GadgetRender = kSideArrow;
    gadget.SelectRender = kSideArrowPressed;
    DeskTop.FirstGadget = &gadget;
    PrintGadget(0, 0, &gadget, nullptr);
    const Snapshot before = Snap();
    const std::uint32_t start = SaveBackOfs;
    Down(c.x + 25, 295);
    ASSERT_TRUE(PopupOpen());
    EXPECT_EQ(PrimaryAreaX, c.rowX) << c.x << " " << c.flags;
    EXPECT_EQ(PrimaryAreaW, 544);
    EXPECT_EQ(PrimaryAreaH, 18);
    EXPECT_EQ(info.NewSelect, kNoNewSelect);
    EXPECT_EQ(info.SizeUpW, 546);
    EXPECT_EQ(GetPix(c.rowX + 3 * 32 + 1, 290), kPreSel);  // the chosen slot
    EXPECT_EQ(GetPix(c.rowX + 1, 290), kBack);
    EXPECT_EQ(GetPix(c.rowX - 1, 290), 0);          // the outline
    EXPECT_EQ(GetPix(c.x + 16 + 1, 290), kPreSel);  // and the gadget's box
    Move(c.rowX + 10 * 32 + 5, 295);
    EXPECT_EQ(GetPix(c.rowX + 10 * 32 + 1, 290), kSel);
    Up(c.rowX + 10 * 32 + 5, 295);
    EXPECT_FALSE(PopupOpen());
    EXPECT_EQ(info.Selected, 10);
    EXPECT_EQ(SaveBackOfs, start);
    for (const auto& p : Changed(before, Snap())) ASSERT_TRUE(InRect(p, c.x + 16, 288, 20, 16));
    Actions().clear();
  }
}

TEST_F(Chooser, TheDisplaysFreezeWhileASongPlaysAndStayFrozenInARequester) {
  static int keyboardClears = 0;
  keyboardClears = 0;
  SetDesktopHooks({.clear_klaver = [] { ++keyboardClears; }, .set_freeze = [](bool on) { Freezes().push_back(on); }});
  EntryChain chain = EntryChain::Numbered(4);
  playing = true;
  Build(chain, 200, 150, 1);
  Click(240, 156);
  EXPECT_EQ(keyboardClears, 1);
  Click(240, EntryY(2));
  EXPECT_EQ(Freezes(), (std::vector<bool>{true, false}));

  // Inside a requester the requester's freeze stays.
  Freezes().clear();
  DeskTop.FirstGadget = nullptr;
  gadget.X = 50;
  gadget.Y = 60;
  RequesterType* r =
      OpenRequester(100, 40, 300, 200, &gadget, nullptr, PatternColour(15), nullptr, 1, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(Freezes(), std::vector<bool>{true});
  const int gx = r->Window->UpperLeftX + 50;
  const int gy = r->Window->UpperLeftY + 60;
  Down(gx + 40, gy + 6);
  Move(gx + 40, gy + 6 + kFh);
  Up(gx + 40, gy + 6 + kFh);
  EXPECT_EQ(info.Selected, 3);
  Click(gx + 40, gy + 6);
  Click(gx + 40, gy + 6);
  EXPECT_EQ(Freezes(), (std::vector<bool>{true, true, true}));

  // Not playing: the chooser leaves the freeze alone.
  playing = false;
  CloseRequester();
  Freezes().clear();
  gadget.X = 200;
  gadget.Y = 150;
  DeskTop.FirstGadget = &gadget;
  Click(240, 156);
  Click(240, 156);
  EXPECT_TRUE(Freezes().empty());
}

TEST_F(Chooser, ARequesterOpeningWhileTheListIsHeldClosesItFirst) {
  EntryChain chain = EntryChain::Numbered(5);
  Build(chain, 200, 150, 2);
  const Snapshot before = Snap();
  const std::uint32_t start = SaveBackOfs;
  Down(240, 156);  // drawn, not yet waiting for a second click
  ASSERT_TRUE(PopupOpen());
  ASSERT_FALSE(PrimaryAreaActive);
  RequesterType* r = Requester(150, 100, 200, 150);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(PopupOpen());
  Up(240, 156);
  CloseRequester();
  EXPECT_EQ(SaveBackOfs, start);
  EXPECT_EQ(info.Selected, 2);
  EXPECT_TRUE(Actions().empty());
  EXPECT_TRUE(Changed(before, Snap()).empty());
}

}  // namespace
}  // namespace gui
