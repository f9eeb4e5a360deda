/*
 * Builds the desktop's controls, joins them into one chain and keeps the desktop's readouts in
 * step with the song. ResetDeskTopGadgets fills the fixed gadget and info records, and
 * CatchUpDeskTop draws the chain from BackGad, so the reset must come first. Requester and display
 * routines reach the desktop through two sets of hooks. Readouts and the status picture are
 * skipped while a requester covers the desktop. DesktopStartUp prepares the song, the playback
 * state and the names before the first readouts.
 */
#include "app/main_desktop.h"

#include <string>

#include "app/config_req.h"
#include "app/desktop_buttons.h"
#include "app/desktop_mixer.h"
#include "app/desktop_sliders.h"
#include "app/dialogs.h"
#include "app/instrument_names.h"
#include "app/instrument_req.h"
#include "app/keyboard_area.h"
#include "app/song_cfg.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/gadget_calls.h"
#include "gui/gfx.h"
#include "gui/layers.h"
#include "gui/list_lines.h"
#include "playback/channel_messages.h"
#include "playback/live_displays.h"
#include "playback/shuffle.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/language.h"
#include "shell/program_flags.h"
#include "shell/select_list.h"
#include "shell/vq_cfg.h"
#include "song/channel_state.h"
#include "song/song.h"

namespace app {

// Fixed objects, because the chain and the transport table keep their addresses. They are blank
// until ResetDeskTopGadgets has run.
GadgetType BackGad{}, RewGad{}, StopGad{}, PlayGad{}, FFGad{}, PauseGad{};
GadgetType TimePropGad{}, TempoPropGad{}, KeyPropGad{};
GadgetType QuitGad{}, HelpGad{}, LoadGad{}, ShufGad{}, LoadCfgGad{}, SaveCfgGad{};
GadgetType ExportGad{}, ImportGad{}, CfgItGad{};
GadgetType KeyBoardCheck{};
GadgetType MidiInGad{}, MidiOutGad{};
std::array<GadgetType, kChannels> VolGadgetCh{};
GadgetType VolGadgetChma{};
std::array<GadgetType, kChannels> SelGadCh{};
std::array<GadgetType, kChannels> PanGad{}, ChoGad{}, RevGad{};
std::array<GadgetType, kChannels> InsGad{}, InsCheck{};

// The gadgets point to these through GadgetInfo, so a control's value can be set here without
// rebuilding the gadget.
gui::PropInfoType TimePropInfo{}, TempoPropInfo{}, KeyPropInfo{};
std::array<gui::VolInfoType, kChannels> VolInfoCh{};
gui::VolInfoType VolInfoMa{};
std::array<gui::ScrewInfoType, kChannels> PanInfo{}, ChoInfo{}, RevInfo{};
gui::MultiInfoType MidiInInfo{}, MidiOutInfo{};

// Indexed by playback::TransportButton, unlike transport_states, which follows the order of the
// table in BuildTransport.
std::array<GadgetType*, 5> TransportGadgets{};
// Sixteen single channels and one entry for the whole range. The range comes first in the input
// list and last in the output list.
std::array<shell::Select_List, 17> MidiInList{}, MidiOutList{};

namespace {

// Copies of what the setters were given. Display hooks may be unset, so they are tested before a
// call.
DeskTopRequesterHooks requester_hooks;
DeskTopDisplayHooks display_hooks;

// The second face pair of each three-state transport button: both pressed.
std::array<ThreeStateInfoType, 5> transport_states{};
gui::CheckAreaInfoType keyboard_area{};
std::array<gui::CheckAreaInfoType, kChannels> instrument_areas{};

constexpr std::uint8_t kTransportBmpWide = 12;
constexpr std::uint8_t kTransportPressedColumn = 6;
constexpr std::uint8_t kTimeKnobRow = 242;
constexpr std::uint8_t kSliderKnobWide = 40;
constexpr std::uint8_t kSliderKnobHigh = 13;
constexpr std::uint8_t kSliderTrackColour = 3;
constexpr std::uint8_t kFaderBodyColour = 3;
constexpr std::uint8_t kChooserBack = 15;
constexpr std::uint8_t kChooserSelect = 7;
constexpr std::uint8_t kChooserChosen = 10;
constexpr std::uint8_t kKnobSensitivity = 4;
// Byte columns of the status picture's faces; 0 to 12 are the shuffle
// animation's four frames.
constexpr std::uint8_t kStatusStopped = 20;
constexpr std::uint8_t kStatusPlaying = 16;

// Faces stay blank and NextGadget null; Faces and LinkChain fill them in later.
GadgetType Make(int x, int y, int w, int h, std::uint8_t kind, std::uint16_t flags, std::uint16_t help,
                GadgetProcType action, void* info = nullptr) {
  GadgetType g{};
  g.X = static_cast<std::int16_t>(x);
  g.Y = static_cast<std::int16_t>(y);
  g.Wide = static_cast<std::int16_t>(w);
  g.Heigh = static_cast<std::int16_t>(h);
  g.GadgetIDType = kind;
  g.Flags = flags;
  g.GadgetInfo = info;
  g.GadgetHelp = help;
  g.UserData = action;
  return g;
}

// Column and row are stored in a byte, so a bitmap's faces must start at row 255 or above it; the
// time knob's row 242 is the lowest in use.
RenderType Face(std::uint8_t bitmap, int column, int row, std::uint8_t bmpWide) {
  return RenderType{bitmap, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), bmpWide};
}

// A button whose normal and pressed faces sit side by side or one above
// the other in a bitmap.
void Faces(GadgetType& g, RenderType normal, RenderType pressed) {
  g.GadgetRender = normal;
  g.SelectRender = pressed;
}

// BackGad is a plain button, set apart from the five that keep a state.
void BuildTransport() {
  BackGad = Make(504, 48, 43, 22, GADGET_BOOL, 0, 17, &playback::BackToStart);
  Faces(BackGad, Face(gui::GFX_TransPot, 0, 0, kTransportBmpWide),
        Face(gui::GFX_TransPot, kTransportPressedColumn, 0, kTransportBmpWide));
  // One row for each three-state button. `slot` is its place in TransportGadgets, so the rows need
  // not follow the playback numbering.
  struct Button {
    GadgetType* gadget;
    int x, y, row;
    std::uint16_t help;
    GadgetProcType action;
    playback::TransportButton slot;
  };
  const std::array<Button, 5> buttons{{
      {&RewGad, 549, 48, 22, 12, &playback::Reverse, playback::RewButton},
      {&StopGad, 504, 24, 66, 15, &playback::Stop, playback::StopButton},
      {&PlayGad, 549, 24, 110, 14, &playback::Play, playback::PlayButton},
      {&FFGad, 594, 48, 154, 13, &playback::FastForward, playback::FFButton},
      {&PauseGad, 594, 24, 198, 16, &playback::Pause, playback::PauseButton},
  }};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Button& b = buttons[i];
    const RenderType pressed = Face(gui::GFX_TransPot, kTransportPressedColumn, b.row, kTransportBmpWide);
    // Both state faces show the pressed picture, so a button that is on looks the same as one
    // being held.
    transport_states[i] = ThreeStateInfoType{pressed, pressed, 0};
    *b.gadget = Make(b.x, b.y, 43, 22, GADGET_BOOL, GAD_THREESTATE, b.help, b.action, &transport_states[i]);
    Faces(*b.gadget, Face(gui::GFX_TransPot, 0, b.row, kTransportBmpWide), pressed);
    TransportGadgets[b.slot] = b.gadget;
  }
  // Index 1 is StopGad's row in the table above, not its playback slot; reordering the table means
  // changing this too.
  transport_states[1].Status = 1;  // Stop starts pressed
}

// `pot` is the knob's starting position and `step` the distance of one step, both on the slider's
// own scale.
gui::PropInfoType SliderInfo(std::uint16_t step, std::uint16_t pot) {
  gui::PropInfoType p{};
  p.Flags = gui::PROP_GFX;
  p.Pot = pot;
  p.Step = step;
  p.BodyCol = kSliderTrackColour;
  p.BodySelCol = kSliderTrackColour;
  p.Wide = kSliderKnobWide;
  p.Heigh = kSliderKnobHigh;
  return p;
}

void BuildSliders() {
  // The time slider starts at the beginning. Tempo and tune start where TempoPot and TunePot place
  // 100 and 0, so the knobs agree with those values from the start.
  TimePropInfo = SliderInfo(4096, 0);
  TimePropInfo.Flags |= gui::PROP_KNOPONLY;
  TempoPropInfo = SliderInfo(313, TempoPot(100));
  KeyPropInfo = SliderInfo(1337, TunePot(0));
  TimePropGad = Make(508, 82, 125, 13, GADGET_PROP, 0, 10, &UpdateTimeProp, &TimePropInfo);
  Faces(TimePropGad, Face(gui::GFX_TransPot, 0, kTimeKnobRow, kTransportBmpWide),
        Face(gui::GFX_TransPot, kTransportPressedColumn, kTimeKnobRow, kTransportBmpWide));
  // Tempo and tune also take double clicks; the time slider does not.
  TempoPropGad = Make(508, 111, 125, 13, GADGET_PROP, GAD_DOUBLE, 9, &UpdateTempo, &TempoPropInfo);
  KeyPropGad = Make(508, 140, 125, 13, GADGET_PROP, GAD_DOUBLE, 11, &UpdateTune, &KeyPropInfo);
  for (GadgetType* g : {&TempoPropGad, &KeyPropGad}) {
    Faces(*g, Face(gui::GFX_TempoBut, 0, 0, 10), Face(gui::GFX_TempoBut, 5, 0, 10));
  }
}

void BuildBarButtons() {
  // Both bars share a height of 22, so the lower one, at y 328, ends at the screen's last row of
  // 350. Its buttons stand 57 apart, and QuitGad is one wider to reach x 640.
  auto bar = [](GadgetType& g, int x, int y, int w, std::uint16_t help, GadgetProcType action, RenderType normal,
                RenderType pressed) {
    g = Make(x, y, w, 22, GADGET_BOOL, 0, help, action);
    Faces(g, normal, pressed);
  };
  const std::uint8_t desk = gui::GFX_DeskGad;
  bar(QuitGad, 582, 328, 58, 18, &hooked::OpenExitReq, Face(desk, 16, 44, 32), Face(desk, 24, 44, 32));
  bar(HelpGad, 297, 328, 57, 21, &InfoReq, Face(desk, 0, 0, 32), Face(desk, 0, 22, 32));
  bar(LoadGad, 525, 328, 57, 19, &LoadSong, Face(desk, 0, 44, 32), Face(desk, 8, 44, 32));
  bar(ShufGad, 468, 328, 57, 20, &hooked::OpenShuffleRequester, Face(desk, 24, 0, 32), Face(desk, 24, 22, 32));
  bar(LoadCfgGad, 411, 328, 57, 22, &hooked::LoadConfigReq, Face(desk, 16, 0, 32), Face(desk, 16, 22, 32));
  bar(SaveCfgGad, 354, 328, 57, 23, &hooked::SaveConfigReq, Face(desk, 8, 0, 32), Face(desk, 8, 22, 32));
  const std::uint8_t top = gui::GFX_Buttons;
  bar(ExportGad, 468, 0, 57, 371, &ExportSong, Face(top, 0, 27, 40), Face(top, 8, 27, 40));
  bar(ImportGad, 525, 0, 57, 354, &hooked::OpenImportRequester, Face(top, 16, 27, 40), Face(top, 24, 27, 40));
  bar(CfgItGad, 582, 0, 57, 136, &ConfigureItNow, Face(gui::GFX_Conf_but, 0, 0, 16), Face(gui::GFX_Conf_but, 8, 0, 16));
}

// In the input list the entry number equals the channel name, in the output list it is one less:
// entry 5 reads "5" in the first and "6" in the second. Code that turns an entry into a channel
// has to know which list it came from.
void BuildChooserLists() {
  MidiInList[0].SetLongName("1-16");
  for (int n = 1; n <= 16; ++n) {
    MidiInList[n].SetLongName(std::to_string(n));
    MidiOutList[n - 1].SetLongName(std::to_string(n));
  }
  MidiOutList[16].SetLongName("1-16");
  for (auto* list : {&MidiInList, &MidiOutList}) {
    // The first entry gets no Prev and the last no Next, which is how a walk along the chain finds
    // its ends.
    for (std::size_t i = 0; i < list->size(); ++i) {
      (*list)[i].PType = shell::PTYPE_NORMAL;
      (*list)[i].Prev = i > 0 ? &(*list)[i - 1] : nullptr;
      (*list)[i].Next = i + 1 < list->size() ? &(*list)[i + 1] : nullptr;
    }
  }
}

// Both pop up as a row beside the chooser: a column would leave the
// screen, and reach into the save-under area, for most entries.
gui::MultiInfoType ChooserInfo(std::uint16_t flags, std::uint16_t selected, shell::Select_List* list) {
  gui::MultiInfoType m{};
  m.Flags = static_cast<std::uint16_t>(gui::MUL_HORI | gui::MUL_CENTER | flags);
  m.SlotWide = 20;
  // Must equal the size of MidiInList and MidiOutList.
  m.Entries = 17;
  m.Selected = selected;
  m.BackCol = kChooserBack;
  m.SelCol = kChooserSelect;
  m.PreSelCol = kChooserChosen;
  m.List = list;
  m.GFXWide = 16;
  m.GFXHeigh = 18;
  m.LineProc = &gui::PrintSimpleLine;
  return m;
}

void BuildKeyboardAndChoosers() {
  // The area's own three handlers do the work, so KeyBoardCheck has no action. Its rectangle
  // covers x 40 to 599 and y 258 to 324, the same bounds that KeyboardNoteAt tests.
  keyboard_area = gui::CheckAreaInfoType{&KeyboardPressed, &KeyboardHold, &KeyboardSlip};
  KeyBoardCheck = Make(40, 258, 560, 67, GADGET_CHECKAREA, 0, 1000, nullptr, &keyboard_area);
  BuildChooserLists();
  MidiInInfo = ChooserInfo(gui::MUL_LEFT | gui::MUL_GFXLEFT, kMidiInStartEntry, MidiInList.data());
  // Entry 16 is "1-16", so the output starts on the whole range.
  MidiOutInfo = ChooserInfo(0, 16, MidiOutList.data());
  MidiInGad = Make(602, 288, 36, 16, GADGET_MULTI, 0, 24, &AjustMidiIn, &MidiInInfo);
  Faces(MidiInGad, Face(gui::GFX_SideArw, 4, 0, 8), Face(gui::GFX_SideArw, 6, 0, 8));
  MidiOutGad = Make(2, 288, 36, 16, GADGET_MULTI, 0, 25, &AjustMidiOut, &MidiOutInfo);
  Faces(MidiOutGad, Face(gui::GFX_SideArw, 0, 0, 8), Face(gui::GFX_SideArw, 2, 0, 8));
}

// Goes channel by channel: the faders, switches and knobs of a channel stand in a strip 23 wide,
// while its instrument button and name stand in a separate block.
void BuildMixer() {
  for (int c = 0; c < kChannels; ++c) {
    const int x = 3 + 23 * c;
    VolInfoCh[c] = gui::VolInfoType{0, kFaderBodyColour, 0, 17, 18};
    VolGadgetCh[c] = Make(5 + 23 * c, 154, 17, 98, GADGET_VOLUME, 0, static_cast<std::uint16_t>(74 + c), ChangeVolCH[c],
                          &VolInfoCh[c]);
    Faces(VolGadgetCh[c], Face(gui::GFX_VolBut, 0, 0, 6), Face(gui::GFX_VolBut, 3, 0, 6));
    SelGadCh[c] = Make(x, 90, 21, 13, GADGET_BOOL, 0, static_cast<std::uint16_t>(90 + c), OnOffCh[c]);
    // The three knob families differ in place, help text and action, so one loop builds them from
    // this record. It holds references, so the loop writes into the real arrays.
    struct Knob {
      std::array<GadgetType, kChannels>& gadgets;
      std::array<gui::ScrewInfoType, kChannels>& info;
      int y;
      std::uint16_t help;
      const std::array<gui::SysType, 16>& actions;
    };
    // Help numbers run in blocks of 16 from the bases 26, 42 and 58, and the faders go on from 74
    // and the switches from 90. A changed base must not run into its neighbour.
    for (const Knob& k : {Knob{PanGad, PanInfo, 103, 58, AdjustPanCh}, Knob{ChoGad, ChoInfo, 119, 26, AdjustChoCh},
                          Knob{RevGad, RevInfo, 135, 42, AdjustRevCh}}) {
      k.info[c] = gui::ScrewInfoType{0, gui::SCREW_CENTER, kKnobSensitivity, 0, 0};
      k.gadgets[c] =
          Make(x, k.y, 23, 17, GADGET_SCREW, 0, static_cast<std::uint16_t>(k.help + c), k.actions[c], &k.info[c]);
      Faces(k.gadgets[c], Face(gui::GFX_SkrueBut, 0, 0, 6), Face(gui::GFX_SkrueBut, 3, 0, 6));
    }
    // Channels 0 to 7 fill the left column and 8 to 15 the right one. Channel 10 comes to x 527, y
    // 158 + 12 * 2 = 182. Rows step by 12 but are 13 high, so neighbours share a line.
    const int ix = c < 8 ? 416 : 527;
    const int iy = 158 + 12 * (c % 8);
    // Counts down, unlike the other families: channel 0 has 121 and channel 15 has 106.
    const auto help = static_cast<std::uint16_t>(121 - c);
    InsGad[c] = Make(ix, iy, 21, 13, GADGET_BOOL, 0, help, InstrSel[c]);
    Faces(InsGad[c], Face(gui::GFX_InstBut, 0, 13 * c, 6), Face(gui::GFX_InstBut, 3, 13 * c, 6));
    // Press and hold are left empty; the release alone counts. InstrumentAreaSlip then queues the
    // action given to InsCheck in the next statement, the same one InsGad has.
    instrument_areas[c] = gui::CheckAreaInfoType{nullptr, nullptr, &InstrumentAreaSlip};
    InsCheck[c] = Make(ix + 20, iy, 88, 13, GADGET_CHECKAREA, 0, help, InstrSel[c], &instrument_areas[c]);
  }
  // The master fader starts at kFaderTop, while the channel faders start at 0.
  VolInfoMa = gui::VolInfoType{0, kFaderBodyColour, kFaderTop, 21, 18};
  VolGadgetChma = Make(377, 154, 21, 98, GADGET_VOLUME, 0, 303, &ChangeVolCHma, &VolInfoMa);
  Faces(VolGadgetChma, Face(gui::GFX_VolBut, 0, 18, 6), Face(gui::GFX_VolBut, 3, 18, 6));
}

// The vector just fixes the order and is dropped afterwards; the links live in the gadgets.
// BackGad must stay first, since CatchUpDeskTop starts drawing there. A gadget left out of this
// list would be built but not drawn with the chain.
void LinkChain() {
  std::vector<GadgetType*> chain{&BackGad,       &RewGad,       &StopGad,    &PlayGad,   &FFGad,     &PauseGad,
                                 &TimePropGad,   &TempoPropGad, &KeyPropGad, &QuitGad,   &HelpGad,   &LoadGad,
                                 &ShufGad,       &LoadCfgGad,   &SaveCfgGad, &ExportGad, &ImportGad, &CfgItGad,
                                 &KeyBoardCheck, &MidiInGad,    &MidiOutGad};
  for (auto& g : VolGadgetCh) chain.push_back(&g);
  chain.push_back(&VolGadgetChma);
  for (auto* family : {&SelGadCh, &PanGad, &ChoGad, &RevGad, &InsGad, &InsCheck}) {
    for (auto& g : *family) chain.push_back(&g);
  }
  for (std::size_t i = 0; i < chain.size(); ++i) chain[i]->NextGadget = i + 1 < chain.size() ? chain[i + 1] : nullptr;
}

void CallIf(void (*routine)()) {
  if (routine) routine();
}

}  // namespace

// Just raises a flag; the program ends where that flag is looked at.
void EndPrg() { shell::EndSMF = true; }

void SetDeskTopRequesterHooks(const DeskTopRequesterHooks& hooks) { requester_hooks = hooks; }
const DeskTopRequesterHooks& DeskTopRequesters() { return requester_hooks; }
void SetDeskTopDisplayHooks(const DeskTopDisplayHooks& hooks) { display_hooks = hooks; }
const DeskTopDisplayHooks& DeskTopDisplays() { return display_hooks; }

// LinkChain must follow the builders, because Make returns a gadget whose NextGadget is null and
// would cut the chain. The Reset calls then clear the state that the mixer, slider, button,
// instrument and keyboard code keep for themselves.
void ResetDeskTopGadgets() {
  BuildTransport();
  BuildSliders();
  BuildBarButtons();
  BuildKeyboardAndChoosers();
  BuildMixer();
  LinkChain();
  ResetMixerState();
  ResetSliderState();
  ResetButtonState();
  ResetInstrumentRequesterState();
  ResetKeyboardAreaState();
}

// One open requester is enough, wherever it lies on the screen.
bool DeskTopCovered() { return gui::DeskTop.FirstRequester != nullptr; }

// The gadgets are drawn without asking whether a requester is open, while the two calls after it
// return early in that case. It is meant for an uncovered desktop.
void CatchUpDeskTop() {
  gui::PrintGadgets(0, 0, &BackGad, nullptr);
  ShowDeskTopReadouts();
  ShowStatusPicture(playback::PLAYING);
}

// With a song loaded the time readout follows the time slider; without one it shows 0. The hooks
// for the instrument names and the song name are skipped when unset.
void ShowDeskTopReadouts() {
  if (DeskTopCovered()) return;
  ShowTempo();
  ShowTune();
  for (int c = 0; c < kChannels; ++c) {
    if (display_hooks.Show_Chn_Instr) display_hooks.Show_Chn_Instr(c);
  }
  if (playback::SongLoaded) {
    PrintTimePropNP();
  } else {
    PrintTime(0);
  }
  CallIf(display_hooks.PrintSongName);
}

// The tune and the mixer gadgets take the new song's values even under a requester, so a later
// redraw finds them right. The drawing alone is left out.
void RefreshAfterLoad() {
  Orig_Tune = song::Tune;
  SetMixerGadgets();
  if (DeskTopCovered()) return;
  ShowMixer();
  ShowDeskTopReadouts();
}

// The picture is 32 by 22 at (7, 0), and the state selects the byte column it is taken from.
void ShowStatusPicture(bool playing) {
  if (DeskTopCovered()) return;
  gui::SetBoxSprite(7, 0, 32, 22, 0, playing ? kStatusPlaying : kStatusStopped, 24, gui::GFX_Lib[gui::GFX_Status]);
}

// Does nothing unless shuffle play is running. Shuffling ends first; then the still picture
// replaces the animation's last frame.
void EndShufflePlay() {
  if (!playback::Shuffling) return;
  playback::EndShuffle();
  ShowStatusPicture(playback::PLAYING);
}

// The order matters: CreateSong sets up the song before the mixer, controller and instrument
// settings are sent, and the reset goes out before them so that it does not undo them. The names
// must be in the tables before ShowDeskTopReadouts shows them.
void DesktopStartUp() {
  MakeNameTables();
  song::CreateSong(song::Song);
  playback::SMFReset();
  playback::ResetTempo();
  playback::SendMixer();
  playback::SendControl();
  playback::SendInstruments();
  // Input entry n stands for channel n - 1. Entry 0, the whole range, would wrap to 255, which the
  // keyboard area treats as no single channel and stays silent.
  playback::MidiInFilter = static_cast<std::uint8_t>(kMidiInStartEntry - 1);
  // The exit handler frees the palette names.
  shell::DisposeSelectList(shell::PaletteList);
  // Made after the old list has been disposed of, so running the start-up again does not leave a
  // second list behind.
  shell::PaletteList = shell::MakePaletteList(nullptr);
  InitConfigRadio();
  ShowDeskTopReadouts();
}

// Texts that the gadgets show are renewed before the screen is drawn, so the redraw already uses
// the present language.
void RedrawDeskTop() {
  if (playback::SongLoaded) {
    // Entry 0 carries a text of the program and not a name from a file, so it has to be fetched
    // again. There may be no such entry.
    if (shell::Select_List* own = SongCfgEntry(0)) own->SetLongName(shell::TextOf(kOwnSettingText));
  }
  MakeNameTables();
  // The whole screen, 640 by 350.
  gui::RedrawScreen(0, 0, 640, 350);
  shell::DisposeSelectList(shell::PaletteList);
  shell::PaletteList = shell::MakePaletteList(nullptr);
  // Clears the keyboard's marks and the level meters after the redraw, so that both displays start
  // again from rest.
  playback::ClearKlaver();
  CallIf(display_hooks.ClearVUMeter);
}

}  // namespace app
