// The list and choice gadgets as the user sees them, in the default
// palette, compared with reviewed PNGs: the file requester's list lines in
// both name modes and the song configuration lines, a vertical and a
// horizontal chooser open, and the instrument and drum grids inside
// requesters drawn as the desktop draws them. With SEQDECK_UPDATE_SHOTS set
// the PNGs are written instead (review them before committing).
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

#include "app/dir_scan.h"
#include "gadget_fixture.h"
#include "gui/choice_grid.h"
#include "gui/popup_chooser.h"
#include "gui/select_list_gadget.h"
#include "list_fixture.h"
#include "shell/language.h"

namespace gui {
namespace {

// The tests build a screen in a fixed order: Add and Label fill the gadget and layer chains, Open
// hands their first elements to a window (or a test hangs them on the desktop), mouse events bring
// the screen into the wanted state, and CompareScreen checks it.
class ListScreens : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    ResetPopupState();
    // The grid tests overwrite these global name tables, so TearDown puts the saved copies back
    // for the tests that follow.
    saved_instruments_ = shell::Instruments;
    saved_drums_ = shell::DrumSets;
    SetPalette(1);
    DrawFillBox(0, 0, ScreenWide, ScreenHigh, kDeskTopColour);
  }
  // The entries live in the test body: an open list is forgotten, not
  // closed.
  void TearDown() override {
    ResetPopupState();
    // FileAndConfigurationLines sets this to 1, and it must not carry over into another test.
    app::FileReqType = 0;
    shell::Instruments = saved_instruments_;
    shell::DrumSets = saved_drums_;
    GadgetTest::TearDown();
  }
  // Stores a copy and hooks it behind the gadget added before it, so the chain has the order of
  // the calls. The returned reference stays valid through later calls.
  GadgetType& Add(const GadgetType& g) {
    GadgetType& added = gadgets_.emplace_back(g);
    if (gadgets_.size() > 1) gadgets_[gadgets_.size() - 2].NextGadget = &added;
    return added;
  }
  void Label(int x, int y, const char* text) {
    TextPType& t = labels_.emplace_back(
        TextPType{nullptr, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, ALIGN_PLEFT, 4, text});
    layers_.push_back(GFXLayerType{nullptr, LAYER_PTXT, &t});
    // Links the whole chain anew on each call. The newest layer keeps its null Next and so ends
    // the chain.
    for (std::size_t i = 0; i + 1 < layers_.size(); ++i) layers_[i].Next = &layers_[i + 1];
  }
  // Call this after Add and Label: with nothing added yet, the window gets a null chain. The title
  // is a member because the window is given its address, which must outlive this call.
  WindowType* Open(const char* title, int x = 20, int y = 20, int w = 600, int h = 300) {
    title_ = TextPType{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, title};
    return OpenWindow(x, y, w, h, 0, gadgets_.empty() ? nullptr : &gadgets_.front(), &title_, PatternColour(15),
                      layers_.empty() ? nullptr : &layers_.front(), 1);
  }
  // A list of 7 lines of 13 with its slider, at (x, y) of the window.
  GadgetType& List(SelInfoType& info, PropInfoType& prop, EntryChain& chain, int x, int y, LineProcType proc) {
    prop = PropInfoType{PROP_VERT, 0, 0, 0, 8, 7, 4, 3, 0, 0, 0, 0};
    info = SelInfoType{};
    info.Entries = static_cast<std::uint16_t>(chain.Size());
    info.PageSize = 7;
    info.FontHeigh = 13;
    info.BackCol = 15;
    info.SelCol = 11;
    info.UnSelCol = 15;
    info.List = chain.First();
    info.LineProc = proc;
    // 91 is 7 lines of 13. The slider is added directly behind the list, beside its right edge,
    // and its 53 rows leave 19 free above and below it: 19 + 53 + 19 = 91.
    GadgetType& list = Add(MakeGadget(x, y, 140, 91, GADGET_SELECT, GAD_DOUBLE, &info));
    info.PropControl = &Add(MakeGadget(x + 141, y + 19, 19, 53, GADGET_PROP, 0, &prop));
    return list;
  }

  // Deques, because appending at the end leaves the existing elements where they are. In a vector,
  // growth would break the Next links and the references that Add and List return.
  std::deque<GadgetType> gadgets_;
  std::deque<TextPType> labels_;
  std::deque<GFXLayerType> layers_;
  TextPType title_{};
  decltype(shell::Instruments) saved_instruments_{};
  decltype(shell::DrumSets) saved_drums_{};
};

// The file requester's lines: the parent folder, folders, the separator,
// drives, and songs; a selected folder and song show their selected icons.
EntryChain FileLines() {
  // Names, types and DOS names are matched by index, so a line added to one of the three tables
  // needs its partner in the other two.
  EntryChain chain({"..", "classics", "rock", "", "[ A: ]", "[ C: ]", "Blue Danube", "Entertainer", "Demo0001.Mid"});
  const std::uint8_t types[] = {shell::PTYPE_DIR,   shell::PTYPE_DIR,   shell::PTYPE_DIR,
                                shell::PTYPE_SPLIT, shell::PTYPE_DRIVE, shell::PTYPE_DRIVE,
                                shell::PTYPE_FILE,  shell::PTYPE_FILE,  shell::PTYPE_FILE};
  const char* dos[] = {"", "", "", "", "A:", "C:", "blue.mid", "enter.mid", "demo0001.mid"};
  for (int i = 0; i < chain.Size(); ++i) {
    chain[i].PType = types[i];
    chain[i].DosName = dos[i];
  }
  // Moving the chain hands over the deque's nodes without relocating them, so their Next and Prev
  // links still hold in the caller.
  return chain;
}

TEST_F(ListScreens, FileAndConfigurationLines) {
  Texts()[208] = "Mixer";
  Texts()[209] = "Instruments";
  Texts()[210] = "Tempo";
  EntryChain dirs = FileLines();
  EntryChain files = FileLines();
  EntryChain cfgs({"Live", "Quiet", "Party mix", "Drums only"});
  // The lines get all three bits, the lowest alone, the other two, and none.
  const std::uint16_t data[] = {1 | 16 | 32, 1, 16 | 32, 0};
  for (int i = 0; i < cfgs.Size(); ++i) cfgs[i].Data = data[i];
  dirs[1].Activ = true;
  files[6].Activ = true;
  files[7].Activ = true;  // below the drives: scrolled into view
  cfgs[2].Activ = true;
  // Static, so the gadgets' pointers to them still hold during TearDown, after the test body has
  // ended. List assigns each one afresh before use.
  static SelInfoType infos[3];
  static PropInfoType props[3];
  GadgetType& songNames = List(infos[0], props[0], dirs, 10, 30, &PrintLine);
  GadgetType& dosNames = List(infos[1], props[1], files, 210, 30, &PrintLine);
  List(infos[2], props[2], cfgs, 410, 30, &PrintLineCfg);
  Label(10, 5, "song names");
  Label(210, 5, "DOS names, scrolled, pressed");
  Label(410, 5, "configurations");
  WindowType* w = Open("Select lists");
  ASSERT_NE(w, nullptr);
  // The second list in DOS-name mode, two lines down.
  app::FileReqType = 1;
  // Only this list is printed again after the mode change, so the first one keeps the song names
  // it was opened with.
  PrintGadget(w->UpperLeftX, w->UpperLeftY, &dosNames, w);
  // Nine entries on a page of seven leave 2 as the last scroll position.
  SelListDown(&dosNames);
  SelListDown(&dosNames);
  EXPECT_EQ(infos[1].Pos, 2);
  // Presses the middle of the seventh visible line: position 2 plus row 6 gives entry 8. The
  // button stays down for the picture.
  Down(w->UpperLeftX + 210 + 50, w->UpperLeftY + 30 + 6 * 13 + 6);
  EXPECT_EQ(infos[1].SelAdr, &files[8]);
  (void)songNames;
  CompareScreen("list_lines");
}

EntryChain Palettes() {
  std::vector<std::string> names;
  for (int i = 0; i < 8; ++i) names.push_back("Palette " + std::to_string(i));
  return EntryChain(names);
}

void MakeChooser(MultiInfoType& info, EntryChain& chain, std::uint16_t flags, int selected) {
  info = MultiInfoType{};
  info.Flags = flags;
  info.SlotWide = 84;
  info.Entries = static_cast<std::uint16_t>(chain.Size());
  info.Selected = static_cast<std::uint16_t>(selected);
  info.BackCol = 15;
  info.SelCol = 3;
  info.PreSelCol = 10;
  info.List = chain.First();
  info.GFXWide = 16;
  info.GFXHeigh = 15;
  info.LineProc = &PrintSimpleLine;
}

TEST_F(ListScreens, VerticalChooserOpen) {
  EntryChain closed = Palettes();
  EntryChain open = Palettes();
  static MultiInfoType infos[2];
  MakeChooser(infos[0], closed, MUL_GFXLEFT | MUL_CENTER, 1);
  MakeChooser(infos[1], open, 0, 3);
  for (int i = 0; i < 2; ++i) {
    GadgetType& g = Add(MakeGadget(30 + 250 * i, 120, 100, 13, GADGET_MULTI, 0, &infos[i]));
    g.GadgetRender = RenderType{GFX_Arrows, 0, 15, 6};
    g.SelectRender = RenderType{GFX_Arrows, 2, 15, 6};
  }
  Label(30, 90, "arrow left, centred");
  Label(280, 20, "opened by a click, pointer on entry 5");
  WindowType* w = Open("Choosers");
  ASSERT_NE(w, nullptr);
  const int gx = w->UpperLeftX + 280;
  const int gy = w->UpperLeftY + 120;
  // The click opens the list with selected entry 3 over the gadget. Pressing two lines of 13
  // further down therefore reaches entry 5.
  Click(gx + 40, gy + 6);
  Down(gx + 40, gy + 6 + 2 * 13);
  ASSERT_TRUE(PopupOpen());
  EXPECT_EQ(infos[1].NewSelect, 5);
  CompareScreen("chooser_vertical");
  // Close it while the entries still exist, as they are local to this test.
  ClosePopup();
}

TEST_F(ListScreens, HorizontalChooserOpen) {
  // "1-16" takes index 0, so every other name stands at the index equal to its number.
  const std::vector<std::string> names{"1-16", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                       "9",    "10", "11", "12", "13", "14", "15", "16"};
  EntryChain channels(names);
  EntryChain out(names);
  static MultiInfoType in, outInfo;
  for (MultiInfoType* info : {&in, &outInfo}) {
    *info = MultiInfoType{};
    info->Flags = MUL_HORI | MUL_CENTER;
    info->SlotWide = 20;
    info->Entries = 17;
    info->BackCol = 15;
    info->SelCol = 3;
    info->PreSelCol = 10;
    info->GFXWide = 16;
    info->GFXHeigh = 18;
    info->LineProc = &PrintSimpleLine;
  }
  in.Flags |= MUL_LEFT | MUL_GFXLEFT;
  in.List = channels.First();
  outInfo.List = out.First();
  outInfo.Selected = 10;
  GadgetType& inGad = Add(MakeGadget(602, 288, 36, 16, GADGET_MULTI, GAD_DESKTOP, &in));
  inGad.GadgetRender = RenderType{GFX_SideArw, 4, 0, 8};
  inGad.SelectRender = RenderType{GFX_SideArw, 6, 0, 8};
  GadgetType& outGad = Add(MakeGadget(2, 288, 36, 16, GADGET_MULTI, GAD_DESKTOP, &outInfo));
  outGad.GadgetRender = RenderType{GFX_SideArw, 0, 0, 8};
  outGad.SelectRender = RenderType{GFX_SideArw, 2, 0, 8};
  DeskTop.FirstGadget = &gadgets_.front();
  // Desktop gadgets have no window, so the origin is 0, 0 and their positions are screen
  // coordinates.
  PrintGadgets(0, 0, DeskTop.FirstGadget, nullptr);
  // The MIDI-in chooser opens to the left from its arrow, and the pointer
  // lies on channel 5.
  Down(602 + 8, 296);
  // 17 slots of 20 are 340 wide and end 2 pixels left of the gadget, so the row starts at 602 -
  // 340 - 2 = 260. Slot 6 starts at 380, and 390 is its middle.
  Move(602 - 340 - 2 + 6 * 20 + 10, 296);
  ASSERT_TRUE(PopupOpen());
  EXPECT_TRUE(in.Flags & MUL_PRESSED);
  EXPECT_EQ(in.NewSelect, 6);
  CompareScreen("chooser_horizontal");
  ClosePopup();
}

TEST_F(ListScreens, InstrumentGrid) {
  // The limit of 17 leaves room for 16 characters and the closing zero.
  for (int i = 0; i < 128; ++i) std::snprintf(shell::Instruments[i].data(), 17, "Instrument %d", i);
  static InstrInfoType info{24, kNoGridEntry};
  Add(MakeGadget(0, 0, 576, 192, GADGET_INSTR, GAD_DOUBLE, &info));
  WindowType* w = Open("Instruments", 19, 28, 602, 280);
  ASSERT_NE(w, nullptr);
  // The requester's frames and names, drawn after its gadgets.
  const int ox = w->UpperLeftX;
  const int oy = w->UpperLeftY;
  for (int block = 0; block < 2; ++block)
    for (int c = 0; c < 8; ++c) {
      const int fx = ox + 1 + 72 * c;
      const int fy = oy + 97 * block;
      // Eight rows of 12 plus the closing line make 97. The inner lines start at row 1 because the
      // frame itself draws the top and bottom ones.
      DrawRectangle(fx, fy, 72, 97, 1);
      for (int r = 1; r < 8; ++r) HoriDrawLine(fx, fy + 12 * r, 72, 1, F_REPLACE);
      for (int r = 0; r < 8; ++r) {
        // Entries run down a column before moving to the next one, 64 to a block.
        const int e = 64 * block + 8 * c + r;
        WriteString(ox + 72 * c + 3, fy + 12 * r, 69, 0, shell::Instruments[e].data(), 1);
      }
    }
  // Block 1, column 5, row 3 is entry 64 + 40 + 3 = 107.
  Down(ox + 72 * 5 + 20, oy + 97 + 12 * 3 + 6);
  EXPECT_EQ(info.NewPos, 107);
  CompareScreen("instrument_grid");
  // Released only after the comparison, so the picture shows the grid with the button held.
  Up(ox + 72 * 5 + 20, oy + 97 + 12 * 3 + 6);
}

TEST_F(ListScreens, DrumGrid) {
  const char* sets[] = {"Standard", "Room", "Power", "Electronic", "Jazz", "Brush"};
  for (int i = 0; i < 6; ++i) std::snprintf(shell::DrumSets[i].data(), 17, "%s", sets[i]);
  static InstrInfoType info{2, kNoGridEntry};
  Add(MakeGadget(55, 5, 82, 70, GADGET_DRUM, GAD_DOUBLE, &info));
  WindowType* w = Open("Drum sets", 220, 80, 220, 165);
  ASSERT_NE(w, nullptr);
  const int ox = w->UpperLeftX;
  const int oy = w->UpperLeftY;
  // Six rows of 12 plus the closing line give 73.
  DrawRectangle(ox + 56, oy + 5, 82, 73, 1);
  for (int r = 1; r < 6; ++r) HoriDrawLine(ox + 56, oy + 5 + 12 * r, 82, 1, F_REPLACE);
  for (int e = 0; e < 6; ++e) WriteString(ox + 55 + 3, oy + 5 + 12 * e, 79, 0, shell::DrumSets[e].data(), 1);
  // With a single column the row is the entry: row 4 is "Jazz".
  Down(ox + 90, oy + 5 + 12 * 4 + 6);
  EXPECT_EQ(info.NewPos, 4);
  CompareScreen("drum_grid");
  Up(ox + 90, oy + 5 + 12 * 4 + 6);
}

}  // namespace
}  // namespace gui
