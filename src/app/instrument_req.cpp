/*
 * Opens the program grid or the drum set list for a channel and sends the chosen program to it.
 * OpenInstReq records the channel and the current choice, builds two gadgets and opens the
 * requester over a decoration chain. The action routines take no arguments, so they find the
 * channel in ChooseChannel and the choice in the grid's SelPos. Choosing an entry changes the song
 * state and sends MIDI at once; closing just updates the name on the desktop.
 */
#include "app/instrument_req.h"

#include <algorithm>
#include <deque>
#include <string>
#include <type_traits>
#include <utility>

#include "app/instrument_names.h"
#include "app/main_desktop.h"
#include "gui/fonts.h"
#include "gui/gadget_draw.h"
#include "gui/gadget_input.h"
#include "gui/gfx.h"
#include "gui/mouse.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "playback/channel_messages.h"
#include "song/channel_state.h"
#include "song/song.h"

namespace app {

// Set before the requester opens, since SetProgram and CloseAndShow read the channel from here.
std::uint8_t ChooseChannel = 0;
gui::InstrInfoType InstrGadInfo{}, DrumGadInfo{};
// Kept outside OpenInstReq because the requester works with their addresses after that function
// has returned.
GadgetType InstOKGad{}, InstrGad{}, DrumOKGad{}, DrumGad{};

namespace {

constexpr std::uint16_t kTextInstrTitle = 139;
constexpr std::uint16_t kTextDrumTitle = 298;
constexpr std::uint16_t kTextOK = 153;
constexpr std::uint8_t kFrameColour = 1;
constexpr std::uint8_t kBackColour = 15;
// A block is eight rows of 12 plus one line, hence 97 high; eight columns of 72 give the grid's
// width of 576.
constexpr int kRow = 12;
constexpr int kColumn = 72;
constexpr int kBlockHigh = 97;

TextType instr_title{nullptr, 0, 0, 0, ALIGN_CENTER, 3, kTextInstrTitle};
TextType drum_title{nullptr, 0, 0, 0, ALIGN_CENTER, 3, kTextDrumTitle};
TextType ok_label{nullptr, 37, 8, 0, ALIGN_CENTER, 1, kTextOK};

// The names the requesters' decorations write, zero-terminated.
// Names are written cut to their cell, as the grids write the chosen one.
constexpr int kInstrumentNameWide = 69;
constexpr int kDrumNameWide = 79;

// x and y count from the window's corner; WriteString gets screen positions.
void WriteName(const gui::WindowType& w, int x, int y, int wide, const shell::ShortNameType& name) {
  gui::WriteString(w.UpperLeftX + x, w.UpperLeftY + y, static_cast<std::uint16_t>(wide), 0, NameText(name), 1);
}

// Programs run down a column, then to the next column, then to the second block. Program 77 has
// block 1, column 1 and row 5, so it is written at x 75, y 157.
void WriteInstrumentNames(const gui::WindowType& w) {
  for (int p = 0; p < 128; ++p) {
    const int block = p / 64;
    const int j = (p % 64) / 8;
    const int r = p % 8;
    WriteName(w, kColumn * j + 3, block * kBlockHigh + kRow * r, kInstrumentNameWide, shell::Instruments[p]);
  }
}

void WriteDrumNames(const gui::WindowType& w) {
  for (int s = 0; s < 6; ++s) WriteName(w, 58, 5 + kRow * s, kDrumNameWide, shell::DrumSets[s]);
}

// `next` is stored as an address, so it must point to a gadget that outlives the requester.
GadgetType Button(int x, int y, GadgetProcType action, GadgetType* next) {
  GadgetType g{};
  g.X = static_cast<std::int16_t>(x);
  g.Y = static_cast<std::int16_t>(y);
  g.Wide = 74;
  g.Heigh = 27;
  g.GadgetIDType = GADGET_BOOL;
  g.GadgetRender = RenderType{gui::GFX_Buttons, 20, 0, 40};
  g.SelectRender = RenderType{gui::GFX_Buttons, 30, 0, 40};
  g.Text = &ok_label;
  g.GadgetHelp = gui::kNoGadgetHelp;
  g.UserData = action;
  g.NextGadget = next;
  return g;
}

// NextGadget stays null, which makes the grid the end of the chain that the OK button starts.
GadgetType Grid(int x, int y, int w, int h, std::uint8_t kind, GadgetProcType action, gui::InstrInfoType* info) {
  GadgetType g{};
  g.X = static_cast<std::int16_t>(x);
  g.Y = static_cast<std::int16_t>(y);
  g.Wide = static_cast<std::int16_t>(w);
  g.Heigh = static_cast<std::int16_t>(h);
  g.GadgetIDType = kind;
  g.Flags = GAD_DOUBLE;
  g.GadgetInfo = info;
  g.GadgetHelp = gui::kNoGadgetHelp;
  g.UserData = action;
  return g;
}

// A decoration chain of frames, lines and names, built once.
class Decoration {
 public:
  void Frame(int x, int y, int w, int h) { Add(LAYER_RECT, RectType{S(x), S(y), S(w), S(h), kFrameColour}); }
  void Line(int x, int y, int w) { Add(LAYER_HORILINE, HoriLineType{S(x), S(y), S(w), kFrameColour}); }
  // Call it after the last Add: layers added later would not be linked. The `i + 1` form keeps the
  // loop from running on an empty chain, where size() - 1 would wrap round.
  GFXLayerType* Link() {
    for (std::size_t i = 0; i + 1 < layers_.size(); ++i) layers_[i].Next = &layers_[i + 1];
    return layers_.empty() ? nullptr : &layers_.front();
  }

 private:
  static std::int16_t S(int v) { return static_cast<std::int16_t>(v); }
  template <class Record>
  void Add(std::uint8_t kind, Record record);
  // Deques keep their elements in place when more are added at the end. The layers hold pointers
  // to the records, and to one another, which a growing vector would leave dangling.
  std::deque<RectType> rects_;
  std::deque<HoriLineType> lines_;
  std::deque<GFXLayerType> layers_;
};

// The record's type is lost in the untyped pointer, so `kind` must match it. A new record type
// needs its own deque and its own branch here, or the layer would get a null record.
template <class Record>
void Decoration::Add(std::uint8_t kind, Record record) {
  void* stored = nullptr;
  if constexpr (std::is_same_v<Record, RectType>) stored = &rects_.emplace_back(record);
  if constexpr (std::is_same_v<Record, HoriLineType>) stored = &lines_.emplace_back(record);
  layers_.push_back({nullptr, kind, stored});
}

// Two blocks of eight columns, eight programs to a column.
GFXLayerType* InstrumentLayers() {
  // Built on the first call and shared by later ones. The Decoration is static too, because the
  // chain points into it.
  static GFXLayerType* chain = [] {
    static Decoration d;
    for (int block = 0; block < 2; ++block) {
      const int top = block * kBlockHigh;
      for (int j = 0; j < 8; ++j) {
        // One wider than the column step, so neighbouring frames share an edge: the first ends at
        // x 72, where the second begins.
        d.Frame(kColumn * j, top - 1, kColumn + 1, kBlockHigh);
        for (int r = 1; r < 8; ++r) d.Line(kColumn * j + 1, top - 1 + kRow * r, kColumn - 1);
      }
    }
    return d.Link();
  }();
  return chain;
}

GFXLayerType* DrumLayers() {
  static GFXLayerType* chain = [] {
    static Decoration d;
    // Six rows of 12 plus the closing line make 73; five lines divide them.
    d.Frame(56, 5, 82, 73);
    for (int r = 1; r < 6; ++r) d.Line(57, 5 + kRow * r, 80);
    return d.Link();
  }();
  return chain;
}

// The four steps of a program change chosen in either requester.
void SetProgram(std::uint8_t program) {
  const int c = ChooseChannel;
  song::ChannelIns[c] = song::CheckType{false, program};
  song::ChannelBank[c] = 0;
  const auto n = static_cast<std::uint8_t>(c);
  playback::SendMessage(0xB0 | n, 0, 0);
  playback::SendMessage(0xB0 | n, 32, 17);
  playback::SendMessage(0xC0 | n, program, 0);
}

// Closes first, so that the name is drawn with the requester out of the way. The display hook may
// be unset.
void CloseAndShow() {
  gui::CloseRequester();
  if (DeskTopDisplays().Show_Chn_Instr) DeskTopDisplays().Show_Chn_Instr(ChooseChannel);
}

// A gadget action has no parameter, so the channel is built into a function of its own, one for
// each of the 16 channels.
template <int C>
void InstrSelCh() {
  OpenInstReq(C);
}
template <std::size_t... C>
constexpr std::array<gui::SysType, 16> InstrSelFamily(std::index_sequence<C...>) {
  return {&InstrSelCh<C>...};
}

}  // namespace

const std::array<gui::SysType, 16> InstrSel = InstrSelFamily(std::make_index_sequence<16>{});

// `c` must be 0..15: it indexes the song's channel tables unchecked. The channel's assignment
// decides which requester opens, and its present program is preselected.
void OpenInstReq(int c) {
  gui::MakeBusy();
  ChooseChannel = static_cast<std::uint8_t>(c);
  const std::uint8_t program = song::ChannelIns[c].Value;
  if (song::ChAssign[c] == song::Drum) {
    DrumGadInfo.NewPos = gui::kNoGridEntry;
    DrumGadInfo.SelPos = DrumSetOfProgram(program);
    DrumGad = Grid(55, 5, 82, 70, GADGET_DRUM, &ChangeDrum, &DrumGadInfo);
    DrumOKGad = Button(60, 88, &ChangeDrumDouble, &DrumGad);
    const gui::RequesterType* r = gui::OpenRequester(
        220, 80, 220, 165, &DrumOKGad, &drum_title, gui::PatternColour(kBackColour), DrumLayers(), 1, nullptr, nullptr);
    // The names go on top of the opened window and need its position, so they are left out when no
    // requester came back.
    if (r) WriteDrumNames(*r->Window);
  } else {
    InstrGadInfo.NewPos = gui::kNoGridEntry;
    // Program 128 stands for no instrument and has no cell in the grid, so nothing is preselected
    // for it.
    InstrGadInfo.SelPos = program == kNoInstrument ? gui::kNoGridEntry : program;
    InstrGad = Grid(0, 0, 576, 192, GADGET_INSTR, &ChangeInstr, &InstrGadInfo);
    InstOKGad = Button(252, 202, &ChangeInstrDouble, &InstrGad);
    const gui::RequesterType* r =
        gui::OpenRequester(19, 28, 602, 280, &InstOKGad, &instr_title, gui::PatternColour(kBackColour),
                           InstrumentLayers(), 1, &InstOKGad, nullptr);
    if (r) WriteInstrumentNames(*r->Window);
  }
  gui::MakeNotBusy();
}

// The queued action is the gadget's own UserData, which the desktop sets to InstrSel of that
// channel. A release outside the name does nothing.
void InstrumentAreaSlip(gui::MsgPtrType msg) {
  if (gui::PointerInside(*msg)) gui::QueueAction(*msg->ActualGad, msg->ActualGad);
}

void ChangeInstr() {
  if (InstrGadInfo.SelPos == gui::kNoGridEntry) return;
  SetProgram(InstrGadInfo.SelPos);
}

void ChangeInstrDouble() { CloseAndShow(); }

void ChangeDrum() {
  // The upper limit matters because ProgramOfDrumSet would turn a set number past 5 into program
  // 0.
  if (DrumGadInfo.SelPos == gui::kNoGridEntry || DrumGadInfo.SelPos >= kNoDrumSet) return;
  SetProgram(ProgramOfDrumSet(DrumGadInfo.SelPos));
}

void ChangeDrumDouble() { CloseAndShow(); }

// Both records return to no selection. The gadgets need no reset, as OpenInstReq builds them anew.
void ResetInstrumentRequesterState() {
  ChooseChannel = 0;
  InstrGadInfo = DrumGadInfo = gui::InstrInfoType{};
}

}  // namespace app
