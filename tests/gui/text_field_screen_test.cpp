// A text field in a requester, driven as a user drives it: presses through
// the mouse driver's event routine, keys through the BIOS buffer and the main
// loop's CheckKey, the blink on the 80 Hz time base. Screens are compared
// with reviewed PNGs; with SEQDECK_UPDATE_SHOTS set they are written instead
// (review them before committing).
#include <gtest/gtest.h>

#include <string>

#include "gadget_fixture.h"
#include "gui/keyboard.h"
#include "gui/text_edit.h"
#include "shell/check_key.h"

namespace gui {
namespace {

constexpr std::uint8_t kScanHome = 71;
constexpr std::uint8_t kScanRight = 77;

class TextFieldScreen : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    ResetKeyboardState();
    Texts()[153] = "OK";
    info_ = StringInfoType{};
    info_.MaxChars = 40;
    field_ = MakeGadget(40, 28, 157, FontHeigh(1) + 2, GADGET_STRING, 0, &info_, &ActionB);
    ok_text_ = TextType{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 153};
    ok_ = MakeGadget(100, 60, 60, 18, GADGET_BOOL, GAD_TEXT, nullptr, &ActionA);
    ok_.Text = &ok_text_;
    field_.NextGadget = &ok_;
    title_ = TextPType{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, "Song name"};
    request_ = OpenRequester(170, 100, 300, 130, &field_, &title_, PatternColour(10), nullptr, 1, &ok_, nullptr);
    ASSERT_NE(request_, nullptr);
  }
  void TearDown() override {
    EndCursor();
    ResetKeyboardState();
    GadgetTest::TearDown();
  }
  int FieldX() const { return request_->Window->UpperLeftX + field_.X; }
  int FieldY() const { return request_->Window->UpperLeftY + field_.Y; }
  void Key(std::uint8_t scan, std::uint8_t character) {
    ASSERT_TRUE(machine_->bios().PushKey({scan, character}));
    ASSERT_TRUE(shell::CheckKey());
    RunQueue();
  }
  void Type(const std::string& text) {
    for (const char c : text) Key(0x10, static_cast<std::uint8_t>(c));
  }
  std::string Text() const { return info_.Buffer.data(); }
  std::string Names() const {
    std::string s;
    for (const ActionRecord& a : Actions()) s += a.name;
    return s;
  }
  static int BlinkJobs() {
    int jobs = 0;
    for (std::uint16_t i = GFX_Queue.Front; i != GFX_Queue.Rear; i = static_cast<std::uint16_t>((i + 1) % MaxGFXNodes))
      if (GFXNodeRing[i].Routine == &UpdateCursor) ++jobs;
    return jobs;
  }

  StringInfoType info_{};
  GadgetType field_{};
  TextType ok_text_{};
  GadgetType ok_{};
  TextPType title_{};
  RequesterType* request_ = nullptr;
};

// The text scrolls left as it grows past the field, Home shows its start,
// and a word typed inside pushes the end out of view. Enter then belongs to
// the field (its action, no gadget); once input ended it is the OK reply's.
TEST_F(TextFieldScreen, TypingScrollsAndTypingInsidePushesTheEndOut) {
  Click(FieldX() + 20, FieldY() + 5);
  ASSERT_EQ(DeskTop.InputChannel, &field_);
  EXPECT_TRUE(field_.Flags & GAD_SELECT);
  Type("The Well-Tempered Clavier, Book One");
  EXPECT_EQ(Text(), "The Well-Tempered Clavier, Book One");
  EXPECT_GT(info_.DispPos, 0);
  EXPECT_EQ(info_.DispPos + info_.CursorPos, 35);
  CompareScreen("text_field_typed");
  Key(kScanHome, 0);
  for (int i = 0; i < 4; ++i) Key(kScanRight, 0);
  Type("Old ");
  EXPECT_EQ(Text(), "The Old Well-Tempered Clavier, Book One");
  EXPECT_EQ(info_.DispPos, 0);
  EXPECT_EQ(info_.CursorPos, 8);
  CompareScreen("text_field_inside");
  Key(0x1C, 13);
  EXPECT_EQ(Names(), "B");
  EXPECT_TRUE(NoInput);
  EXPECT_EQ(DeskTop.InputChannel, nullptr);
  Key(0x1C, 13);
  EXPECT_EQ(Names(), "BA");
}

// A press on the field, one on the button and one on the field again, all
// within a blink period, leave one blink job and the bar's steady rhythm:
// shown for 40 ticks from the last start, hidden for the next 40.
TEST_F(TextFieldScreen, FieldButtonFieldWithinAPeriodLeavesOneBlinkJob) {
  Type("AB");  // no focus yet: the requester takes no letters
  EXPECT_EQ(Text(), "");
  Click(FieldX() + 20, FieldY() + 5);
  Ticks(10);
  const int okX = request_->Window->UpperLeftX + ok_.X;
  const int okY = request_->Window->UpperLeftY + ok_.Y;
  Down(okX + 10, okY + 5);
  EXPECT_TRUE(NoInput);
  EXPECT_FALSE(field_.Flags & GAD_SELECT);
  Move(okX + 200, okY + 5);  // dragged off: the button does nothing
  Up(okX + 200, okY + 5);
  Ticks(5);
  Click(FieldX() + 20, FieldY() + 5);
  EXPECT_EQ(BlinkJobs(), 1);
  const int barX = DeskTop.InputCursorX - 1;
  const int barY = DeskTop.InputCursorY;
  for (int t = 0; t < 40; ++t) {
    ASSERT_EQ(OnOffCursor, 1) << t;
    ASSERT_EQ(GetPix(barX, barY), 0) << t;
    Ticks(1);
  }
  for (int t = 0; t < 40; ++t) {
    ASSERT_EQ(OnOffCursor, 0) << t;
    ASSERT_EQ(GetPix(barX, barY), 15) << t;
    Ticks(1);
  }
  EXPECT_EQ(OnOffCursor, 1);
  EXPECT_EQ(BlinkJobs(), 1);
  EXPECT_EQ(Names(), "");
}

// A focused field drawn again (its requester refreshed) starts its view at
// the first character; the cursor, which stood after the scrolled text's
// last character, stops at the end of the view, and the bar keeps its
// rhythm: the fill did not leave it recorded as drawn while wiped. Wide
// letters first and narrow ones last put the cursor's old place far beyond
// the new view.
TEST_F(TextFieldScreen, AFocusedFieldDrawnAgainShowsItsStartWithTheBarInView) {
  const std::string text = std::string(20, 'M') + std::string(19, 'i');
  Click(FieldX() + 20, FieldY() + 5);
  Type(text);
  ASSERT_GT(info_.DispPos, 0);
  ASSERT_GT(info_.CursorPos, 20);
  PrintGadget(request_->Window->UpperLeftX, request_->Window->UpperLeftY, &field_, request_->Window);
  EXPECT_EQ(DeskTop.InputChannel, &field_);
  EXPECT_EQ(info_.DispPos, 0);
  EXPECT_EQ(info_.CursorPos, info_.VisibleChars);
  EXPECT_EQ(DeskTop.InputCursorX, FieldX() + info_.StrPixLen);
  const int barX = DeskTop.InputCursorX - 1;
  const int barY = DeskTop.InputCursorY;
  EXPECT_EQ(OnOffCursor, 1);
  EXPECT_EQ(GetPix(barX, barY), 0);
  Ticks(40);
  EXPECT_EQ(OnOffCursor, 0);
  EXPECT_EQ(GetPix(barX, barY), 15);
  const auto at = static_cast<std::size_t>(info_.CursorPos);
  Key(0x53, 0);  // Delete: the character after the cursor goes
  std::string expected = text;
  expected.erase(at, 1);
  EXPECT_EQ(Text(), expected);
}

// Drawing a preselected field gives it the focus even when another field
// kept a stale GAD_SELECT; the other loses it, and input runs with the
// cursor at the end of the new field's text.
TEST_F(TextFieldScreen, APreselectedFieldTakesTheFocusFromAStaleSelection) {
  Click(FieldX() + 20, FieldY() + 5);
  StringInfoType second_info{};
  second_info.Flags = STR_PRESELECT;
  second_info.MaxChars = 9;
  std::snprintf(second_info.Buffer.data(), second_info.Buffer.size(), "%s", "demo");
  GadgetType second = MakeGadget(40, 90, 65, FontHeigh(1) + 2, GADGET_STRING, 0, &second_info);
  PrintGadget(request_->Window->UpperLeftX, request_->Window->UpperLeftY, &second, request_->Window);
  EXPECT_EQ(DeskTop.InputChannel, &second);
  EXPECT_FALSE(field_.Flags & GAD_SELECT);
  EXPECT_TRUE(second.Flags & GAD_SELECT);
  EXPECT_EQ(second_info.CursorPos, 4);
  EXPECT_FALSE(NoInput);
  EXPECT_EQ(BlinkJobs(), 1);
  Type("s");
  EXPECT_EQ(std::string(second_info.Buffer.data()), "demos");
  EndCursor();
}

}  // namespace
}  // namespace gui
