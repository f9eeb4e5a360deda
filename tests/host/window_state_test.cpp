// The window's remembered state: its own file in the XDG configuration
// directory, read leniently.
#include "host/window_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/temp_dir.h"

namespace host {
namespace {

// Gives each field a value that an empty file would not produce, then checks the raw text as well
// as the state read back, so a writer and a reader that agree on a wrong format still fail.
TEST(WindowState, StoredAndReadBackInTheXdgConfigDirectory) {
  TempDir dir;
  setenv("XDG_CONFIG_HOME", dir.str().c_str(), 1);
  EXPECT_EQ(WindowStatePath(), dir.str() + "/seqdeck/window.ini");
  WindowState state;
  state.x = -20;
  state.y = 40;
  state.width = 1000;
  state.height = 601;
  state.fullscreen = true;
  ASSERT_TRUE(SaveWindowState(state));
  std::ifstream in(dir.path() / "seqdeck" / "window.ini");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[window]\nx = -20\ny = 40\nwidth = 1000\nheight = 601\nfullscreen = yes\n");
  const WindowState back = LoadWindowState();
  EXPECT_EQ(back.x, -20);
  EXPECT_EQ(back.y, 40);
  EXPECT_EQ(back.width, 1000);
  EXPECT_EQ(back.height, 601);
  EXPECT_TRUE(back.fullscreen);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "seqdeck" / "window.ini.new"));
  // The environment belongs to the whole process, so the variable must not keep pointing at this
  // test's directory.
  unsetenv("XDG_CONFIG_HOME");
}

// Width and height fall back as a pair: "800x" beside a good 600 gives 0 by 0. Other keys are
// judged apart, so the file with width 20000 loses its size but keeps fullscreen.
TEST(WindowState, DamagedValuesGiveTheDefaultWindow) {
  struct Case {
    const char* text;
    bool has_position;
    int width, height;
    bool fullscreen;
  } cases[] = {
      {"", false, 0, 0, false},
      {"[window]\nx = 10\nwidth = 800\nheight = 600\n", false, 800, 600, false},  // x without y
      {"[window]\nx=1\ny=2\nwidth = 100\nheight = 600\n", true, 0, 0, false},     // too narrow
      {"[window]\nwidth = 800x\nheight = 600\nfullscreen = maybe\n", false, 0, 0, false},
      {"[other]\nwidth = 800\nheight = 600\nfullscreen = yes\n", false, 0, 0, false},
      {"# note\n[window]\n  width = 20000 \nheight = 600\nfullscreen = yes\n", false, 0, 0, true},
      {"[window]\r\nwidth = 466\r\nheight = 350\r\n", false, 466, 350, false},
  };
  for (const Case& c : cases) {
    const WindowState s = ParseWindowState(c.text);
    // A position counts only when both halves are there, so a lone x = 10 must come out as no
    // position.
    EXPECT_EQ(s.x.has_value() && s.y.has_value(), c.has_position) << c.text;
    EXPECT_EQ(s.width, c.width) << c.text;
    EXPECT_EQ(s.height, c.height) << c.text;
    EXPECT_EQ(s.fullscreen, c.fullscreen) << c.text;
  }
}

}  // namespace
}  // namespace host
