// The on-screen keyboard as an instrument: a press plays the key under the
// pointer on the MIDI input channel (notes 24..83), a drag plays legato
// from key to key, and leaving the keyboard or releasing ends the note.
// Silent while the input chooser keeps the input's own channels.
#pragma once

#include <cstdint>

#include "gui/msg_queue.h"

namespace app {

constexpr int kNoKey = -1;

// The note a screen position hits, or kNoKey outside the five octaves.
int KeyboardNoteAt(int x, int y);
// Whether a drag at (x, y) has left the keyboard.
bool OffKeyboard(int x, int y);

void KeyboardPressed(gui::MsgPtrType msg);
void KeyboardHold(gui::MsgPtrType msg);
void KeyboardSlip(gui::MsgPtrType msg);

// The note sounding from the keyboard area, kNoKey when none.
int KeyboardNote();

void ResetKeyboardAreaState();

}  // namespace app
