// The instrument and drum grids driven by the mouse: which entry a
// position is, the colours of the chosen and the lit entry, the action of
// a click and the requester's procedure on a double click.
#include "gui/choice_grid.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "gadget_fixture.h"
#include "gui/list_hooks.h"
#include "shell/language.h"

namespace gui {
namespace {

constexpr int kX = 30;
constexpr int kY = 60;

class Grid : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    saved_instruments_ = shell::Instruments;
    saved_drums_ = shell::DrumSets;
    for (int i = 0; i < 129; ++i) std::snprintf(shell::Instruments[i].data(), 17, "P%d", i);
    for (int i = 0; i < 7; ++i) std::snprintf(shell::DrumSets[i].data(), 17, "S%d", i);
    SetListGadgetHooks({.change_instr_double = &ActionB, .change_drum_double = &ActionB});
  }
  void TearDown() override {
    SetListGadgetHooks({});
    shell::Instruments = saved_instruments_;
    shell::DrumSets = saved_drums_;
    GadgetTest::TearDown();
  }
  void BuildInstr(std::uint8_t selPos, std::uint16_t flags = GAD_DOUBLE) {
    info = InstrInfoType{selPos, kNoGridEntry};
    gadget = MakeGadget(kX, kY, 576, 192, GADGET_INSTR, flags, &info, &ActionA);
    DeskTop.FirstGadget = &gadget;
    PrintGadget(0, 0, &gadget, nullptr);
  }
  void BuildDrum(std::uint8_t selPos) {
    info = InstrInfoType{selPos, kNoGridEntry};
    gadget = MakeGadget(kX, kY, 82, 70, GADGET_DRUM, GAD_DOUBLE, &info, &ActionA);
    DeskTop.FirstGadget = &gadget;
    PrintGadget(0, 0, &gadget, nullptr);
  }
  // A point of entry e's cell that its name does not cover, and its colour.
  static std::pair<int, int> InstrSpot(int e) {
    const int k = e % 64;
    return {kX + 72 * (k / 8) + 68, kY + 12 * (k % 8) + (e >= 64 ? 97 : 0) + 8};
  }
  static std::uint8_t InstrColour(int e) {
    const auto [x, y] = InstrSpot(e);
    return GetPix(x, y);
  }
  std::string Names() const {
    std::string s;
    for (const ActionRecord& a : Actions()) s += a.name, s += static_cast<char>('0' + a.data);
    return s;
  }

  InstrInfoType info{};
  GadgetType gadget{};
  decltype(shell::Instruments) saved_instruments_{};
  decltype(shell::DrumSets) saved_drums_{};
};

TEST_F(Grid, PositionsMapToEntriesByColumnRowAndBlock) {
  BuildInstr(kNoGridEntry);
  struct Case {
    int dx, dy, entry;
  };
  const Case cases[] = {
      {3 * 72 + 10, 97 + 5, 88},  // lower block, row 0, column 3
      {5, 5, 0},                  // upper block's first cell
      {7 * 72 + 5, 7 * 12 + 5, 63},
      {7 * 72 + 71, 97 + 7 * 12 + 10, 127},
      {100, 96, kNoGridEntry},  // the row between the blocks
  };
  for (const Case& c : cases) {
    Down(kX + c.dx, kY + c.dy);
    EXPECT_EQ(info.NewPos, c.entry) << c.dx << "," << c.dy;
    if (c.entry != kNoGridEntry) {
      EXPECT_EQ(InstrColour(c.entry), 7);
    }
    Up(kX + c.dx, kY + c.dy);
    if (c.entry != kNoGridEntry) {
      EXPECT_EQ(info.SelPos, c.entry);
      EXPECT_EQ(InstrColour(c.entry), 10);
    }
    Ticks(100);
  }
  EXPECT_EQ(Names(), "A1A1A1A1");
}

TEST_F(Grid, TheFirstChoiceFromNoneDrawsOnlyTheNewCell) {
  BuildInstr(kNoGridEntry);
  const Snapshot before = Snap();
  Click(kX + 2 * 72 + 10, kY + 12 * 5 + 5);
  EXPECT_EQ(info.SelPos, 21);
  for (const auto& p : Changed(before, Snap()))
    ASSERT_TRUE(InRect(p, kX + 2 * 72 + 2, kY + 12 * 5 + 1, 70, 11)) << p.first << "," << p.second;
  // The next choice puts the old one back to normal.
  Click(kX + 10, kY + 5);
  EXPECT_EQ(info.SelPos, 0);
  EXPECT_EQ(InstrColour(21), 15);
  EXPECT_EQ(InstrColour(0), 10);
}

TEST_F(Grid, DraggingMovesTheLightAndReleasingOffTheGridChoosesNothing) {
  BuildInstr(9);
  EXPECT_EQ(InstrColour(9), 10);
  Down(kX + 7 * 72 + 20, kY + 5);
  EXPECT_EQ(info.NewPos, 56);
  Move(kX + 72 + 20, kY + 12 + 5);  // onto the chosen one
  EXPECT_EQ(InstrColour(56), 15);
  EXPECT_EQ(InstrColour(9), 7);
  Move(kX + 7 * 72 + 20, kY + 5);
  EXPECT_EQ(InstrColour(9), 10);
  Move(kX + 576, kY + 5);  // the right edge: no column
  EXPECT_EQ(info.NewPos, kNoGridEntry);
  EXPECT_EQ(InstrColour(56), 15);
  Up(kX + 576, kY + 5);
  EXPECT_EQ(info.SelPos, 9);
  EXPECT_TRUE(Actions().empty());
}

TEST_F(Grid, ADoubleClickOnTheChosenEntryQueuesTheRequestersProcedureWithData2) {
  BuildInstr(kNoGridEntry);
  Click(kX + 10, kY + 97 + 5);
  Ticks(10);
  Click(kX + 10, kY + 97 + 5);
  EXPECT_EQ(Names(), "A1A1B2");
  EXPECT_FALSE(Tracking);
  EXPECT_EQ(info.SelPos, 64);
  // A double click that lands on another entry only chooses it.
  Actions().clear();
  Ticks(100);
  Click(kX + 10, kY + 5);
  Ticks(10);
  Click(kX + 100, kY + 5);
  EXPECT_EQ(Names(), "A1A1");
  EXPECT_EQ(info.SelPos, 8);
}

TEST_F(Grid, TheDrumGridIsOneColumnOfSixSets) {
  BuildDrum(kNoGridEntry);
  Click(kX + 40, kY + 3 * 12 + 5);
  EXPECT_EQ(info.SelPos, 3);
  EXPECT_EQ(GetPix(kX + 78, kY + 3 * 12 + 8), 10);
  Down(kX + 40, kY + 12 + 5);
  EXPECT_EQ(GetPix(kX + 78, kY + 12 + 8), 7);
  Move(kX + 40, kY + 75);  // below the last set
  EXPECT_EQ(info.NewPos, kNoGridEntry);
  EXPECT_EQ(GetPix(kX + 78, kY + 12 + 8), 15);
  Up(kX + 40, kY + 75);
  EXPECT_EQ(info.SelPos, 3);
  Ticks(100);
  Click(kX + 40, kY + 3 * 12 + 5);
  Ticks(10);
  Click(kX + 40, kY + 3 * 12 + 5);
  EXPECT_EQ(Names(), "A1A1A1B2");
}

}  // namespace
}  // namespace gui
