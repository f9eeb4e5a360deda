// The GUI fixture with the window system's state reset, the screen in its
// 640 x 350 mode, a small text table, and hooks that record what the window
// system asked of the application.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_calls.h"
#include "gui/gadget_input.h"
#include "gui/help_line.h"
#include "gui/layers.h"
#include "gui/requester.h"
#include "gui/text_edit.h"
#include "gui/window.h"
#include "gui_fixture.h"
#include "host/png_io.h"
#include "support/reviewed_screen.h"
#include "song/song.h"

namespace gui {

class WindowTest : public GuiTest {
 public:
  void SetUp() override {
    GuiTest::SetUp();
    ResetDeskTopState();
    ResetWindowState();
    ResetHelpLineState();
    // Every window that opens or closes clears the help line; tests that
    // compare whole screens keep it out of the picture.
    HelpText_Active = false;
    ResetGadgetInputState();
    ResetTextEditState();
    SetGadgetCalls({});
    DeskTop.Flags = DT_ACTIVE;
    DeskTop.Font = 1;
    song::ResetSongState();
    MemReqOpen = false;
    Texts() = {{304, "C"}, {305, "C#"}, {306, "D"}, {310, "F#"}, {315, "B"}, {17, "Back to start"}, {20, "Title"}};
    TextLookup = [](std::uint16_t n) -> std::string_view {
      const auto it = Texts().find(n);
      return it == Texts().end() ? std::string_view() : std::string_view(it->second);
    };
    Freezes().clear();
    SetDesktopHooks({.set_freeze = [](bool on) { Freezes().push_back(on); }});
    heap_at_start_ = machine_->heap().Used();
    Init640350();
    SetPalette(0);
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, kDeskTopColour);
  }
  void TearDown() override {
    while (DeskTop.FirstRequester) CloseRequester();
    while (DeskTop.FirstWindow) CloseWindow(DeskTop.FirstWindow);
    SetDesktopHooks({});
    GuiTest::TearDown();
  }

  static std::map<int, std::string>& Texts() {
    static std::map<int, std::string> texts;
    return texts;
  }
  static std::vector<bool>& Freezes() {
    static std::vector<bool> freezes;
    return freezes;
  }

  // A plain window: no gadgets, no title, no layers, filled with colour 15.
  static WindowType* Plain(int x, int y, int w, int h, std::uint16_t flags = 0) {
    return OpenWindow(x, y, w, h, flags, nullptr, nullptr, PatternColour(15), nullptr, 1);
  }
  static RequesterType* Requester(int x, int y, int w, int h) {
    return OpenRequester(x, y, w, h, nullptr, nullptr, PatternColour(15), nullptr, 1, nullptr, nullptr);
  }

  // The screen as seen against a reviewed PNG under tests/gui/expected; with
  // SEQDECK_UPDATE_SHOTS set the PNG is written instead (review it before
  // committing).
  void CompareScreen(const std::string& name) {
    test_support::CompareWithReviewedPng(std::string(GUI_EXPECTED_DIR) + "/" + name + ".png",
                                         test_support::ScreenRgb(*vga_));
  }

  // Run the GUI messages that are due. A message not yet due goes to the
  // back of the ring without running, so the loop only stops once a whole
  // round of the ring ran nothing, as the main loop's passes would.
  static void RunQueue() {
    for (int idle = 0; idle <= MaxGFXNodes;) idle = PeekMsg() ? 0 : idle + 1;
  }
  std::size_t heap_at_start_ = 0;
};

}  // namespace gui
