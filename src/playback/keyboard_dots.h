// The keyboard display: a dot over each of the 60 keys of the on-screen
// keyboard (key 0 = its lowest C), lit while the song or MIDI input holds
// the key. The song's dots remember which channels hold a key, the input's
// dots how many input notes do; a rhythm key stays lit at least 8 ticks.
//
// Key k = 12 o + c has its dot at x = 112 o + X[c] + 40; the song's dots lie
// on row 313 (white keys) and 288 (black keys), the input's 10 rows higher.
#pragma once

#include <array>
#include <cstdint>

#include "gui/msg_queue.h"

namespace playback {

constexpr int MaxKlav = 60;
// Ticks a rhythm key stays lit at least.
constexpr std::uint32_t kDrumLitTicks = 8;

// Main-loop state: bit n set while channel n holds the key; input notes
// holding the key.
extern std::array<std::uint16_t, MaxKlav> Klaver;
extern std::array<std::uint8_t, MaxKlav> Ext_Klaver;
// Interrupt state: the time-slice tick of the last rhythm note on the key.
extern std::array<std::uint32_t, MaxKlav> Drumtime;

// Interrupt side (the sequencer's display hooks): requests for a song note
// of `channel`. The rhythm channel's keys start at note 24, the others
// follow Transpose.
void KeyDown(std::uint8_t channel, std::uint8_t note);
void KeyUp(std::uint8_t channel, std::uint8_t note);
// MIDI input (and the keyboard area), its key already reduced to note
// class c and octave.
void ExtKey(std::uint8_t c, std::uint8_t octave, bool down);

// The queued key routines (msg->ID = note class, msg->X = octave,
// msg->Hold = key down, msg->Y = channel), white and black keys.
void KN0(gui::MsgPtrType msg);
void KN1(gui::MsgPtrType msg);
void Ext_KN0(gui::MsgPtrType msg);
void Ext_KN1(gui::MsgPtrType msg);
// The song dot of key (c, octave) drawn unlit.
void KN0_Off(std::uint8_t c, std::uint8_t octave);
void KN1_Off(std::uint8_t c, std::uint8_t octave);

// No key held: every dot unlit and the chord counts cleared. Done while no
// requester or only the chord window is open.
void ClearKlaver();
// Channel n no longer holds any key (nothing for the rhythm channel).
void ClearKlavCh(int n);
// The keyboard area's note 24..83 pressed or let go: its MIDI-input dot.
void KeyboardAreaKey(int note, bool down);

// Screen position of a key's song dot.
int DotX(int key);
int SongDotY(int key);
int InputDotY(int key);
bool IsBlackKey(int c);

void ResetKeyboardDotsState();

}  // namespace playback
