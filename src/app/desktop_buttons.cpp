/*
 * Carries out the desktop's button and key actions: loading, exporting, choosing MIDI channels and
 * showing the chord window. Actions owned by other screens go through the hook table, where an
 * empty entry makes the press do nothing. Load and Export first make sure their requester exists,
 * then set its type, clear the desktop's freeze flag, stop winding or pausing, and hand over. The
 * shortcut table ties the same routines to keys and gadgets. AccordReq is the shared state of the
 * chord window: non-null means open.
 */
#include "app/desktop_buttons.h"

#include "app/config_req.h"
#include "app/dialogs.h"
#include "app/main_desktop.h"
#include "app/messages.h"
#include "gui/fonts.h"
#include "gui/gadget.h"
#include "gui/gadget_draw.h"
#include "gui/gfx.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "playback/channel_messages.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/program_flags.h"

namespace app {

gui::RequesterType* AccordReq = nullptr;

namespace {

constexpr std::uint16_t kTextClose = 151;
constexpr std::uint8_t kChordWindowColour = 10;

TextPType WT_Accord{nullptr, 0, 0, 0, ALIGN_PCENTER, 3, "Accord Analyze"};
TextType close_accord_label{nullptr, 37, 8, 0, ALIGN_CENTER, 1, kTextClose};
GadgetType CloseAccord{};

// Ordinary playback is left running, so a song can go on sounding while the file requester is up.
void StopIfWindingOrPaused() {
  if (playback::FFrw || playback::Rew || playback::PAUSED) playback::Stop();
}

bool Playing() { return playback::PLAYING; }

void Call(void (*routine)()) {
  if (routine) routine();
}

}  // namespace

namespace hooked {
void OpenExitReq() { Call(DeskTopRequesters().OpenExitReq); }
void OpenSysReq() { Call(DeskTopRequesters().OpenSysReq); }
void LoadConfigReq() { Call(DeskTopRequesters().LoadConfigReq); }
void SaveConfigReq() { Call(DeskTopRequesters().SaveConfigReq); }
void OpenShuffleRequester() { Call(DeskTopRequesters().OpenShuffleRequester); }
void OpenImportRequester() { Call(DeskTopRequesters().OpenImportRequester); }
}  // namespace hooked

void LoadSong() {
  const DeskTopRequesterHooks& r = DeskTopRequesters();
  // Without a file requester the keys stay on: nothing would give them back.
  if (!r.OpenFileRequester) return;
  if (r.SetFileReqType) r.SetFileReqType(kFileReqLoad);
  gui::DeskTopFreezed = false;
  StopIfWindingOrPaused();
  r.OpenFileRequester(&playback::ReadSong);
}

void ExportSong() {
  // Tested before the hook, so the message appears even when no export screen is installed. Gad_OK
  // is shared, hence its action is set again before each use here.
  if (!playback::SongLoaded) {
    Gad_OK.UserData = &CloseMessage;
    OpenInfoReq(&E_NoSongPage1, &E_NoSongPage2, &Gad_OK, nullptr, &WT_Information);
    return;
  }
  const DeskTopRequesterHooks& r = DeskTopRequesters();
  if (!r.Read_Dir) return;
  if (r.SetFileReqType) r.SetFileReqType(kFileReqExport);
  gui::DeskTopFreezed = false;
  StopIfWindingOrPaused();
  r.Read_Dir();
}

void AjustMidiIn() {
  const std::uint16_t entry = MidiInInfo.Selected;
  // The list has "1-16" in front, so channels sit one entry late: entry 4 gives filter 3, while
  // entry 0 gives 16, a value no single channel uses.
  playback::MidiInFilter = static_cast<std::uint8_t>(entry == 0 ? 16 : entry - 1);
  playback::Freeze = false;
}

void AjustMidiOut() {
  // Unlike the input side, the entry number is stored unchanged, which lets ShowMidiOutFilter copy
  // the filter straight back into Selected.
  playback::MidiOutFilter = static_cast<std::uint8_t>(MidiOutInfo.Selected);
  playback::Freeze = false;
}

void ShowMidiOutFilter() {
  MidiOutInfo.Selected = playback::MidiOutFilter;
  // Selected and the Activ flags both record the choice and must agree, so every flag is
  // rewritten. They are updated even when the desktop is covered; just the drawing is skipped
  // then.
  for (std::size_t i = 0; i < MidiOutList.size(); ++i) MidiOutList[i].Activ = i == MidiOutInfo.Selected;
  if (!DeskTopCovered()) gui::PrintGadget(0, 0, &MidiOutGad, nullptr);
}

void OpenAccordAnalyzer() {
  if (AccordReq) return;
  if (DeskTopDisplays().ResetChord) DeskTopDisplays().ResetChord();
  // Starts from an empty gadget at each opening, so nothing from the previous session of the
  // window survives.
  CloseAccord = GadgetType{};
  CloseAccord.X = 70;
  CloseAccord.Y = 42;
  CloseAccord.Wide = 74;
  CloseAccord.Heigh = 27;
  CloseAccord.GadgetIDType = GADGET_BOOL;
  CloseAccord.GadgetRender = RenderType{gui::GFX_Buttons, 0, 0, 40};
  CloseAccord.SelectRender = RenderType{gui::GFX_Buttons, 10, 0, 40};
  CloseAccord.Text = &close_accord_label;
  CloseAccord.GadgetHelp = gui::kNoGadgetHelp;
  CloseAccord.UserData = &CloseAccordAnalyzer;
  AccordReq = gui::OpenRequester(200, 100, 240, 120, &CloseAccord, &WT_Accord, gui::PatternColour(kChordWindowColour),
                                 nullptr, 1, &CloseAccord, nullptr);
  // A failed opening leaves AccordReq null and playback::Freeze untouched, so a later call can try
  // again.
  if (!AccordReq) return;
  if (DeskTopDisplays().SetChordWindow) DeskTopDisplays().SetChordWindow(AccordReq);
  playback::Freeze = false;
}

void CloseAccordAnalyzer() {
  if (!AccordReq) return;
  // The display lets go of the window before it is closed; otherwise it would still hold a
  // requester that is going away.
  if (DeskTopDisplays().SetChordWindow) DeskTopDisplays().SetChordWindow(nullptr);
  playback::Freeze = true;
  AccordReq = nullptr;
  gui::CloseRequester();
}

// The key codes are characters, or a scan code in the high byte for keys without one. The
// conditional Space entry must stay ahead of the plain one: in a front-to-back search Play would
// otherwise match while a song is playing.
const std::array<gui::ShortCutType, kShortCuts> DeskTopShortCuts{{
    {8, &playback::BackToStart, &BackGad, nullptr},               // Backspace
    {27, &hooked::OpenExitReq, &QuitGad, nullptr},                // Esc
    {' ', &playback::Stop, &StopGad, &Playing},                   // Space while playing
    {' ', &playback::Play, &PlayGad, nullptr},                    // Space otherwise
    {'P', &playback::Pause, &PauseGad, &Playing},                 //
    {'p', &playback::Pause, &PauseGad, &Playing},                 //
    {0x3B00, &InfoReq, &HelpGad, nullptr},                        // F1
    {0x3C00, &hooked::LoadConfigReq, &LoadCfgGad, nullptr},       // F2
    {0x3D00, &hooked::SaveConfigReq, &SaveCfgGad, nullptr},       // F3
    {0x3E00, &hooked::OpenShuffleRequester, &ShufGad, nullptr},   // F4
    {0x3F00, &LoadSong, &LoadGad, nullptr},                       // F5
    {0x4000, &ExportSong, &ExportGad, nullptr},                   // F6
    {0x4100, &hooked::OpenImportRequester, &ImportGad, nullptr},  // F7
    {0x4200, &ConfigureItNow, &CfgItGad, nullptr},                // F8
    {0x4B00, &playback::Reverse, &RewGad, nullptr},               // Left arrow
    {0x4D00, &playback::FastForward, &FFGad, nullptr},            // Right arrow
}};

// Forgets the pointer without closing a requester or telling the chord display.
void ResetButtonState() { AccordReq = nullptr; }

}  // namespace app
