// The window fixture with the toolkit's own gadget layer in place, mouse
// input through the mouse driver's event routine, the 80 Hz tick stepped by
// hand, and actions that record why they ran.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/gadget.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/gfx.h"
#include "shell/vq_cfg.h"
#include "window_fixture.h"

namespace gui {

// Pictures of the bitmap library the tests draw gadgets with.
constexpr RenderType kRadioOn{GFX_ChkMark, 6, 21, 16};
constexpr RenderType kRadioOnSelect{GFX_ChkMark, 3, 21, 16};
constexpr RenderType kRadioOff{GFX_ChkMark, 9, 21, 16};
constexpr RenderType kRadioOffSelect{GFX_ChkMark, 0, 21, 16};
constexpr RenderType kOkNormal{GFX_Buttons, 20, 0, 40};
constexpr RenderType kOkPressed{GFX_Buttons, 30, 0, 40};
constexpr RenderType kFaderKnob{GFX_VolBut, 0, 0, 6};
constexpr RenderType kScrewNormal{GFX_SkrueBut, 0, 0, 6};
constexpr RenderType kScrewHeld{GFX_SkrueBut, 3, 0, 6};
constexpr RenderType kTempoKnob{GFX_TempoBut, 0, 0, 10};
constexpr RenderType kTempoKnobHeld{GFX_TempoBut, 5, 0, 10};

inline GadgetType MakeGadget(int x, int y, int w, int h, std::uint8_t kind, std::uint16_t flags = 0,
                             void* info = nullptr, SysType action = nullptr) {
  GadgetType g{};
  g.X = static_cast<std::int16_t>(x);
  g.Y = static_cast<std::int16_t>(y);
  g.Wide = static_cast<std::int16_t>(w);
  g.Heigh = static_cast<std::int16_t>(h);
  g.GadgetIDType = kind;
  g.Flags = flags;
  g.GadgetInfo = info;
  g.GadgetHelp = kNoGadgetHelp;
  g.UserData = action;
  return g;
}

struct ActionRecord {
  char name = 0;
  std::uint8_t data = 0;
  std::uint32_t tick = 0;
};

class GadgetTest : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    SetGadgetCalls(ToolkitGadgetCalls());
    MouseHandler = &MouseEvent;
    SetMouseWindowHooks({.first_window_id = &FrontWindowID});
    saved_auto_shuffle_ = shell::CfgData.AutoShuffle;
    shell::CfgData.AutoShuffle = false;
    Actions().clear();
    buttons_ = 0;
  }
  void TearDown() override {
    shell::CfgData.AutoShuffle = saved_auto_shuffle_;
    ResetGadgetInputState();
    WindowTest::TearDown();
  }

  static std::vector<ActionRecord>& Actions() {
    static std::vector<ActionRecord> actions;
    return actions;
  }
  static void ActionA() { Actions().push_back({'A', LastSysData, SliceTime}); }
  static void ActionB() { Actions().push_back({'B', LastSysData, SliceTime}); }

  // The mouse driver's event routine, then the main loop until idle.
  void Move(int x, int y) {
    MouEventHandler(1, buttons_, x, y);
    RunQueue();
  }
  void Down(int x, int y) {
    buttons_ = 1;
    MouEventHandler(2, buttons_, x, y);
    RunQueue();
  }
  void Up(int x, int y) {
    buttons_ = 0;
    MouEventHandler(4, buttons_, x, y);
    RunQueue();
  }
  void Click(int x, int y) {
    Down(x, y);
    Up(x, y);
  }
  // Ticks of the 80 Hz time base, the main loop running after each.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      MouseTick();
      RunQueue();
    }
  }

  // The pixels that differ between two snapshots.
  static std::set<std::pair<int, int>> Changed(const Snapshot& a, const Snapshot& b) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < ScreenHigh; ++y)
      for (int x = 0; x < ScreenWide; ++x)
        if (PixelOf(a, x, y) != PixelOf(b, x, y)) out.insert({x, y});
    return out;
  }
  static bool InRect(std::pair<int, int> p, int x, int y, int w, int h) {
    return p.first >= x && p.first < x + w && p.second >= y && p.second < y + h;
  }
  // The colour of pixel (x, y) of a render's block, `row` rows further down.
  static std::uint8_t RenderPixel(const RenderType& r, int x, int y, int row = 0) {
    return BitmapPixel(GFX_Lib[r.GFX], r.Wide, 8 * r.XPos + x, r.Ypos + row + y);
  }
  // How many pixels of the w x h block at (x, y) differ from the render.
  static int BlockMismatches(int x, int y, int w, int h, const RenderType& r, int row = 0) {
    int bad = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (GetPix(x + i, y + j) != RenderPixel(r, i, j, row)) ++bad;
    return bad;
  }

  std::uint16_t buttons_ = 0;
  bool saved_auto_shuffle_ = false;
};

}  // namespace gui
