// The live displays of the desktop: VU meters (vu_meters.h), the keyboard's
// dots (keyboard_dots.h), the chord name (chord_analyser.h) and the mixer
// readouts (readouts.h). The sequencer only queues their requests; they draw
// from the main loop.
//
// Whether a display may draw is decided when it runs, not only when it was
// queued: a requester may have opened in between.
#pragma once

// Callers of the displays' routines need only this header.
#include "playback/chord_analyser.h"
#include "playback/keyboard_dots.h"
#include "playback/readouts.h"
#include "playback/vu_meters.h"

namespace gui {
struct RequesterType;
}

namespace playback {

// The chord window's requester while it is open.
extern gui::RequesterType* AccordRequester;
// The chord window opened (its requester) or closed (null): AccordAnalyze
// follows, and the chord counts start from nothing.
void SetChordWindow(gui::RequesterType* requester);

// The VU meters and the keyboard dots lie outside the chord window, so they
// run while it is the only requester; any other requester stops them.
bool LiveDisplaysShown();
// No requester at all: the chord window lies over the knobs, faders and
// instrument names.
bool ReadoutsShown();
// The chord window is the only requester.
bool ChordWindowOnly();
// The chord window is open and nothing lies over it.
bool ChordWindowOnTop();

// Puts the VU, keyboard and readout requests into the sequencer's display
// hooks, keeping its other entries.
void InstallLiveDisplayHooks();

// Every live display's state back at its start values (tests).
void ResetLiveDisplaysState();

}  // namespace playback
