#include <gtest/gtest.h>

#include "window_fixture.h"

namespace gui {
namespace {

class HelpLine : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    HelpText_Active = true;
    keyboard_.X = 40;
    keyboard_.Y = 258;
    keyboard_.Wide = 560;
    keyboard_.Heigh = 67;
    keyboard_.GadgetHelp = kKeyboardHelp;
    button_.GadgetHelp = 17;
  }
  static int Ink(std::uint8_t pen) {
    int n = 0;
    for (int y = 330; y < 346; ++y)
      for (int x = 8; x < 290; ++x) n += GetPix(x, y) == pen;
    return n;
  }
  void Run() {
    const int queued = GFXMsgsQueued();
    WriteGadgetHelp(nullptr);
    EXPECT_EQ(GFXMsgsQueued(), queued + 1) << "the job re-queues itself";
  }
  GadgetType keyboard_{};
  GadgetType button_{};
};

TEST_F(HelpLine, ShowsTheGadgetsTextOnceAndClearsWithoutAGadget) {
  CurrentGadget = &button_;
  Run();
  EXPECT_EQ(LastHelpText, 17);
  EXPECT_GT(Ink(8), 0);
  EXPECT_EQ(GetPix(8, 344), 4);
  // The same text is not written again.
  DrawFillBox(kHelpBoxX, kHelpBoxY, kHelpBoxWide, kHelpBoxHigh, 9);
  const Snapshot before = Snap();
  Run();
  EXPECT_TRUE(Snap() == before);
  CurrentGadget = nullptr;
  Run();
  EXPECT_EQ(LastHelpText, kNoHelpText);
  EXPECT_EQ(Ink(8), 0);
  EXPECT_EQ(GetPix(100, 340), 4);
}

TEST_F(HelpLine, SwitchedOffItLeavesTheBoxAloneButKeepsRunning) {
  HelpText_Active = false;
  const Snapshot before = Snap();
  CurrentGadget = &button_;
  for (int i = 0; i < 3; ++i) Run();
  ClearGadgetHelp();
  EXPECT_TRUE(Snap() == before);
  EXPECT_EQ(LastHelpText, kNoHelpText);
  EXPECT_EQ(CurrentGadget, nullptr);
}

// Display work is refused once the pool runs low; the help job is not, or its
// chain would end for the rest of the run.
TEST_F(HelpLine, TheJobIsKeptWhenTheQueueRefusesDisplayWork) {
  const auto nothing = [](MsgPtrType) {};
  while (DroppedDisplayMsgs == 0) PutGFXMsg(100, nothing, GFX_DISPLAY);
  Run();
}

TEST_F(HelpLine, NoteNamesFollowTheKeyboardsKeys) {
  struct Case {
    int x, y;
    int semitone;
  } cases[] = {
      {41, 260, 0},        {50, 260, 0},   {51, 260, 1},  {61, 260, 1},  {62, 260, 2},   {66, 260, 2},
      {67, 260, 3},        {77, 260, 3},   {78, 260, 4},  {97, 260, 5},  {98, 260, 5},   {99, 260, 6},
      {114, 260, 7},       {115, 260, 8},  {130, 260, 9}, {131, 260, 10}, {141, 260, 10}, {142, 260, 11},
      {143, 260, 11}, {51, 297, 1}, {51, 298, 0},   {163, 260, 1},
      {40 + 4 * 112 + 11, 260, 1}, {40 + 112 + 16 * 6, 320, 11},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyboardSemitone(keyboard_, c.x, c.y), c.semitone) << c.x << "," << c.y;
}

TEST_F(HelpLine, TheKeyboardShowsTheNoteUnderThePointer) {
  CurrentGadget = &keyboard_;
  MouseX = 51;
  MouseY = 260;
  Run();
  EXPECT_EQ(LastHelpNote, 1);
  EXPECT_EQ(LastHelpText, kKeyboardHelp);
  const int sharp = Ink(8);
  EXPECT_GT(sharp, 0);
  // The same note is not written again.
  DrawFillBox(kHelpBoxX, kHelpBoxY, kHelpBoxWide, kHelpBoxHigh, 9);
  Run();
  EXPECT_EQ(Ink(8), 0);
  MouseX = 45;
  Run();
  EXPECT_EQ(LastHelpNote, 0);
  EXPECT_GT(Ink(8), 0);
  EXPECT_LT(Ink(8), sharp);  // "C" is narrower than "C#"
  // Off the keys (on the gadget's edge) the line clears.
  MouseX = 40;
  Run();
  EXPECT_EQ(LastHelpNote, kNoHelpNote);
  EXPECT_EQ(Ink(8), 0);
  EXPECT_EQ(LastHelpText, kKeyboardHelp);
  // A gadget with no help clears the line and shows nothing.
  button_.GadgetHelp = kNoHelpText;
  CurrentGadget = &button_;
  LastHelpText = 17;
  Run();
  EXPECT_EQ(LastHelpText, kNoHelpText);
  EXPECT_EQ(Ink(8), 0);
}

}  // namespace
}  // namespace gui
