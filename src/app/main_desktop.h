// The main desktop: its gadget records in chain order (from BackGad), the
// commands of its buttons, and RedrawDeskTop. The gadgets are static and
// keep their state (knob positions, faces, Pot) for the whole run; their
// callbacks live with the part of the desktop they serve (desktop_mixer,
// desktop_sliders, desktop_buttons, instrument_req, keyboard_area).
#pragma once

#include <array>
#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/gadget.h"
#include "gui/popup_chooser.h"
#include "shell/select_list.h"

namespace gui {
struct RequesterType;
}

namespace app {

constexpr int kChannels = 16;

// The exit command: ends the main loop (the Yes of the exit requester and
// Alt-X).
void EndPrg();

// A key or a press ends shuffle play: its lists go and the status picture
// shows playing or stopped again. Nothing while no shuffle runs.
void EndShufflePlay();

// The first gadget of the desktop's chain; the chain runs through every
// gadget below in the order of their declaration.
extern GadgetType BackGad;
extern GadgetType RewGad, StopGad, PlayGad, FFGad, PauseGad;
extern GadgetType TimePropGad, TempoPropGad, KeyPropGad;
extern GadgetType QuitGad, HelpGad, LoadGad, ShufGad, LoadCfgGad, SaveCfgGad;
extern GadgetType ExportGad, ImportGad, CfgItGad;
extern GadgetType KeyBoardCheck;
extern GadgetType MidiInGad, MidiOutGad;
extern std::array<GadgetType, kChannels> VolGadgetCh;
extern GadgetType VolGadgetChma;
extern std::array<GadgetType, kChannels> SelGadCh;
extern std::array<GadgetType, kChannels> PanGad, ChoGad, RevGad;
extern std::array<GadgetType, kChannels> InsGad, InsCheck;

extern gui::PropInfoType TimePropInfo, TempoPropInfo, KeyPropInfo;
extern std::array<gui::VolInfoType, kChannels> VolInfoCh;
extern gui::VolInfoType VolInfoMa;
extern std::array<gui::ScrewInfoType, kChannels> PanInfo, ChoInfo, RevInfo;
extern gui::MultiInfoType MidiInInfo, MidiOutInfo;

// The desktop's transport buttons, indexed by playback::TransportButton
// (play, stop, pause, fast forward, rewind); the transport shows them
// pressed or released through ModifyGadget.
extern std::array<GadgetType*, 5> TransportGadgets;

// The requesters the desktop's buttons and keys open belong to the screens
// of later issues; each installs its entry here. A null entry does nothing,
// so the buttons are wired before their requesters exist.
constexpr std::uint8_t kFileReqLoad = 0;
constexpr std::uint8_t kFileReqExport = 1;
struct DeskTopRequesterHooks {
  void (*OpenExitReq)() = nullptr;
  void (*OpenSysReq)() = nullptr;
  void (*LoadConfigReq)() = nullptr;
  void (*SaveConfigReq)() = nullptr;
  void (*OpenShuffleRequester)() = nullptr;
  void (*OpenImportRequester)() = nullptr;
  void (*SetFileReqType)(std::uint8_t type) = nullptr;
  void (*OpenFileRequester)(void (*action)()) = nullptr;
  void (*Read_Dir)() = nullptr;
};
void SetDeskTopRequesterHooks(const DeskTopRequesterHooks& hooks);
const DeskTopRequesterHooks& DeskTopRequesters();

// The live displays' routines that the desktop's callbacks and
// RedrawDeskTop call; the wiring installs them. Null entries are skipped.
struct DeskTopDisplayHooks {
  void (*Show_Chn_Instr)(int channel) = nullptr;
  void (*ShowTranspose)() = nullptr;
  void (*PrintSongName)() = nullptr;
  void (*ClearVUMeter)() = nullptr;
  // Raises a channel's meter to a level 0..127.
  void (*ChangeVU)(int channel, int level) = nullptr;
  void (*ClearKlavCh)(int channel) = nullptr;
  // Lights (or puts out) the MIDI-input dot of a keyboard note 24..83.
  void (*ExternalKey)(int note, bool down) = nullptr;
  void (*ResetChord)() = nullptr;  // note count and note-class counters to 0
  // The chord window opened (its requester) or closed (null).
  void (*SetChordWindow)(gui::RequesterType* requester) = nullptr;
};
void SetDeskTopDisplayHooks(const DeskTopDisplayHooks& hooks);
const DeskTopDisplayHooks& DeskTopDisplays();

// Tempo, transpose, the instrument names, the time slider and the song
// name at their current values (after a repaint).
void ShowDeskTopReadouts();
// After a song or a stored configuration came in: the knobs, faders and
// channel buttons at the channel state, the readouts, and the song's
// transposition as the one a double click restores.
void RefreshAfterLoad();
// The status picture of the top bar: playing or stopped.
void ShowStatusPicture(bool playing);

// While a requester is open the desktop's own drawing waits: the
// requester's save-under would put the old pixels back as it closes. When
// the last one closes, every gadget, readout and the status picture are
// drawn again.
bool DeskTopCovered();
void CatchUpDeskTop();

// The application start-up that the desktop owns, run by OpenDeskTop: the
// name tables, the empty song, the sound module's start state (reset, the
// tempo before any tempo event, mixer, controllers, instruments), the
// palette list, and the readouts at their start values.
void DesktopStartUp();

// Redraws the whole desktop in the loaded language (after a language
// switch) and rebuilds the palette list from its texts.
void RedrawDeskTop();

// The entries of the two channel choosers: input "1-16", "1" .. "16";
// output "1" .. "16", "1-16".
extern std::array<shell::Select_List, 17> MidiInList, MidiOutList;

// Every gadget's state back at its start values (tests and start-up).
void ResetDeskTopGadgets();

}  // namespace app
