// The desktop's buttons and keys: Load, Export, Configure and the requester
// buttons, the two MIDI channel choosers, the chord window, and the
// shortcut table. The requesters behind the buttons belong to their own
// screens, which install themselves in main_desktop's requester hooks.
#pragma once

#include <array>
#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"
#include "shell/select_list.h"

namespace gui {
struct RequesterType;
}

namespace app {

// The desktop's shortcut keys act while this is true; the file and shuffle
// requesters clear it while they are open.
extern bool DeskTopFreezed;
// The input chooser's first entry: channel 3 (entry 0 is "1-16").
constexpr std::uint16_t kMidiInStartEntry = 4;

void LoadSong();
void ExportSong();
void ConfigureItNow();

// The requesters of other screens, called through main_desktop's hooks;
// nothing happens while a screen has not installed its entry.
namespace hooked {
void OpenExitReq();
void OpenSysReq();
void LoadConfigReq();
void SaveConfigReq();
void OpenShuffleRequester();
void OpenImportRequester();
}  // namespace hooked

void AjustMidiIn();
void AjustMidiOut();
// The out chooser back on "1-16" (after the filters' reset).
void ShowMidiOutFilter();
// A chooser entry's name, as the toolkit's simple line draws it.
void PrintChooserLine(int x, int y, GadgetType* gadget, shell::Select_List* entry);

// The chord window (Alt-F9); ignored while it is already open.
void OpenAccordAnalyzer();
void CloseAccordAnalyzer();
extern gui::RequesterType* AccordReq;

// One shortcut: the key code, the action queued with its gadget, and, where
// a key acts only in some states, the condition.
struct ShortCutKey {
  std::uint16_t Key = 0;
  gui::SysType Action = nullptr;
  GadgetType* Gadget = nullptr;
  bool (*When)() = nullptr;
};
// Space and P are there twice: by state, and in both cases.
constexpr std::size_t kShortCuts = 16;
extern const std::array<ShortCutKey, kShortCuts> DeskTopShortCuts;
// The Alt keys that act at any time (Alt-X, Alt-F9, Alt-F10).
constexpr std::uint16_t KEY_ALT_X = 0x2D00;
constexpr std::uint16_t KEY_ALT_F9 = 0x7000;
constexpr std::uint16_t KEY_ALT_F10 = 0x7100;

// The desktop's part of a key that reached the shortcut table (no field
// focused, no requester open): with DeskTopFreezed, queues the action of
// the first entry whose key and condition match, with its gadget and
// DAT_UNDEF. True when an action was queued.
bool QueueShortCut(std::uint16_t code);
// Alt-X, Alt-F9 and Alt-F10 at once; true when the code is one of them.
bool RunAltKey(std::uint16_t code);

void ResetButtonState();

}  // namespace app
