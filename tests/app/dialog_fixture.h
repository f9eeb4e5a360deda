// The window fixture with the English texts of the language source, the
// application's dialog state reset.
#pragma once

#include <fstream>
#include <string>

#include "app/dialogs.h"
#include "gui/window_fixture.h"

namespace app_test {

class DialogTest : public gui::WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    LoadEnglish();
    app::ResetDialogState();
    gui::DeskTop.Font = 1;
    // The buttons drawn by the toolkit, in the program's default colours.
    gui::SetGadgetCalls(gui::ToolkitGadgetCalls());
    gui::SetPalette(1);
  }
  void TearDown() override {
    app::ResetDialogState();
    gui::SetGadgetCalls({});
    WindowTest::TearDown();
  }

  // "N: text" lines; quotes keep blanks.
  static void LoadEnglish() {
    std::ifstream in(std::string(SEQDECK_SOURCE_DIR) + "/assets/lang/english.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] < '0' || line[0] > '9') continue;
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string text = line.substr(colon + 1);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
      Texts()[std::stoi(line.substr(0, colon))] = text;
    }
  }

  // Reviewed pictures live in tests/app/expected (the fixture's folder).
  void CompareAppScreen(const std::string& name) { CompareScreen(name); }

  // What a queued gadget job would do: run the button's action.
  static void Press(GadgetType& gadget) {
    ASSERT_NE(gadget.UserData, nullptr);
    gadget.UserData();
  }
};

}  // namespace app_test
