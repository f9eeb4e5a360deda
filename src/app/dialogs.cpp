/*
 * Opens the program's message, information, error and system requesters. Button actions are put
 * into UserData before opening, and text is written only afterwards, since it lies on the opened
 * window; a null result ends the call with nothing written. Messages run through OpenInfoReq,
 * which places and links the caller's gadgets anew. info_req, last_message and info_opening
 * remember what was opened, and the configuration and install screens are reached through hooks
 * that may be null.
 */
#include "app/dialogs.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "app/main_desktop.h"
#include "app/message_layout.h"
#include "app/requester_parts.h"
#include "drivers/host/vq_drv.h"
#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/fonts.h"
#include "gui/gfx.h"
#include "gui/help_line.h"
#include "gui/requester.h"
#include "gui/window.h"
#include "shell/language.h"
#include "shell/platform.h"
#include "shell/program_flags.h"
#include "shell/vq_cfg.h"
#include "song/song.h"

namespace app {
namespace {

DialogHooks hooks;
gui::RequesterType* last_message = nullptr;

// A sunken box with the message symbol: the decoration of the message and
// disk error requesters and of the fatal-error window.
struct SymbolBox {
  Decoration decoration;
  Decoration::Box box;
  // decoration is declared before box because box is built from it. Sunken's result points to the
  // layers, and through it Chain later changes their height.
  SymbolBox(int w, int h, int sx, int sy) : box(decoration.Sunken(12, 8, w, h)) {
    decoration.Masked(MessageSymbol(sx, sy));
  }
  // Fill and frame take the same height, or the frame would not fit its ground. MessageBox and
  // DiskErrorBox hold one static object each, so a new height overwrites the one used before.
  GFXLayerType* Chain(int high) {
    box.fill->h = static_cast<std::int16_t>(high);
    box.frame->h = static_cast<std::int16_t>(high);
    return decoration.Chain();
  }
};

SymbolBox& MessageBox() {
  static SymbolBox box(kMessageBoxWide, kMessageMinBox, 175, 21);
  return box;
}
SymbolBox& DiskErrorBox() {
  static SymbolBox box(210, 75, 145, 23);
  return box;
}

ButtonLabel retry_label(155), cancel_label(154), ok_label(153), info_ok_label(153);

// The error table of the fatal-error path and the disk error requester.
constexpr std::array<std::pair<int, std::uint16_t>, 18> kErrorTexts{{{2, 281},
                                                                      {3, 282},
                                                                      {4, 283},
                                                                      {5, 284},
                                                                      {6, 285},
                                                                      {8, 286},
                                                                      {12, 287},
                                                                      {15, 288},
                                                                      {100, 289},
                                                                      {101, 290},
                                                                      {150, 291},
                                                                      {152, 292},
                                                                      {156, 293},
                                                                      {158, 289},
                                                                      {160, 294},
                                                                      {161, 295},
                                                                      {162, 296},
                                                                      {203, 297}}};
constexpr std::uint16_t kUnknownErrorText = 301;

std::string_view Text(std::uint16_t number) { return gui::TextLookup(number); }

// --- the information requester ---
GFXLayerType* InfoLayers() {
  static Decoration d;
  // The layers are added on the first call only; without this test each opening would add them
  // again.
  if (d.Empty()) {
    d.Sunken(6, 5, 328, 250);
    d.Picture(GFX_Type{gui::GFX_QuorInfo, 12, 12, 320, 240, 0, 0, 40});
  }
  return d.Chain();
}
TextType WT_Info = WindowTitle(135);
GadgetType VQ_OK = RequesterButton(132, 261, info_ok_label);
gui::RequesterType* info_req = nullptr;
// Counts the information requester's openings, so that a timed close
// queued for one opening leaves a later one alone.
std::int16_t info_opening = 0;

void OpenInfo(bool at_start_up) {
  shell::DoWriteCfg = true;
  gui::HelpText_Active = false;
  VQ_OK.UserData = &CloseInfoReq;
  gui::RequesterType* r = gui::OpenRequester(137, 6, 364, 340, &VQ_OK, &WT_Info, gui::PatternColour(1), InfoLayers(), 1,
                                             &VQ_OK, nullptr);
  if (!r) return;
  info_req = r;
  ++info_opening;
  if (at_start_up) gui::PutGFXMsg(kInfoReqSlices, &CloseInfoReqTimed)->X = info_opening;
}

GadgetType Chained(GadgetType g, GadgetType* next, std::uint16_t flags = 0) {
  g.NextGadget = next;
  g.Flags |= flags;
  return g;
}

}  // namespace

GadgetType DE_OKGad = Chained(RequesterButton(80, 91, ok_label), nullptr, GAD_INVISIBLE);
GadgetType DE_CancelGad = Chained(RequesterButton(28, 91, cancel_label), &DE_OKGad);
GadgetType DE_RetryGad = Chained(RequesterButton(130, 91, retry_label), &DE_CancelGad);

void SetDialogHooks(const DialogHooks& h) { hooks = h; }

void OpenInfoReq(PageType* Heading, PageType* Body, GadgetType* First, GadgetType* Second, TextType* Title) {
  // Cleared first, so that a failed opening leaves null and not the message before it.
  last_message = nullptr;
  const bool heading = Heading != nullptr;
  std::vector<std::string> lines = WrapParagraph(ParagraphText(Body), kBodyFont);
  // Language texts have no length limit; the requester stays on the screen.
  const auto most = static_cast<std::size_t>(MaxMessageLines(heading));
  if (lines.size() > most) lines.resize(most);
  const MessageLayout l =
      LayOutMessage(heading, static_cast<int>(lines.size()), First ? First->Wide : 0, Second ? Second->Wide : 0);
  // A single button is the OK reply, with no cancel reply. When Second is given the roles move:
  // Second becomes OK and First cancel.
  GadgetType* ok = First;
  GadgetType* cancel = nullptr;
  if (First) {
    First->X = static_cast<std::int16_t>(l.FirstX);
    First->Y = static_cast<std::int16_t>(l.ButtonY);
    // Links are rewritten at each opening because gadgets serve several messages; NotFoundGadExit,
    // for one, appears in three. A null Second also removes a link left from earlier.
    First->NextGadget = Second;
  }
  if (Second) {
    Second->X = static_cast<std::int16_t>(l.SecondX);
    Second->Y = static_cast<std::int16_t>(l.ButtonY);
    Second->NextGadget = nullptr;
    ok = Second;
    cancel = First;
  }
  gui::RequesterType* r = gui::OpenRequester(kMessageX, l.Y, kMessageWide, l.High, First, Title, gui::PatternColour(1),
                                             MessageBox().Chain(l.BoxHigh), kBodyFont, ok, cancel);
  if (!r) return;
  last_message = r;
  // Text is written in screen coordinates, so the window's top is added. Line i lies i font
  // heights below TextTop: with a font 10 high, the third line is 20 lower.
  const int top = r->Window->UpperLeftY;
  const int f = gui::FontHeigh(kBodyFont);
  for (std::size_t i = 0; i < lines.size(); ++i)
    gui::WriteString(kMessageTextX, top + l.TextTop + static_cast<int>(i) * f, kMessageLineWidth, 0, lines[i],
                     kBodyFont);
  if (Heading)
    gui::WriteString(kMessageHeadingX, top + kMessageHeadingY, kMessageBoxWide, 0, ParagraphText(Heading),
                     kHeadingFont);
}

// CloseMessage does not clear the pointer, so it names the last message opened, not one that is
// still open.
gui::RequesterType* LastMessage() { return last_message; }

void CloseMessage() { gui::CloseRequester(); }

namespace {
void ExitYes() {
  gui::CloseRequester();
  EndPrg();
}
}  // namespace

void OpenExitReq() {
  Gad_No.UserData = &CloseMessage;
  Gad_Yes.UserData = &ExitYes;
  // No is passed first and so is the cancel reply; Yes, passed second, is the OK reply.
  OpenInfoReq(&ExitPage1, &ExitPage2, &Gad_No, &Gad_Yes, &WT_Quit);
}

void InfoReq() { OpenInfo(false); }
void StartUpInfoReq() { OpenInfo(true); }

void CloseInfoReq() {
  if (!info_req) return;
  // When CloseIfFront reports false, info_req stays set and the help texts stay off, so a later
  // call can try again.
  if (!CloseIfFront(info_req)) return;
  info_req = nullptr;
  gui::HelpText_Active = true;
}

// If the start-up opening was number 1 and the user has closed it and opened another as number 2,
// the message still carries 1 and is ignored. A requester closed and not opened again is caught by
// the null info_req.
void CloseInfoReqTimed(gui::MsgPtrType msg) {
  if (!info_req || !msg || msg->X != info_opening) return;
  CloseInfoReq();
}

bool InfoReqShown() { return info_req != nullptr; }

// The selectors are prepared first, and the message is closed before config_req opens its
// requester: CloseRequester names no target, so a later call could take the new one.
void OpenTheConfigReq() {
  if (hooks.init_config_radio) hooks.init_config_radio();
  gui::CloseRequester();
  if (hooks.config_req) hooks.config_req();
}

void HandleConfigError() {
  // The cases share these buttons, so their actions are set before one is shown. In the two-button
  // messages Exit is the cancel reply and the configure button the OK reply; SyntaxErrorGad stands
  // alone, and its OK leads to the configuration.
  NotFoundGadExit.UserData = &EndPrg;
  NotFoundGadCfg.UserData = &OpenTheConfigReq;
  SyntaxErrorGad.UserData = &OpenTheConfigReq;
  switch (shell::ConfigError) {
    case shell::Config_Not_Found:
      OpenInfoReq(&NotFoundPage1, &NotFoundPage2, &NotFoundGadExit, &NotFoundGadCfg, &WT_ConfigError);
      break;
    case shell::Language_Not_Found:
      OpenInfoReq(&LanPage1, &LanPage2, &NotFoundGadExit, &NotFoundGadCfg, &WT_ConfigError);
      break;
    // No message is shown in this case, so unlike OpenTheConfigReq nothing is closed first.
    case shell::Configure:
      if (hooks.config_req) {
        if (hooks.init_config_radio) hooks.init_config_radio();
        hooks.config_req();
      }
      break;
    case shell::SMF_Install:
      if (hooks.install_req) hooks.install_req();
      break;
    case shell::Syntax_Error:
      OpenInfoReq(&SyntaxPage1, &SyntaxPage2, &SyntaxErrorGad, nullptr, &WT_ConfigError);
      break;
    case shell::Read_Error:
      OpenInfoReq(&ReadPage1, &ReadPage2, &SyntaxErrorGad, nullptr, &WT_ConfigError);
      break;
    case shell::Driver_Not_Found:
      OpenInfoReq(&NoDriverPage1, &NoDriverPage2, &SyntaxErrorGad, nullptr, &WT_ConfigError);
      break;
    // The driver supplies its own pages. Without a driver function, or with no error from it, no
    // message opens.
    case shell::Driver_Err: {
      const ErrorType* error = drivers::MIDI_GetError ? drivers::MIDI_GetError() : nullptr;
      if (error) OpenInfoReq(error->Page1, error->Page2, &NotFoundGadExit, &NotFoundGadCfg, &WT_Information);
      break;
    }
    case shell::Ok:
    case shell::Out_Off_Memory:
      break;
  }
}

// No entry in the table has text 0, so 0 can stand for a number that was not found.
std::uint16_t ErrorTextNumber(int error) {
  for (const auto& [number, text] : kErrorTexts)
    if (number == error) return text;
  return 0;
}

// Number 2 gives text 281; 7, which is not in the table, gives "Error #7".
std::string DiskErrorText(int error) {
  const std::uint16_t text = ErrorTextNumber(error);
  if (text != 0) return std::string(Text(text));
  return "Error #" + std::to_string(error);
}

void DiskError(GadgetProcType cancel, GadgetProcType retry, int error) {
  DE_RetryGad.UserData = retry;
  DE_CancelGad.UserData = cancel;
  gui::RequesterType* r = gui::OpenRequester(189, 90, 260, 172, &DE_RetryGad, &WT_DiskError, gui::PatternColour(1),
                                             DiskErrorBox().Chain(75), 1, &DE_RetryGad, &DE_CancelGad);
  if (!r) return;
  const std::string text = DiskErrorText(error);
  // 284 is the text's centre on the screen. A width of 120 starts it at 224; a width over 300
  // counts as 300 and starts at 134, matching the 300 given to WriteString.
  const int x = 284 - std::min<int>(gui::StringLen(text, 2), 300) / 2;
  gui::WriteString(x, 140, 300, 0, text, 2);
}

// Opens a window without gadgets, and nothing here closes it. A number without its own text, such
// as 7, shows text 301, and the line below gives the number as "#7" in either case.
void FatalError(int ErrorNumber) {
  gui::WindowType* w = gui::OpenWindow(189, 90, 260, 145, gui::WIN_REQWIN | gui::WIN_NOSAVE, nullptr, &WT_FatalError,
                                       gui::PatternColour(1), DiskErrorBox().Chain(75), 1);
  if (!w) return;
  const std::uint16_t number = ErrorTextNumber(ErrorNumber);
  const std::string_view text = Text(number != 0 ? number : kUnknownErrorText);
  gui::WriteString(284 - gui::StringLen(text, 2) / 2, 140, 1000, 0, text, 2);
  const std::string code = "#" + std::to_string(ErrorNumber);
  gui::WriteString(284 - gui::StringLen(code, 1) / 2, 160, 1000, 0, code, 1);
}

void OpenMemError() {
  Gad_MemOK.UserData = &CloseMemError;
  OpenInfoReq(&MemErrorPage1, &MemErrorPage2, &Gad_MemOK, nullptr, &WT_MemError);
}

void CloseMemError() { gui::CloseRequester(); }

void ShowFormatError(std::uint8_t /*error*/) {
  Gad_OK.UserData = &CloseMessage;
  OpenInfoReq(&FormatError_Page1, &FormatError_Page2, &Gad_OK, nullptr, &WT_Information);
}

namespace {

TextType WT_System = WindowTitle(324);
// One pixel in size and invisible, this gadget serves as the requester's OK reply, which closes it
// without a drawn button.
GadgetType sys_close{nullptr, 0, 0, 1, 1, GADGET_BOOL, GAD_TEXT | GAD_INVISIBLE, {}, {}, nullptr, 0, nullptr, kNoHelp,
                     &CloseMessage};

const char* CardName() {
  switch (gui::ResMode) {
    case gui::ResModeType::VGAMono:
      return "VGA Mono";
    case gui::ResModeType::EGAColor:
    case gui::ResModeType::EGAMono:
      return "EGA Color";
    default:
      return "VGA Color";
  }
}

}  // namespace

void OpenSysReq() {
  // The values as they stand before the requester takes its own memory.
  pc::Heap& heap = shell::Pc().heap();
  const std::size_t free_memory = heap.TotalFree();
  const std::size_t largest = heap.LargestFree();
  // SaveBackOfs is an offset within one plane, so what is left is counted once for each of the
  // four planes.
  const std::uint32_t save_back = (gui::kPlaneBytes - gui::SaveBackOfs) * 4;
  const CapsType* caps = drivers::MIDI_GetDevCaps ? drivers::MIDI_GetDevCaps() : nullptr;
  gui::RequesterType* r = gui::OpenRequester(200, 85, 240, 167, &sys_close, &WT_System, gui::PatternColour(15), nullptr,
                                             0, &sys_close, nullptr);
  if (!r) return;
  int y = 125;
  // y is captured by reference, so each row moves the next one down by 13: four rows at 125 to
  // 164, the line at 183, then three rows at 190 to 216.
  auto row = [&y](std::string_view label, std::string_view value) {
    gui::WriteString(220, y, 100, 0, label, 1);
    gui::WriteString(330, y, 100, 0, value, 1);
    y += 13;
  };
  row("Version :", shell::VersionString);
  row("Mode :", "Real");
  row("Driver :", caps && caps->Name ? caps->Name : "");
  row("GFX Card :", CardName());
  gui::HoriDrawLine(218, y + 6, 202, 0, gui::F_REPLACE);
  y += 13;
  row("Free Memory : ", std::to_string(free_memory));
  row("Largest : ", std::to_string(largest));
  row("Free SaveBack : ", std::to_string(save_back));
}

// Only the marks are cleared: a requester that is open stays open, and the hooks must be set again
// before the configuration or install screens can open.
void ResetDialogState() {
  last_message = nullptr;
  info_req = nullptr;
  info_opening = 0;
  hooks = DialogHooks{};
}

}  // namespace app
