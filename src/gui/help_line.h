// The help line at the bottom of the desktop: the help text of the gadget
// under the pointer, or the name of the note under it on the on-screen
// keyboard, kept up to date by a recurring job.
#pragma once

#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {

constexpr std::uint16_t kNoHelpText = 9999;
constexpr std::uint8_t kNoHelpNote = 0xFF;
// The on-screen keyboard's help number: the line shows note names instead.
constexpr std::uint16_t kKeyboardHelp = 1000;
// Texts 304..315 are the note names C, C#, ..., B.
constexpr std::uint16_t kNoteNameText = 304;
constexpr std::int32_t kHelpJobSlice = 8;

constexpr int kHelpBoxX = 8;
constexpr int kHelpBoxY = 333;
constexpr int kHelpBoxWide = 282;
constexpr int kHelpBoxHigh = 12;

extern bool HelpText_Active;
extern GadgetType* CurrentGadget;
extern std::uint16_t LastHelpText;
extern std::uint8_t LastHelpNote;

// The semitone (0..11) of the key under pointer (px, py) on a keyboard
// gadget whose octaves start at gx, gy; the gadget is 112 pixels per octave.
int KeyboardSemitone(const GadgetType& keyboard, int px, int py);

// The recurring job (every 8 ticks); re-queues itself in every case.
void WriteGadgetHelp(MsgPtrType msg);
// Clears the line and forgets the gadget under the pointer.
void ClearGadgetHelp();

void ResetHelpLineState();

}  // namespace gui
