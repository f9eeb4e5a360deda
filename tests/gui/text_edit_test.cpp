#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field_fixture.h"

namespace gui {
namespace {

using TextEdit = FieldTest;

// The advances the examples are worked out with.
TEST_F(TextEdit, FontOneHasTheAdvancesOfTheExamples) {
  const std::string letters = "ABCDEFGHIJKLMNOP";
  const int advances[] = {8, 6, 7, 7, 6, 6, 7, 7, 2, 5, 7, 6, 8, 7, 7, 7};
  for (std::size_t i = 0; i < letters.size(); ++i) EXPECT_EQ(Adv(letters[i]), advances[i]) << letters[i];
  EXPECT_EQ(Font_Lib[1]->AutoSpace, 1);
}

struct Step {
  const char* what;
  void (*edit)();
  int disp, cursor, visible;
};

void RunSteps(TextEdit& t, const Step* steps, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Step& s = steps[i];
    s.edit();
    EXPECT_EQ(t.info_.DispPos, s.disp) << i << " " << s.what;
    EXPECT_EQ(t.info_.CursorPos, s.cursor) << i << " " << s.what;
    EXPECT_EQ(t.info_.VisibleChars, s.visible) << i << " " << s.what;
    EXPECT_EQ(t.CheckField(), "") << i << " " << s.what;
  }
}

TEST_F(TextEdit, EndHomeRightAndLeftOverALongText) {
  MakeField(65, 32, "ABCDEFGHIJKLMNOP");
  TakeInputFocus(field_, &window_);
  const auto right = [] { StringRight(); };
  const Step steps[] = {
      // A-F scroll out (103 - 40 = 63 fits), G-P show, the cursor after P.
      {"End", [] { StringEnd(); }, 6, 10, 10},
      // A-J show (61 pixels; K would make 68).
      {"Home", [] { StringHome(); }, 0, 0, 10},
      {"Right 1", right, 0, 1, 10},
      {"Right 2", right, 0, 2, 10},
      {"Right 3", right, 0, 3, 10},
      {"Right 4", right, 0, 4, 10},
      {"Right 5", right, 0, 5, 10},
      {"Right 6", right, 0, 6, 10},
      {"Right 7", right, 0, 7, 10},
      {"Right 8", right, 0, 8, 10},
      {"Right 9, before J", right, 0, 9, 10},
      // K-P need 42 pixels, 4 are free: A-F (40 >= 38) scroll out.
      {"Right 10 scrolls", right, 6, 4, 10},
      {"Left", [] { StringLeft(); }, 6, 3, 10},
      {"Left", [] { StringLeft(); }, 6, 2, 10},
      {"Left", [] { StringLeft(); }, 6, 1, 10},
      // One character left, and six come back into view.
      {"Left scrolls", [] { StringLeft(); }, 0, 6, 10},
      {"Home", [] { StringHome(); }, 0, 0, 10},
      {"Home at 0 does nothing", [] { StringHome(); }, 0, 0, 10},
  };
  RunSteps(*this, steps, std::size(steps));
  EXPECT_EQ(Text(), "ABCDEFGHIJKLMNOP");
}

TEST_F(TextEdit, TypingAtTheEndScrollsByTheCharactersItNeeds) {
  MakeField(65, 32, "ABCDEFGHIJ");
  Focus();
  const Step steps[] = {
      // K (7) has 4 pixels free: A (8) scrolls out, B-K show (60 pixels).
      {"K", [] { StringNormInsert('K'); }, 1, 10, 10},
      {"I fits in the 5 left", [] { StringNormInsert('I'); }, 1, 11, 11},
      // L (6) has 3 free: B (6) scrolls out, C-L show (62 pixels).
      {"L scrolls B out", [] { StringNormInsert('L'); }, 2, 11, 11},
  };
  RunSteps(*this, steps, std::size(steps));
  EXPECT_EQ(Text(), "ABCDEFGHIJKIL");
}

TEST_F(TextEdit, TypingInsidePushesTheEndOutOfView) {
  MakeField(65, 32, "ABCDEFGHIJ");
  Focus();
  StringHome();
  for (int i = 0; i < 3; ++i) StringRight();
  ASSERT_EQ(info_.CursorPos, 3);
  const Step steps[] = {
      // o = 21, R = 44 >= 6 + 5: no scroll; J leaves (the run to I is 62).
      {"E after C", [] { StringNormInsert('E'); }, 0, 4, 10},
      {"Delete D", [] { StringDelete(); }, 0, 4, 10},
      {"Backspace E", [] { StringBackSpace(); }, 0, 3, 9},
  };
  RunSteps(*this, steps, std::size(steps));
  EXPECT_EQ(Text(), "ABCEFGHIJ");
}

TEST_F(TextEdit, InsertNearTheRightEndScrollsSoTheNextCharactersShow) {
  MakeField(65, 32, "ABCDEFGHIJKLMNOP");
  Focus();
  StringHome();
  for (int i = 0; i < 9; ++i) StringRight();  // before J: o = 56, R = 9
  // R < w + L = 11: A = 6 + J-P (47) = 53, so A - R = 44 pixels of leading
  // characters scroll out: A-G (47).
  StringNormInsert('E');
  EXPECT_EQ(info_.DispPos, 7);
  EXPECT_EQ(info_.CursorPos, 3);
  EXPECT_EQ(info_.VisibleChars, 10);
  EXPECT_EQ(CheckField(), "");
  EXPECT_EQ(Text(), "ABCDEFGHIEJKLMNOP");
}

TEST_F(TextEdit, BackspaceAtTheLeftEdgeDoesNothingEvenWhenScrolled) {
  MakeField(65, 32, "ABCDEFGHIJKLMNOP");
  Focus();
  GotoCursorXY(0, 0);
  ASSERT_EQ(info_.DispPos, 6);
  const GuiTest::Snapshot before = Snap();
  StringBackSpace();
  EXPECT_EQ(info_.DispPos, 6);
  EXPECT_EQ(info_.CursorPos, 0);
  EXPECT_EQ(Text(), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(Snap(), before);
}

TEST_F(TextEdit, BackspaceAfterTheFirstVisibleCharacterBringsBackUpToEight) {
  struct Case {
    const char* text;
    int disp_after;
    int cursor_after;
  } cases[] = {
      {"ABCDEFGHIJKLMNOP", 0, 6},          // DispPos 6: all six come back
      {"ABCDEFGHIJKLMNOPABCDEFGHIJ", 8, 8},  // DispPos 16: eight of them
  };
  for (const Case& c : cases) {
    MakeField(65, 32, c.text);
    Focus();
    const int disp = info_.DispPos;
    GotoCursorXY(1, 0);
    const std::string before = Text();
    StringBackSpace();
    EXPECT_EQ(info_.DispPos, c.disp_after) << c.text;
    EXPECT_EQ(info_.CursorPos, c.cursor_after) << c.text;
    EXPECT_EQ(Text(), before.substr(0, static_cast<std::size_t>(disp)) + before.substr(static_cast<std::size_t>(disp) + 1));
    EXPECT_EQ(CheckField(), "") << c.text;
    EndCursor();
  }
}

TEST_F(TextEdit, DeleteNeverScrollsAndEndGivesAnEmptyFieldItsCursor) {
  MakeField(65, 32, "");
  Focus();
  EXPECT_FALSE(NoInput);
  EXPECT_EQ(OnOffCursor, 1);
  EXPECT_EQ(DeskTop.InputCursorX, X0());
  EXPECT_EQ(CheckField(), "");
  StringDelete();
  StringBackSpace();
  StringHome();
  EXPECT_EQ(CheckField(), "");

  MakeField(65, 32, "ABCDEFGHIJKLMNOP");
  Focus();
  GotoCursorXY(2, 0);  // after H, DispPos 6
  for (int i = 0; i < 5; ++i) {
    StringDelete();
    EXPECT_EQ(info_.DispPos, 6);
    EXPECT_EQ(info_.CursorPos, 2);
    EXPECT_EQ(CheckField(), "") << i;
  }
  EXPECT_EQ(Text(), "ABCDEFGHNOP");
}

TEST_F(TextEdit, APressTakesTheNearestBoundaryAnExactHalfGoesBefore) {
  struct Case {
    int dx;
    int cursor;
  } cases[] = {
      {10, 1},  // on B (s = 14, g = 6): 4 is not below 3, before B
      {11, 1},  // exactly half: before B
      {12, 2},  // 2 < 3: after B
      {0, 0},   // the left edge
      {3, 0},
      {4, 0},   // A is 8: 4 is not below 4, before A
      {5, 1},
      {50, 3},  // right of the text "ABC"
  };
  for (const Case& c : cases) {
    MakeField(65, 32, c.dx == 50 ? "ABC" : "ABCDEFGHIJ");
    Press(X0() + c.dx);
    EXPECT_EQ(DeskTop.InputChannel, &field_);
    EXPECT_TRUE(field_.Flags & GAD_SELECT);
    EXPECT_EQ(info_.CursorPos, c.cursor) << c.dx;
    EXPECT_EQ(CheckField(), "") << c.dx;
    EndCursor();
  }
}

TEST_F(TextEdit, APressAtEitherEdgeOfAScrolledTextScrolls) {
  MakeField(65, 32, "ABCDEFGHIJKLMNOP");
  Focus();  // DispPos 6
  Press(X0());
  // Before G, then Left: six come back and the cursor stands before F.
  EXPECT_EQ(info_.DispPos, 0);
  EXPECT_EQ(info_.CursorPos, 5);
  EXPECT_EQ(CheckField(), "");
  // The right end of A-J (61 pixels): after J, then Right scrolls.
  Press(X0() + 64);
  EXPECT_EQ(info_.DispPos, 6);
  EXPECT_EQ(info_.CursorPos, 5);
  EXPECT_EQ(P(), 11);
  EXPECT_EQ(CheckField(), "");
}

TEST_F(TextEdit, APressMovesTheFocusAndClearsAStaleSelection) {
  MakeField(65, 32, "ABC");
  GadgetType other = field_;
  StringInfoType other_info = info_;
  other.GadgetInfo = &other_info;
  other.Y = static_cast<std::int16_t>(kFieldY + 40);
  // A field that kept GAD_SELECT without the focus still takes it.
  field_.Flags |= GAD_SELECT;
  Press(X0() + 30);
  EXPECT_EQ(DeskTop.InputChannel, &field_);
  EXPECT_FALSE(NoInput);
  TakeInputFocus(other, &window_);
  EXPECT_FALSE(field_.Flags & GAD_SELECT);
  EXPECT_TRUE(other.Flags & GAD_SELECT);
  EndCursor();
  EXPECT_EQ(DeskTop.InputChannel, nullptr);
  EXPECT_FALSE(other.Flags & GAD_SELECT);
  EXPECT_TRUE(NoInput);
}

TEST_F(TextEdit, WithoutAFocusedFieldEveryEditIsSafe) {
  DeskTop.InputChannel = nullptr;
  const GuiTest::Snapshot before = Snap();
  StringNormInsert('a');
  StringBackSpace();
  StringDelete();
  StringLeft();
  StringRight();
  StringHome();
  StringEnd();
  StringReturn();
  EndCursor();
  GotoCursorXY(3, 0);
  EXPECT_EQ(Snap(), before);
  EXPECT_TRUE(NoInput);
  EXPECT_EQ(SysJobsQueued(), 0);
}

TEST_F(TextEdit, AFullBufferTakesNoMoreThan119Characters) {
  MakeField(240, 250, std::string(119, 'I'));
  Focus();
  EXPECT_EQ(EffectiveMaxChars(info_), 120);
  StringNormInsert('I');
  EXPECT_EQ(Text().size(), 119u);
  // A buffer that holds no zero at all is cut at its last byte.
  info_.Buffer.fill('I');
  StringHome();
  EXPECT_EQ(info_.StringLen, 121);
  EXPECT_EQ(info_.Buffer.back(), 0);
  StringNormInsert('I');
  EXPECT_EQ(info_.StringLen, 121);
}

TEST_F(TextEdit, EnterQueuesTheFieldsActionWithoutAGadgetAndEndsInput) {
  MakeField(65, 32, "ABC");
  field_.UserData = [] {};
  Focus();
  StringReturn();
  EXPECT_TRUE(NoInput);
  EXPECT_EQ(DeskTop.InputChannel, nullptr);
  ASSERT_EQ(SysJobsQueued(), 1);
  EXPECT_EQ(SysNodeRing[SysQueue.Front].Info, field_.UserData);
  EXPECT_EQ(SysNodeRing[SysQueue.Front].Response, nullptr);
  EXPECT_EQ(SysNodeRing[SysQueue.Front].Data, DAT_UNDEF);
  // The field keeps showing its text; the bar is gone.
  EXPECT_EQ(CheckField(), "");
}

// Random edits on the screens' field sizes: the view invariant holds after
// every step and every key moves the cursor by exactly one.
TEST_F(TextEdit, RandomEditsKeepTheViewInvariant) {
  const int widths[] = {65, 157, 240};
  const int maxima[] = {3, 9, 32, 120};
  std::uint32_t seed = 2024;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int w : widths)
    for (int m : maxima) {
      MakeField(w, m, "");
      Focus();
      std::string model;
      for (int step = 0; step < 250; ++step) {
        const std::string before = Text() + " disp " + std::to_string(info_.DispPos) + " cursor " +
                                   std::to_string(info_.CursorPos) + " shown " + std::to_string(OnOffCursor);
        const int p = P();
        const int n = static_cast<int>(model.size());
        const std::uint32_t what = next(14);
        int expect_p = p;
        std::string op;
        if (what < 6) {
          // Printable Latin-1, wide letters often.
          static const char kChars[] = "WMmw@ABCDEFGHIJiIl.,0123456789 _\xE9\xF8\xC6";
          const char c = kChars[next(sizeof(kChars) - 1)];
          op = std::string("insert ") + c;
          StringNormInsert(static_cast<std::uint8_t>(c));
          if (n + 1 < std::min(m, 120)) {
            model.insert(static_cast<std::size_t>(p), 1, c);
            expect_p = p + 1;
          }
        } else if (what == 6) {
          op = "backspace";
          const bool acts = info_.CursorPos > 0;
          StringBackSpace();
          if (acts) {
            model.erase(static_cast<std::size_t>(p - 1), 1);
            expect_p = p - 1;
          }
        } else if (what == 7) {
          op = "delete";
          StringDelete();
          if (p < n) model.erase(static_cast<std::size_t>(p), 1);
        } else if (what == 8 || what == 9) {
          op = "left";
          StringLeft();
          if (p > 0) expect_p = p - 1;
        } else if (what == 10 || what == 11) {
          op = "right";
          StringRight();
          if (p < n) expect_p = p + 1;
        } else if (what == 12) {
          op = next(2) ? "home" : "end";
          if (op == "home") {
            StringHome();
            expect_p = 0;
          } else {
            StringEnd();
            expect_p = n;
          }
        } else {
          op = "press";
          Press(X0() + static_cast<int>(next(static_cast<std::uint32_t>(w + 1))));
          expect_p = -1;  // anywhere in view, checked by the invariant
        }
        ASSERT_EQ(Text(), model) << w << "/" << m << " step " << step << " " << op;
        if (expect_p >= 0) {
          ASSERT_EQ(P(), expect_p) << w << "/" << m << " step " << step << " " << op;
        }
        ASSERT_EQ(CheckField(), "") << w << "/" << m << " step " << step << " " << op << " from " << before;
      }
      EndCursor();
    }
}

// ---- The blinking bar ------------------------------------------------------

class Blink : public FieldTest {
 public:
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      MouseTick();
      RunQueue();
    }
  }
  static int BlinkJobs() {
    int jobs = 0;
    for (std::uint16_t i = GFX_Queue.Front; i != GFX_Queue.Rear; i = static_cast<std::uint16_t>((i + 1) % MaxGFXNodes))
      if (GFXNodeRing[i].Routine == &UpdateCursor) ++jobs;
    return jobs;
  }
  // The bar's state, after checking that the pixels show it.
  bool BarShown() {
    EXPECT_EQ(CheckField(), "");
    return OnOffCursor == 1;
  }
};

TEST_F(Blink, FortyTicksShownFortyHidden) {
  MakeField(65, 32, "");
  Focus();
  for (int period = 0; period < 3; ++period) {
    for (int t = 0; t < 40; ++t) {
      ASSERT_TRUE(BarShown()) << period << " " << t;
      Ticks(1);
    }
    for (int t = 0; t < 40; ++t) {
      ASSERT_FALSE(BarShown()) << period << " " << t;
      ASSERT_EQ(GetPix(DeskTop.InputCursorX - 1, DeskTop.InputCursorY), 15);
      Ticks(1);
    }
  }
  EXPECT_EQ(BlinkJobs(), 1);
  EndCursor();
  Ticks(40);
  EXPECT_EQ(BlinkJobs(), 0);
  EXPECT_FALSE(CursorBlinkQueued());
}

// Field, button, field within one period: the old job must not make the bar
// blink twice per period, and restarts must not pile jobs up.
TEST_F(Blink, RestartingInputWithinAPeriodLeavesOneJob) {
  MakeField(65, 32, "AB");
  Press(X0() + 5);
  Ticks(10);
  EndCursor();  // a press on a button
  Ticks(5);
  Press(X0() + 5);
  EXPECT_EQ(BlinkJobs(), 1);
  for (int t = 0; t < 40; ++t) {
    ASSERT_TRUE(BarShown()) << t;
    Ticks(1);
  }
  for (int t = 0; t < 40; ++t) {
    ASSERT_FALSE(BarShown()) << t;
    Ticks(1);
  }
  EXPECT_TRUE(BarShown());
  for (int i = 0; i < 150; ++i) {
    EndCursor();
    Press(X0() + 5);
  }
  EXPECT_EQ(BlinkJobs(), 1);
  EXPECT_EQ(GFXMsgsQueued(), 1);
}

// The desktop opening resets the keyboard: no input, no bar recorded as
// drawn, no focus, and keys typed before it are gone.
TEST_F(TextEdit, InstallKeybordStartsWithoutInputAndAnEmptyBuffer) {
  MakeField(65, 32, "AB");
  Focus();
  ASSERT_FALSE(NoInput);
  ASSERT_EQ(OnOffCursor, 1);
  for (const char c : std::string("xyz")) ASSERT_TRUE(machine_->bios().PushKey({0x10, static_cast<std::uint8_t>(c)}));
  InstallKeybord();
  EXPECT_TRUE(NoInput);
  EXPECT_EQ(OnOffCursor, 0);
  EXPECT_EQ(DeskTop.InputChannel, nullptr);
  EXPECT_EQ(machine_->bios().KeyBufferHead(), machine_->bios().KeyBufferTail());
  pc::KeyCode key;
  EXPECT_FALSE(machine_->bios().ReadKey(key));
}

// Typing at the end touches only the new character's cell and the bar's two
// places; the rest of the field is not drawn again.
TEST_F(TextEdit, TypingAtTheEndDrawsOnlyTheNewCharacter) {
  MakeField(157, 32, "ABC");
  Focus();
  const int old_px = info_.StrPixLen;
  const GuiTest::Snapshot before = Snap();
  StringNormInsert('M');
  const GuiTest::Snapshot after = Snap();
  EXPECT_EQ(CheckField(), "");
  for (int y = 0; y < ScreenHigh; ++y)
    for (int x = 0; x < ScreenWide; ++x)
      if (PixelOf(before, x, y) != PixelOf(after, x, y)) {
        ASSERT_TRUE(y >= Y0() && y < Y0() + H() && x >= X0() + old_px - 1 && x < X0() + old_px + Adv('M')) << x << "," << y;
      }
}

}  // namespace
}  // namespace gui
