/*
 * Decides which displays may draw from two facts, the Freeze flag and the chain of open requesters
 * that starts at gui::DeskTop.FirstRequester, and connects the display routines to the sequencer's
 * hooks.
 */
#include "playback/live_displays.h"

#include "gui/desktop.h"
#include "gui/requester.h"
#include "playback/chord_analyser.h"
#include "playback/keyboard_dots.h"
#include "playback/readouts.h"
#include "playback/vq_play.h"
#include "playback/vu_meters.h"

namespace playback {

gui::RequesterType* AccordRequester = nullptr;

void SetChordWindow(gui::RequesterType* requester) {
  AccordRequester = requester;
  AccordAnalyze = requester != nullptr;
  ResetChord();
}

// The null test matters: with no requester open, FirstRequester is null too and would equal an
// unset AccordRequester.
bool ChordWindowOnTop() {
  return AccordAnalyze && AccordRequester && gui::DeskTop.FirstRequester == AccordRequester;
}

// ChordWindowOnTop has to come first, as it guarantees a non-null AccordRequester before Prev is
// read.
bool ChordWindowOnly() { return ChordWindowOnTop() && !AccordRequester->Prev; }

bool LiveDisplaysShown() { return !Freeze && (!gui::DeskTop.FirstRequester || ChordWindowOnly()); }

bool ReadoutsShown() { return !Freeze && !gui::DeskTop.FirstRequester; }

void InstallLiveDisplayHooks() {
  SequencerDisplayHooks hooks = DisplayHooks;
  hooks.put_vu = &PutVU;
  hooks.key_down = &KeyDown;
  hooks.key_up = &KeyUp;
  hooks.external_key = &ExtKey;
  hooks.readout = &PutReadout;
  SetSequencerDisplayHooks(hooks);
}

void ResetLiveDisplaysState() {
  AccordRequester = nullptr;
  ResetVuState();
  ResetKeyboardDotsState();
  ResetChordState();
  ResetReadoutsState();
}

}  // namespace playback
