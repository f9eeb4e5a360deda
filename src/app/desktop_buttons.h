// The desktop's buttons and keys: Load, Export and the requester buttons
// (Configure is the configuration requester's own ConfigureItNow), the two
// MIDI channel choosers, the chord window, and the shortcut table. The
// requesters behind the buttons belong to their own screens, which install
// themselves in main_desktop's requester hooks.
#pragma once

#include <array>
#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/keyboard.h"
#include "gui/msg_queue.h"
#include "shell/select_list.h"

namespace gui {
struct RequesterType;
}

namespace app {

// The input chooser's first entry: channel 3 (entry 0 is "1-16").
constexpr std::uint16_t kMidiInStartEntry = 4;

void LoadSong();
void ExportSong();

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

// The chord window (Alt-F9, through the key routing's hook); ignored while
// it is already open.
void OpenAccordAnalyzer();
void CloseAccordAnalyzer();
extern gui::RequesterType* AccordReq;

// The desktop's shortcut table, which the key routing applies while no
// field has the focus and no requester is open. Space and P are there
// twice: by state, and in both cases.
constexpr std::size_t kShortCuts = 16;
extern const std::array<gui::ShortCutType, kShortCuts> DeskTopShortCuts;

void ResetButtonState();

}  // namespace app
