// Whole screens of the window system compared with reviewed PNGs. With
// SEQDECK_UPDATE_SHOTS set, the PNGs are written instead (review them before
// committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "host/png_io.h"
#include "gui/fonts.h"
#include "gui/gadget.h"
#include "gui/text_edit.h"
#include "shell/check_key.h"
#include "window_fixture.h"

namespace gui {
namespace {

class Screenshots : public WindowTest {
 protected:
  void Compare(const std::string& name) { CompareScreen(name); }
};

TEST_F(Screenshots, ATitledWindow) {
  TextPType title{nullptr, 0, 0, 0, PCenter, 3, "Accord Analyze"};
  Texts()[151] = "Close";
  TextType label{nullptr, 20, 30, 0, Left, 1, 151};
  GFXLayerType text{nullptr, Txt, &label};
  ASSERT_NE(OpenWindow(200, 100, 240, 120, 0, nullptr, &title, PatternColour(10), &text, 1), nullptr);
  Compare("titled_window");
}

TEST_F(Screenshots, ARequesterOverTheDesktopAndAWindow) {
  TextPType back{nullptr, 0, 0, 0, PCenter, 3, "Behind"};
  TextPType front{nullptr, 0, 0, 0, PCenter, 3, "Requester"};
  GFX_Type tile{GFX_Pattern, 0, 0, 32, 32, 0, 0, 4};
  ASSERT_NE(OpenWindow(40, 40, 300, 200, 0, nullptr, &back, PatternColour(15), nullptr, 1), nullptr);
  ASSERT_NE(OpenRequester(174, 91, 290, 168, nullptr, &front, &tile, nullptr, 1, nullptr, nullptr), nullptr);
  Compare("requester");
}

TEST_F(Screenshots, EveryLayerKind) {
  Texts()[40] = "Txt layer";
  Texts()[41] = "Group";
  TextType txt{nullptr, 0, 0, 0, Left, 1, 40};
  TextPType ptxt{nullptr, 0, 20, 14, PLeft, 2, "pTxt layer"};
  RectType rect{0, 50, 60, 30, 0};
  FillBoxType fill{70, 50, 60, 30, 12};
  MaskGFX_Type mask{GFX_Status, 140, 50, 3, 22, 0, 0, 0, 0, 24};
  GFX_Type gfx{GFX_Piano_Oc, 180, 50, 112, 67, 0, 0, 14};
  PixelType pixels[] = {{300, 50, 15}, {302, 50, 15}, {304, 50, 15}, {306, 52, 13}};
  Col3RectType col3{0, 130, 120, 40, 15, 4, 0};
  VertLineType vert{130, 130, 40, 14};
  HoriLineType hori{140, 150, 120, 14};
  GroupType group{0, 200, 260, 60, 15, nullptr};
  TextType groupTitle{nullptr, 0, 0, 15, Left, 1, 41};
  group.Text = &groupTitle;
  std::vector<GFXLayerType> chain{
      {nullptr, Txt, &txt},        {nullptr, pTxt, &ptxt},     {nullptr, Rect, &rect},
      {nullptr, FillBox, &fill},   {nullptr, MaskGFX, &mask},  {nullptr, GFX, &gfx},
      {nullptr, Pixel, &pixels[0]}, {nullptr, Pixel, &pixels[1]}, {nullptr, Pixel, &pixels[2]},
      {nullptr, Pixel, &pixels[3]}, {nullptr, Col3Rect, &col3}, {nullptr, VertLine, &vert},
      {nullptr, HoriLine, &hori},  {nullptr, Group, &group},
  };
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) chain[i].Next = &chain[i + 1];
  ASSERT_NE(OpenWindow(100, 20, 420, 320, 0, nullptr, nullptr, PatternColour(10), chain.data(), 1), nullptr);
  Compare("layers");
}

}  // namespace
}  // namespace gui

namespace gui {
namespace {

// Typing into a requester's text field through the keyboard buffer and the
// main loop's key routing: the text scrolls left as it grows past the
// field, Home shows its start, and a character typed inside pushes the end
// out of view. The field is drawn as a fresh text field is (fill, frame,
// text) and takes the focus as a preselected one does.
TEST_F(Screenshots, TypingIntoARequestersTextField) {
  TextPType title{nullptr, 0, 0, 0, PCenter, 3, "Song name"};
  RequesterType* req = OpenRequester(170, 100, 300, 110, nullptr, &title, PatternColour(10), nullptr, 1, nullptr, nullptr);
  ASSERT_NE(req, nullptr);
  StringInfoType info{};
  info.MaxChars = 40;
  GadgetType field{};
  field.X = 40;
  field.Y = 28;
  field.Wide = 157;
  field.Heigh = static_cast<std::int16_t>(FontHeigh(1) + 2);
  field.GadgetIDType = StringGadget;
  field.GadgetInfo = &info;
  const int x = req->Window->UpperLeftX + field.X;
  const int y = req->Window->UpperLeftY + field.Y;
  DrawFillBox(x - 2, y, field.Wide + 4, field.Heigh, 15);
  DrawRectangle(x - 3, y - 1, field.Wide + 6, field.Heigh + 2, 0);
  TakeInputFocus(field, req->Window);
  StringEnd();
  const auto type = [this](const std::string& keys) {
    for (const char c : keys) {
      ASSERT_TRUE(machine_->bios().PushKey({0x10, static_cast<std::uint8_t>(c)}));
      ASSERT_TRUE(shell::CheckKey());
      RunQueue();
    }
  };
  const auto key = [this](std::uint8_t scan) {
    ASSERT_TRUE(machine_->bios().PushKey({scan, 0}));
    ASSERT_TRUE(shell::CheckKey());
    RunQueue();
  };
  type("The Well-Tempered Clavier, Book One");
  EXPECT_GT(info.DispPos, 0);
  Compare("text_field_typed");
  key(71);  // Home
  for (int i = 0; i < 4; ++i) key(77);  // Right
  type("Old ");
  EXPECT_EQ(std::string(info.Buffer.data()), "The Old Well-Tempered Clavier, Book One");
  Compare("text_field_inside");
  EndCursor();
}

}  // namespace
}  // namespace gui
