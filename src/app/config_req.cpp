/*
 * Runs the requester in which language, palette and sound driver are chosen. A choice takes effect
 * at once, while shell::CfgData keeps the old settings: Save copies the choices there and writes
 * them out, Cancel goes back to what is stored there. ConfigReq stops playback, closes the MIDI
 * port, binds the lists to the static gadget records and opens the window; the port stays closed
 * until Save or Cancel opens it again. Changing the language closes the window but not the
 * session, so the driver and palette chosen so far survive the reopening.
 */
#include "app/config_req.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialogs.h"
#include "app/driver_settings.h"
#include "app/main_desktop.h"
#include "drivers/host/vq_drv.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gadget.h"
#include "gui/gfx.h"
#include "gui/mouse.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "playback/channel_messages.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/language.h"
#include "shell/program_flags.h"
#include "shell/vq_cfg.h"

namespace app {
namespace {

// The requester and its driver panel, relative to the window's inner origin
// except where the rights line's screen row says otherwise.
constexpr int kReqX = 89, kReqY = 30, kReqWide = 460, kReqHigh = 292;
constexpr int kPanelX = 165, kPanelY = 120, kPanelWide = 150, kPanelHigh = 65;
constexpr int kRightsScreenY = 244, kRightsWide = 240, kRightsHigh = 13;
constexpr std::uint8_t kPanelBack = 10;
constexpr std::uint8_t kPanelPen = 0;
constexpr std::uint8_t kPanelFont = 1;
// MaxPalette is the highest palette number and also the mask that SelectPalette and SaveConfig put
// on the choice, so it has to be one less than a power of two for each palette to be reachable.
constexpr int kPalettes = shell::MaxPalette + 1;

constexpr RenderType kDefaultButton{gui::GFX_Buttons, 0, 0, 40};
constexpr RenderType kDefaultButtonHeld{gui::GFX_Buttons, 10, 0, 40};
constexpr RenderType kButton{gui::GFX_Buttons, 20, 0, 40};
constexpr RenderType kButtonHeld{gui::GFX_Buttons, 30, 0, 40};
constexpr RenderType kArrowUp{gui::GFX_Arrows, 0, 0, 6};
constexpr RenderType kArrowUpHeld{gui::GFX_Arrows, 2, 0, 6};
constexpr RenderType kArrowDown{gui::GFX_Arrows, 0, 15, 6};
constexpr RenderType kArrowDownHeld{gui::GFX_Arrows, 2, 15, 6};
constexpr RenderType kChooserArrow{gui::GFX_SideArw, 0, 0, 8};
constexpr RenderType kChooserArrowHeld{gui::GFX_SideArw, 2, 0, 8};

TextType CR_Title{nullptr, 0, 0, 5, ALIGN_CENTER, 3, 136};
TextType LanHeading{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 157};
TextType PalHeading{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 156};
TextType DrvHeading{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 158};
TextType SaveTextFront{nullptr, 37, 6, 15, ALIGN_CENTER, 5, 148};
// The caption is made of two linked records with the same text number, one pixel apart and in
// different pens. A change to one has to be made in the other; Cancel is built the same way.
TextType SaveText{&SaveTextFront, 38, 7, 5, ALIGN_CENTER, 5, 148};
TextType CancelTextFront{nullptr, 37, 6, 15, ALIGN_CENTER, 5, 154};
TextType CancelText{&CancelTextFront, 38, 7, 5, ALIGN_CENTER, 5, 154};
TextType ReconfigText{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 144};

FillBoxType BackBox{10, 8, 416, 200, kPanelBack};
Col3RectType BackFrame{10, 8, 416, 200, 1, 10, 15};
GroupType LanGroup{20, 18, 193, 70, 0, &LanHeading};
GroupType PalGroup{223, 18, 193, 70, 0, &PalHeading};
GroupType DrvGroup{20, 98, 396, 102, 0, &DrvHeading};
GFX_Type FlagPicture{gui::GFX_Config, 30, 24, 64, 60, 0, 0, 42};
GFX_Type PalettePicture{gui::GFX_Config, 233, 35, 64, 36, 8, 0, 42};
GFX_Type ConnectionPicture{gui::GFX_Config, 295, 105, 112, 64, 16, 0, 42};

// The layers are declared from the tail up, as each one links to the one declared before it. The
// chain given to OpenRequester starts at LayerBack and ends here.
GFXLayerType LayerConnection{nullptr, LAYER_GFX, &ConnectionPicture};
GFXLayerType LayerPalette{&LayerConnection, LAYER_GFX, &PalettePicture};
GFXLayerType LayerFlag{&LayerPalette, LAYER_GFX, &FlagPicture};
GFXLayerType LayerDrvGroup{&LayerFlag, LAYER_GROUP, &DrvGroup};
GFXLayerType LayerPalGroup{&LayerDrvGroup, LAYER_GROUP, &PalGroup};
GFXLayerType LayerLanGroup{&LayerPalGroup, LAYER_GROUP, &LanGroup};
GFXLayerType LayerFrame{&LayerLanGroup, LAYER_COL3RECT, &BackFrame};
GFXLayerType LayerBack{&LayerFrame, LAYER_FILLBOX, &BackBox};

gui::PropInfoType DriverPropInfo{gui::PROP_VERT, 0, 65535, 65535, 8, 7, 4, 3, 0, 0, 0, 0};

// Set by ConfigReq and put back to null wherever the requester is closed, so it does not outlast
// its window.
gui::RequesterType* ConfigRequester = nullptr;
// A session runs from the first opening to Save or Cancel.
bool SessionOpen = false;
// Remembers that Save or Cancel has to go on to InfoReq. It is kept apart from With_Info so that
// it lasts through a reopening.
bool OpenedAtStartUp = false;

// Looks for the requester among the open ones and compares addresses only, so a null
// ConfigRequester simply gives no window.
gui::WindowType* ConfigWindow() {
  for (gui::RequesterType* r = gui::DeskTop.FirstRequester; r; r = r->Prev) {
    if (r == ConfigRequester) return r->Window;
  }
  return nullptr;
}

template <class Visit>
void ForEachEntry(shell::Select_List* first, Visit visit) {
  // Ends at a null link or at the first entry with Sentinel set. The link is read after the visit,
  // so a visitor must not free its entry.
  for (shell::Select_List* e = first; e && e->Sentinel == 0; e = e->Next) visit(e);
}

// DriverList and LanguageList point to a head record that is no entry, so the entries start at its
// Next. PaletteList has no such step and is used as it is.
shell::Select_List* FirstDriver() { return drivers::DriverList ? drivers::DriverList->Next : nullptr; }
shell::Select_List* FirstLanguage() { return shell::LanguageList ? shell::LanguageList->Next : nullptr; }

// Counts from 0, so index 2 gives the third entry. An index below 0 or past the end gives null.
shell::Select_List* EntryAt(shell::Select_List* first, int index) {
  shell::Select_List* found = nullptr;
  int k = 0;
  ForEachEntry(first, [&](shell::Select_List* e) {
    if (k++ == index) found = e;
  });
  return found;
}

// The driver chosen in the list: the entry carrying the mark.
shell::Select_List* SelectedDriver() {
  // Null when no entry is marked; with several marks the first one counts.
  shell::Select_List* found = nullptr;
  ForEachEntry(FirstDriver(), [&](shell::Select_List* e) {
    if (e->Activ && !found) found = e;
  });
  return found;
}

void ClearMarks(shell::Select_List* first) {
  ForEachEntry(first, [](shell::Select_List* e) { e->Activ = false; });
}

// The configured driver marked and remembered as the list's selection,
// scrolled so that it shows.
void MarkConfiguredDriver() {
  ClearMarks(FirstDriver());
  // Emptied first, so a configured driver that is not in the list leaves no selection behind.
  DriverListInfo.PrevSelAdr = nullptr;
  DriverListInfo.PrevSelLine = kNoSelLine;
  int index = 0;
  ForEachEntry(FirstDriver(), [&](shell::Select_List* e) {
    // Testing PrevSelAdr as well keeps the mark on the first match when two entries carry the same
    // name.
    if (e->DosName == shell::CfgData.Driver && !DriverListInfo.PrevSelAdr) {
      e->Activ = true;
      DriverListInfo.PrevSelAdr = e;
      DriverListInfo.PrevSelLine = static_cast<std::uint16_t>(index);
    }
    ++index;
  });
}

// Relies on PrevSelLine, so a new session has to mark the configured driver first.
void BindDriverList() {
  DriverListInfo.Entries = drivers::DriverNum;
  DriverListInfo.Pos = 0;
  DriverListInfo.List = FirstDriver();
  const int page = DriverListInfo.PageSize;
  const int selected = DriverListInfo.PrevSelLine;
  if (selected != kNoSelLine && selected >= page) {
    DriverListInfo.Pos = static_cast<std::uint16_t>(selected - page + 1);
    DriverListInfo.List = EntryAt(FirstDriver(), DriverListInfo.Pos);
  }
}

// The choosers point at the lists as they are now (the palette list is
// rebuilt by every redraw of the desktop); their choices stay.
void BindChoosers() {
  CR_LanInfo.List = FirstLanguage();
  CR_LanInfo.Entries = shell::LanguageNum;
  CR_PalInfo.List = shell::PaletteList;
  CR_PalInfo.Entries = kPalettes;
}

// Words that fit into `width` pixels a line; a word wider than a line has a
// line of its own (and is cut when drawn).
std::vector<std::string> WrapWords(std::string_view text, int width, std::uint8_t font) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // With no further space find returns npos, which min turns into the end of the text; pos then
    // passes the end and the loop stops.
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string_view word = text.substr(pos, end - pos);
    pos = end + 1;
    // Spaces in a row give empty words, which are dropped, so gaps shrink to one space.
    if (word.empty()) continue;
    const std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
    // The comparison is strict: for a width of 150 a joined line of 149 pixels is kept, and one of
    // 150 starts a new line. The test for an empty line lets an overlong word through.
    if (line.empty() || gui::StringLen(joined, font) < width) {
      line = joined;
    } else {
      lines.push_back(line);
      line = std::string(word);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Driver texts may be null; they are then treated as empty.
std::string_view Text(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Clears OpenedAtStartUp too, so Save and Cancel copy it before they call this.
void EndSession() {
  SessionOpen = false;
  OpenedAtStartUp = false;
}

// Both callers open the MIDI port first. The reset comes ahead of the mixer, control and
// instrument settings, so that it cannot undo them.
void SendSoundModuleState() {
  playback::VQReset();
  playback::SendMixer();
  playback::SendControl();
  playback::SendInstruments();
}

// The old texts are disposed of before new ones are read; english.txl steps in when the named file
// cannot be read.
void LoadLanguageOrEnglish(const std::string& name) {
  shell::DisposeLanguage();
  if (shell::ReadLanguage(name) != shell::Ok) shell::ReadLanguage("english.txl");
}

}  // namespace

// One record a line or two, fields in declaration order.
// clang-format off
SelInfoType DriverListInfo{0, 0, 0, 5, 13, 15, 10, 15, nullptr, &DriverPropGad, nullptr,
                           kNoSelLine, nullptr, kNoSelLine, nullptr, kListLine};
// List and entry count start empty here; BindChoosers fills them in before the requester opens.
MultiInfoType CR_LanInfo{0, 0, 0, 0, kNoNewSelect, 15, 11, 10, nullptr, 0, 0, 0, 0, 16, 18, kChooserLine};
MultiInfoType CR_PalInfo{0, 0, 0, 0, kNoNewSelect, 15, 11, 10, nullptr, 0, 0, 0, 0, 16, 18, kChooserLine};

// The gadgets too are declared from the tail up, each linking to the one before. This is the last
// of the chain; DriverListGad is the head that ConfigReq hands over.
GadgetType CR_Cancel_Gad{nullptr, 89, 214, 74, 27, GADGET_BOOL, 0, kButton, kButtonHeld,
                         &CancelText, 0, nullptr, 181, &CloseConfig};
GadgetType CR_Save_Gad{&CR_Cancel_Gad, 273, 214, 74, 27, GADGET_BOOL, 0, kDefaultButton, kDefaultButtonHeld,
                       &SaveText, 0, nullptr, 180, &SaveConfig};
GadgetType CR_PalGad{&CR_Save_Gad, 303, 48, 100, 15, GADGET_MULTI, 0, kChooserArrow, kChooserArrowHeld,
                     nullptr, 0, &CR_PalInfo, 179, &SelectPalette};
GadgetType CR_LanGad{&CR_PalGad, 100, 48, 100, 15, GADGET_MULTI, 0, kChooserArrow, kChooserArrowHeld,
                     nullptr, 0, &CR_LanInfo, 178, &SelectLanguage};
GadgetType DriverReconfigGad{&CR_LanGad, 30, 173, 100, 19, GADGET_BOOL, GAD_TEXT, {}, {},
                             &ReconfigText, 0, nullptr, 390, &OpenReconfigureReq};
// The arrow faces are 16 x 15: the arrows and the slider between them make
// one column beside the list, as high as its frame.
GadgetType DriverArrowUp{&DriverReconfigGad, 131, 106, 16, 15, GADGET_BOOL, GAD_REPEAT, kArrowUp, kArrowUpHeld,
                         nullptr, 0, nullptr, 389, &DriverListUp};
GadgetType DriverArrowDown{&DriverArrowUp, 131, 158, 16, 15, GADGET_BOOL, GAD_REPEAT, kArrowDown, kArrowDownHeld,
                           nullptr, 0, nullptr, 389, &DriverListDown};
// The column has no gaps: the up arrow covers rows 106 to 120, the slider 121 to 157 and the down
// arrow 158 to 172. A new height for one of them moves the others.
GadgetType DriverPropGad{&DriverArrowDown, 131, 121, 16, 37, GADGET_PROP, 0, {}, {},
                         nullptr, 0, &DriverPropInfo, 389, &MoveDriverList};
GadgetType DriverListGad{&DriverPropGad, 30, 107, 100, 65, GADGET_SELECT, 0, {}, {},
                         nullptr, 0, &DriverListInfo, 389, &DriverSelect};
// clang-format on

void InitConfigRadio() {
  BindChoosers();
  CR_LanInfo.Selected = shell::LanguageSel;
  // Inside a session the screen shows the session's palette, so the chooser
  // keeps it.
  if (!SessionOpen) CR_PalInfo.Selected = shell::CfgData.Palette;
}

void ConfigReq() {
  // Playback is stopped while the port is still open, and only then is the port closed.
  if (playback::PLAYING || playback::PAUSED || playback::FFrw || playback::Rew) playback::Stop();
  drivers::MIDI_Close();
  ClearMarks(FirstLanguage());
  ClearMarks(shell::PaletteList);
  // Reopened after a language change, the list keeps the driver chosen in
  // this session: that is the one loaded.
  if (!SessionOpen) MarkConfiguredDriver();
  BindDriverList();
  BindChoosers();
  CR_LanInfo.Selected = shell::LanguageSel;
  // Only ever set here, never cleared, so a reopening within the session keeps what the first
  // opening found.
  if (shell::With_Info) OpenedAtStartUp = true;
  ConfigRequester = gui::OpenRequester(kReqX, kReqY, kReqWide, kReqHigh, &DriverListGad, &CR_Title,
                                       gui::PatternColour(1), &LayerBack, 1, &CR_Save_Gad, &CR_Cancel_Gad);
  if (!ConfigRequester) return;
  SessionOpen = true;
  // Comes after the opening, because the panel takes its position from the requester's window.
  DrawDriverPanel();
}

// With_Info is cleared before ConfigReq looks at it, so leaving a requester opened this way does
// not lead to InfoReq.
void ConfigureItNow() {
  shell::With_Info = false;
  OpenedAtStartUp = false;
  ConfigReq();
}

void DrawDriverPanel() {
  gui::WindowType* window = ConfigWindow();
  if (!window) return;
  const int x = window->UpperLeftX + kPanelX;
  const int y = window->UpperLeftY + kPanelY;
  gui::DrawFillBox(x, y, kPanelWide, kPanelHigh, kPanelBack);
  // This row is an absolute screen row, while x still follows the window; moving the requester
  // down would leave the rights line where it is.
  gui::DrawFillBox(x, kRightsScreenY, kRightsWide, kRightsHigh, kPanelBack);
  const CapsType* caps = drivers::MIDI_GetDevCaps();
  // The boxes are already wiped at this point, so with no driver loaded the panel stays blank
  // instead of showing the previous one.
  if (!caps) return;
  const int line = gui::FontHeigh(kPanelFont);
  gui::WriteString(x, y, kPanelWide, kPanelPen, Text(caps->Name), kPanelFont);
  gui::HoriDrawLine(x, y + line - 1, gui::Number_Of_Pixels, kPanelPen, gui::F_REPLACE);
  // Only whole lines: the rights line's box takes the rows below the panel.
  int ly = y + line + 2;
  for (const std::string& text : WrapWords(Text(caps->Description), kPanelWide, kPanelFont)) {
    // With a font 8 rows high the text starts 10 rows down and six lines end at row 58; a seventh
    // would reach 66, past the 65 of the panel, and is left out.
    if (ly + line > y + kPanelHigh) break;
    gui::WriteString(x, ly, kPanelWide, kPanelPen, text, kPanelFont);
    ly += line;
  }
  gui::WriteString(x, kRightsScreenY, kRightsWide, kPanelPen, Text(caps->Rights), kPanelFont);
}

// Loads the marked driver so that its description can be shown, but does not open its MIDI port.
// CfgData.Driver is left alone, which is what lets Cancel load the old one again.
void DriverSelect() {
  shell::Select_List* chosen = SelectedDriver();
  if (!chosen) return;
  gui::MakeBusy();
  drivers::CloseDriver();
  drivers::OpenDriver(chosen->DosName);
  DrawDriverPanel();
  gui::MakeNotBusy();
}

void DriverListUp() { SelListUp(&DriverListGad); }
void DriverListDown() { SelListDown(&DriverListGad); }
void MoveDriverList() { MoveSelList(&DriverListGad); }

// The palette shows at once; CfgData.Palette changes only on Save.
void SelectPalette() { gui::SetPalette(static_cast<gui::PaletteType>(CR_PalInfo.Selected & shell::MaxPalette)); }

void SelectLanguage() {
  // Set before the early return, so it also holds when the language stays the same. Further down a
  // failed read replaces it, and HandleConfigError runs after either.
  shell::ConfigError = shell::Configure;
  shell::Select_List* chosen = EntryAt(CR_LanInfo.List, CR_LanInfo.Selected);
  // Choosing the language already loaded changes nothing, so the requester stays open.
  if (!chosen || chosen->DosName == shell::LanguageFile) return;
  gui::MakeBusy();
  shell::DisposeLanguage();
  if (shell::ReadLanguage(chosen->DosName) != shell::Ok) {
    shell::ReadLanguage("english.txl");
    shell::ConfigError = shell::Language_Not_Found;
  }
  // The window goes because its texts belong to the old language. EndSession is not called, so
  // SessionOpen stays true and ConfigReq will not mark the configured driver over the chosen one.
  gui::CloseRequester();
  ConfigRequester = nullptr;
  RedrawDeskTop();
  HandleConfigError();
  gui::MakeNotBusy();
}

void SaveConfig() {
  gui::MakeBusy();
  // The loaded file by its own name: it need not be in the language list.
  if (!shell::LanguageFile.empty()) shell::CfgData.Language = shell::LanguageFile;
  // With no entry marked, the driver configured before is kept.
  if (shell::Select_List* chosen = SelectedDriver()) shell::CfgData.Driver = chosen->DosName;
  // DriverSelect has already loaded the chosen driver; this opens the port that ConfigReq closed,
  // which the settings sent below need.
  drivers::MIDI_Open(&playback::Decode_MIDI_In, 0);
  shell::CfgData.Palette = static_cast<std::uint8_t>(CR_PalInfo.Selected & shell::MaxPalette);
  gui::CloseRequester();
  ConfigRequester = nullptr;
  SendSoundModuleState();
  // Written once language, driver and palette are all in CfgData.
  shell::WriteConfig();
  const bool info = OpenedAtStartUp;
  EndSession();
  shell::With_Info = false;
  // Runs after the requester is closed and the session ended, from the copy of the flag taken
  // before EndSession cleared it.
  if (info) InfoReq();
  gui::MakeNotBusy();
}

void CloseConfig() {
  gui::MakeBusy();
  gui::CloseRequester();
  ConfigRequester = nullptr;
  gui::SetPalette(shell::CfgData.Palette);
  // The texts are reloaded and the desktop redrawn only if the language was changed in this
  // session.
  if (shell::LanguageFile != shell::CfgData.Language) {
    LoadLanguageOrEnglish(shell::CfgData.Language);
    RedrawDeskTop();
  }
  // The configured driver is loaded again even if the choice never moved, so the port opens on it
  // in either case.
  drivers::CloseDriver();
  drivers::OpenDriver(shell::CfgData.Driver);
  drivers::MIDI_Open(&playback::Decode_MIDI_In, 0);
  SendSoundModuleState();
  const bool info = OpenedAtStartUp;
  EndSession();
  // Has to follow EndSession: while a session is open InitConfigRadio leaves the palette choice
  // alone, and the cancelled one would still be selected next time.
  InitConfigRadio();
  shell::With_Info = false;
  if (info) InfoReq();
  gui::MakeNotBusy();
}

bool ConfigOpenedAtStartUp() { return OpenedAtStartUp; }
bool ConfigSessionOpen() { return SessionOpen; }

// Forgets the state without closing a window or touching the driver. The list pointers are dropped
// too, so none is left to a list that may have been rebuilt; ConfigReq binds them afresh.
void ResetConfigReqState() {
  ConfigRequester = nullptr;
  EndSession();
  DriverListInfo.List = nullptr;
  DriverListInfo.PrevSelAdr = nullptr;
  DriverListInfo.PrevSelLine = kNoSelLine;
  DriverListInfo.Pos = 0;
  CR_LanInfo.List = nullptr;
  CR_PalInfo.List = nullptr;
  CR_LanInfo.Selected = 0;
  CR_PalInfo.Selected = 0;
}

}  // namespace app
