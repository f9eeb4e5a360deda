// Commands of the main desktop that the shell and the keyboard reach.
#pragma once

namespace app {

// The exit command: ends the main loop (the Yes of the exit requester and
// Alt-X).
void EndPrg();

// A key or a press ends shuffle play: its lists go and the status picture
// shows playing or stopped again. Nothing while no shuffle runs.
void EndShufflePlay();

}  // namespace app

#include <array>

#include "drivers/abi/qtdr_gui.h"

namespace app {

// The desktop background gadget, first of the desktop's gadget chain.
extern GadgetType BackGad;

// The desktop's transport buttons, indexed by playback::TransportButton
// (play, stop, pause, fast forward, rewind); the transport shows them
// pressed or released through ModifyGadget. An empty slot shows nothing.
extern std::array<GadgetType*, 5> TransportGadgets;

// The application start-up that the desktop owns, run by OpenDeskTop: the
// empty song, the sound module's start state (reset, the tempo before any
// tempo event, mixer, controllers, instruments) and the palette list of the
// configuration requester.
void DesktopStartUp();

// Redraws the whole desktop in the loaded language (after a language
// switch) and rebuilds the palette list from its texts.
void RedrawDeskTop();

}  // namespace app
