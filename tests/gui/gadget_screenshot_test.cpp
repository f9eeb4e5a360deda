// One screen per gadget kind with the kind in each of its states, compared
// with reviewed PNGs. States that only input produces (a held knob, a lit
// page area) are made by mouse input. With SEQDECK_UPDATE_SHOTS set, the
// PNGs are written instead (review them before committing).
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

#include "gadget_fixture.h"
#include "gui/gadget_slider.h"

namespace gui {
namespace {

// Each test builds its screen with Add and Label, calls Open once and compares the result. The
// records point at one another by address, so none may move once it has been added.
class GadgetScreens : public GadgetTest {
 protected:
  void TearDown() override {
    gadgets_.clear();
    GadgetTest::TearDown();
  }
  // A gadget of the screen; the records live as long as the test.
  GadgetType& Add(int x, int y, int w, int h, std::uint8_t kind, std::uint16_t flags = 0, void* info = nullptr) {
    GadgetType& g = gadgets_.emplace_back(MakeGadget(x, y, w, h, kind, flags, info));
    // The gadget added before this one gets the link, so the chain keeps the order of the Add
    // calls: the third call points gadgets_[1].NextGadget at gadgets_[2]. The first gadget has no
    // predecessor to link.
    if (gadgets_.size() > 1) gadgets_[gadgets_.size() - 2].NextGadget = &g;
    return g;
  }
  void Label(int x, int y, const char* text) {
    TextPType& t = labels_.emplace_back(
        TextPType{nullptr, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, ALIGN_PLEFT, 4, text});
    layers_.push_back(GFXLayerType{nullptr, LAYER_PTXT, &t});
    // Each call relinks the whole chain, as push_back stored the new layer with a null Next. The
    // last layer keeps that null, which ends the chain.
    for (std::size_t i = 0; i + 1 < layers_.size(); ++i) layers_[i].Next = &layers_[i + 1];
  }
  WindowType* Open(const char* title) {
    // The title sits in a member, so the address given to OpenWindow stays good after Open
    // returns.
    title_ = TextPType{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, title};
    return OpenWindow(20, 20, 600, 300, 0, gadgets_.empty() ? nullptr : &gadgets_.front(), &title_, PatternColour(10),
                      layers_.empty() ? nullptr : &layers_.front(), 1);
  }

  // A deque leaves its elements in place when one is added at the end; a vector could move them
  // and break the NextGadget, Next and text pointers already set.
  std::deque<GadgetType> gadgets_;
  std::deque<TextPType> labels_;
  std::deque<GFXLayerType> layers_;
  TextPType title_{};
};

TEST_F(GadgetScreens, Buttons) {
  Texts()[153] = "OK";
  Texts()[160] = "Accept";
  TextType okFront{nullptr, 42, 15, 15, ALIGN_CENTER, 5, 153};
  TextType okText{&okFront, 43, 16, 5, ALIGN_CENTER, 5, 153};
  TextType accept{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 160};
  for (int i = 0; i < 2; ++i) {
    GadgetType& g = Add(10 + 100 * i, 20, 74, 27, GADGET_BOOL, i ? GAD_SELECT : 0);
    g.GadgetRender = RenderType{GFX_Buttons, 20, 0, 40};
    g.SelectRender = RenderType{GFX_Buttons, 30, 0, 40};
    g.Text = &okText;
  }
  Label(10, 0, "picture: normal, pressed");
  for (int i = 0; i < 2; ++i)
    Add(10 + 120 * i, 90, 100, 21, GADGET_BOOL, GAD_TEXT | (i ? GAD_SELECT : 0)).Text = &accept;
  Label(10, 70, "text: normal, pressed");
  // Static, since the gadgets hold the addresses of these records and TearDown runs after the test
  // body has returned.
  static ThreeStateInfoType infos[4];
  const char* names = "chosen, chosen pressed, not chosen, not chosen pressed";
  for (int i = 0; i < 4; ++i) {
    // The last value picks the pair of pictures: 0 the gadget's own kRadioOn pair, 1 the kRadioOff
    // pair given here. Odd indexes are pressed, so i = 3 is not chosen but pressed, as in the
    // label.
    infos[i] = ThreeStateInfoType{kRadioOff, kRadioOffSelect, static_cast<std::uint8_t>(i >= 2 ? 1 : 0)};
    GadgetType& g = Add(10 + 60 * i, 160, 24, 15, GADGET_BOOL, GAD_THREESTATE | ((i % 2) ? GAD_SELECT : 0), &infos[i]);
    g.GadgetRender = kRadioOn;
    g.SelectRender = kRadioOnSelect;
  }
  Label(10, 140, names);
  ASSERT_NE(Open("Buttons"), nullptr);
  CompareScreen("gadget_buttons");
}

TEST_F(GadgetScreens, TextFields) {
  static StringInfoType shortText, longText, focused;
  std::snprintf(shortText.Buffer.data(), shortText.Buffer.size(), "%s", "midi_fmx");
  std::snprintf(longText.Buffer.data(), longText.Buffer.size(), "%s", "a text much longer than its field");
  std::snprintf(focused.Buffer.data(), focused.Buffer.size(), "%s", "focus");
  focused.Flags = STR_PRESELECT;
  Add(10, 20, 150, 14, GADGET_STRING, 0, &shortText);
  Add(10, 70, 100, 14, GADGET_STRING, 0, &longText);
  Add(10, 120, 150, 14, GADGET_STRING, 0, &focused);
  Label(10, 0, "short text");
  Label(10, 50, "clipped to the field");
  Label(10, 100, "preselected: takes the focus");
  ASSERT_NE(Open("Text fields"), nullptr);
  CompareScreen("gadget_text_fields");
}

TEST_F(GadgetScreens, Sliders) {
  static PropInfoType drawn[3], held, lit, picture[2], vertical[2];
  const std::uint16_t pots[3] = {0, 32768, 65535 - 6553};
  for (int i = 0; i < 3; ++i) {
    drawn[i] = PropInfoType{0, pots[i], 6553, 6553, 8, 7, 4, 3, 0, 0, 0, 0};
    Add(10, 20 + 25 * i, 200, 12, GADGET_PROP, 0, &drawn[i]);
  }
  Label(10, 0, "drawn knob: Pot 0, half, end");
  held = PropInfoType{0, 20000, 6553, 6553, 8, 7, 4, 3, 0, 0, 0, 0};
  GadgetType& heldGad = Add(250, 20, 200, 12, GADGET_PROP, 0, &held);
  lit = PropInfoType{0, 20000, 6553, 6553, 8, 7, 4, 3, 0, 0, 0, 0};
  GadgetType& litGad = Add(250, 45, 200, 12, GADGET_PROP, 0, &lit);
  Label(250, 0, "knob held; page area pressed");
  for (int i = 0; i < 2; ++i) {
    picture[i] = PropInfoType{PROP_GFX, static_cast<std::uint16_t>(i ? 40000 : 0), 0, 6553, 8, 7, 0, 0, 0, 0, 40, 13};
    GadgetType& g = Add(10, 140 + 25 * i, 200, 13, GADGET_PROP, i ? GAD_SELECT : 0, &picture[i]);
    g.GadgetRender = RenderType{GFX_TempoBut, 0, 0, 10};
    g.SelectRender = RenderType{GFX_TempoBut, 5, 0, 10};
  }
  Label(10, 120, "picture knob: normal, selected");
  vertical[0] = PropInfoType{PROP_VERT, 16384, 16384, 6553, 8, 7, 4, 3, 0, 0, 0, 0};
  // 100 of 65535 would come to less than one pixel on a slider 100 pixels long, so this knob shows
  // the lower limit.
  vertical[1] = PropInfoType{PROP_VERT, 65535, 100, 6553, 8, 7, 4, 3, 0, 0, 0, 0};
  Add(270, 140, 12, 100, GADGET_PROP, 0, &vertical[0]);
  Add(310, 140, 12, 100, GADGET_PROP, 0, &vertical[1]);
  Label(250, 120, "vertical; knob kept at 5 px");
  WindowType* w = Open("Sliders");
  ASSERT_NE(w, nullptr);
  // Only one gadget can be pressed at a time: the page area is lit by its
  // handler directly, the knob held by the mouse.
  Msgtype page{};
  page.ActualWin = w;
  page.ActualGad = &litGad;
  // 190 is near the right end of the 200 pixel slider, while a Pot of 20000 puts the knob about a
  // third of the way along, so the press falls on the page area.
  page.X = static_cast<std::int16_t>(w->UpperLeftX + litGad.X + 190);
  page.Y = static_cast<std::int16_t>(w->UpperLeftY + litGad.Y + 5);
  page.LButton = 1;
  SliderPress(&page);
  // The press lands 5 pixels into the knob, at window plus gadget plus knob position. No release
  // follows, so the knob is still held when the screen is compared.
  Down(w->UpperLeftX + heldGad.X + held.KnopPos + 5, w->UpperLeftY + heldGad.Y + 5);
  CompareScreen("gadget_sliders");
}

TEST_F(GadgetScreens, FadersAndRotaryKnobs) {
  static VolInfoType faders[4];
  // The fader is 98 pixels high and its knob 18, which leaves 98 - 18 = 80 pixels of travel; 80 is
  // therefore the top.
  const std::uint16_t pos[3] = {0, 40, 80};
  for (int i = 0; i < 3; ++i) {
    faders[i] = VolInfoType{0, 6, pos[i], 17, 18};
    Add(20 + 40 * i, 30, 17, 98, GADGET_VOLUME, 0, &faders[i]).GadgetRender = RenderType{GFX_VolBut, 0, 0, 6};
  }
  faders[3] = VolInfoType{0, 6, 60, 21, 18};
  Add(150, 30, 21, 98, GADGET_VOLUME, 0, &faders[3]).GadgetRender = RenderType{GFX_VolBut, 0, 18, 6};
  Label(10, 0, "faders: bottom, 40, top; master");
  static ScrewInfoType screws[4];
  // The last knob repeats position 7 with GAD_SELECT, so it differs from the second in its picture
  // alone.
  const std::int8_t at[4] = {0, 7, 14, 7};
  for (int i = 0; i < 4; ++i) {
    screws[i] = ScrewInfoType{0, at[i], 4, 0, 0};
    GadgetType& g = Add(260 + 40 * i, 30, 23, 17, GADGET_SCREW, i == 3 ? GAD_SELECT : 0, &screws[i]);
    g.GadgetRender = RenderType{GFX_SkrueBut, 0, 0, 6};
    g.SelectRender = RenderType{GFX_SkrueBut, 3, 0, 6};
  }
  Label(250, 0, "knobs: 0, centre, 14, held");
  ASSERT_NE(Open("Faders and knobs"), nullptr);
  CompareScreen("gadget_faders_knobs");
}

}  // namespace
}  // namespace gui
