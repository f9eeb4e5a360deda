// A text field in font 1 inside a window record (not opened: the editor
// only reads its origin and font), drawn as a fresh field shows, and a check
// that compares the field's state and pixels with a fresh fill plus
// WriteString render of the text from DispPos + 1, the cursor bar included.
#pragma once

#include <cstring>
#include <string>

#include "gui/fonts.h"
#include "gui/gadget.h"
#include "gui/text_edit.h"
#include "window_fixture.h"

namespace gui {

class FieldTest : public WindowTest {
 public:
  static constexpr int kOriginX = 100;
  static constexpr int kOriginY = 60;
  static constexpr int kFieldX = 21;  // not byte-aligned on purpose
  static constexpr int kFieldY = 10;
  // Where the expected render is drawn, well below the field.
  static constexpr int kRenderDy = 150;

  void SetUp() override {
    WindowTest::SetUp();
    window_ = WindowType{};
    window_.UpperLeftX = kOriginX;
    window_.UpperLeftY = kOriginY;
    window_.Font = 1;
  }
  void TearDown() override {
    EndCursor();
    WindowTest::TearDown();
  }

  int X0() const { return kOriginX + kFieldX; }
  int Y0() const { return kOriginY + kFieldY + 1; }
  int W() const { return field_.Wide; }
  static int H() { return FontHeigh(1); }
  static int Adv(char c) {
    const FontType& f = *Font_Lib[1];
    return f.AutoSpace + f.WideArray[static_cast<std::uint8_t>(c)];
  }

  // A field of `wide` pixels holding `text`, drawn as PrintStringGadget
  // draws it (fill, frame, text from position 1), without the focus.
  void MakeField(int wide, int max_chars, const std::string& text, std::uint16_t flags = 0) {
    EndCursor();
    info_ = StringInfoType{};
    info_.Flags = flags;
    info_.MaxChars = static_cast<std::uint8_t>(max_chars);
    std::memcpy(info_.Buffer.data(), text.data(), text.size());
    info_.StringLen = static_cast<std::uint8_t>(text.size() + 1);
    field_ = GadgetType{};
    field_.X = kFieldX;
    field_.Y = kFieldY;
    field_.Wide = static_cast<std::int16_t>(wide);
    field_.Heigh = static_cast<std::int16_t>(H() + 2);
    field_.GadgetIDType = GADGET_STRING;
    field_.GadgetInfo = &info_;
    field_.GadgetHelp = 9999;
    DrawFillBox(X0() - 2, Y0() - 1, wide + 4, H() + 2, 15);
    WriteString(X0(), Y0(), static_cast<std::uint16_t>(wide), 0, text, 1);
    info_.VisibleChars = Number_Of_Chars;
    info_.StrPixLen = Number_Of_Pixels;
  }
  // The field takes the focus with the cursor at the end, as a preselected
  // field does when it is drawn.
  void Focus() {
    TakeInputFocus(field_, &window_);
    info_.DispPos = 0;
    info_.CursorPos = 0;
    StringEnd();
  }
  // A press of the left button at (x, y) on the field.
  void Press(int x) {
    Msgtype msg{};
    msg.X = static_cast<std::int16_t>(x);
    msg.Y = static_cast<std::int16_t>(Y0() + 2);
    msg.LButton = 1;
    msg.ActualGad = &field_;
    msg.ActualWin = &window_;
    StringGadgetPress(&msg);
  }

  std::string Text() const { return std::string(info_.Buffer.data()); }
  int P() const { return info_.DispPos + info_.CursorPos; }

  // Compares state and pixels with a fresh render; returns a description of
  // the first difference, or "" when there is none.
  std::string CheckField() {
    const std::string text = Text();
    if (info_.StringLen != text.size() + 1) return "StringLen " + std::to_string(info_.StringLen);
    const int ry = Y0() + kRenderDy;
    DrawFillBox(X0() - 2, ry - 1, W() + 4, H() + 2, 15);
    const std::string shown = text.substr(static_cast<std::size_t>(info_.DispPos));
    WriteString(X0(), ry, static_cast<std::uint16_t>(W()), 0, shown, 1);
    if (info_.VisibleChars != Number_Of_Chars)
      return "VisibleChars " + std::to_string(info_.VisibleChars) + " drawn " + std::to_string(Number_Of_Chars);
    if (info_.StrPixLen != Number_Of_Pixels)
      return "StrPixLen " + std::to_string(info_.StrPixLen) + " drawn " + std::to_string(Number_Of_Pixels);
    if (info_.CursorPos < 0 || info_.CursorPos > info_.VisibleChars) return "CursorPos " + std::to_string(info_.CursorPos);
    int o = 0;
    for (int i = 0; i < info_.CursorPos; ++i) o += Adv(text[static_cast<std::size_t>(info_.DispPos + i)]);
    if (!NoInput) {
      if (DeskTop.InputCursorX != X0() + o || DeskTop.InputCursorY != Y0()) return "cursor place";
      if (OnOffCursor == 1) VertDrawLine(X0() + o - 1, ry, H(), 15, F_XOR);
    }
    for (int y = -1; y <= H(); ++y)
      for (int x = -2; x < W() + 2; ++x)
        if (GetPix(X0() + x, Y0() + y) != GetPix(X0() + x, ry + y))
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                 std::to_string(GetPix(X0() + x, Y0() + y)) + " not " + std::to_string(GetPix(X0() + x, ry + y));
    return "";
  }

  WindowType window_{};
  GadgetType field_{};
  StringInfoType info_{};
};

}  // namespace gui
