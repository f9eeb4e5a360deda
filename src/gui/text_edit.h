// The keyboard focus of text fields, as far as the window system needs it:
// every window that opens or closes ends text input.
//
// The text field's cursor bar, its blink job and the editing keys join with
// the text field gadget; until then no input can start, so there is never a
// bar to erase.
#pragma once

#include <cstdint>

namespace gui {

extern bool NoInput;
extern std::uint8_t OnOffCursor;

// No input, no bar, and the type-ahead buffer emptied (interrupts disabled).
void InstallKeybord();
// Ends text input: the field loses GAD_SELECT and the focus.
void EndCursor();

void ResetTextEditState();

}  // namespace gui
