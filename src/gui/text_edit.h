// ConKeybd's second half: the single-line editor of text fields
// (GADGET_STRING), its blinking cursor bar and the press that gives a field
// the keyboard focus.
//
// A field shows the longest run of its text, from DispPos + 1, that
// WriteString draws within the field's width; every edit keeps VisibleChars
// and StrPixLen equal to that run and updates the screen piece by piece
// (moving pixels with ScrollLeft/ScrollRight and drawing only what changes),
// the bar taken off before pixels move. Positions count from 1: position i is
// Buffer[i - 1], and StringLen is the position of the terminating zero.
//
// Every edit and EndCursor is safe without a focused field: then it does
// nothing.
#pragma once

#include <cstdint>

#include "gui/gadget.h"
#include "gui/msg_queue.h"

namespace gui {

struct WindowType;

extern bool NoInput;
extern std::uint8_t OnOffCursor;

constexpr std::uint16_t CursorWide = 1;
constexpr std::uint8_t CursorColor = 0;
// Characters that Left, Right and Backspace bring into view when the field
// scrolls.
constexpr int StringMoveNum = 8;
constexpr std::int32_t kCursorBlinkTicks = 40;
constexpr std::uint8_t kFieldBackCol = 15;

// No input, no bar, and the type-ahead buffer emptied (interrupts disabled).
void InstallKeybord();
// Ends text input: the bar goes, the field loses GAD_SELECT and the focus;
// the field is not redrawn.
void EndCursor();
// Takes the bar off the screen without ending input.
void OffCursor();
// Puts the bar at the insertion point (x, y); the first call after the
// focus was taken starts input and the blinking.
void SetCursor(int x, int y);
// The blink job, run from the GUI message queue.
void UpdateCursor(MsgPtrType msg);
// XORs the CursorWide x h bar at (x, y) with (col XOR CursorColor) and
// toggles OnOffCursor.
void PrintCursor(int x, int y, int h, std::uint8_t col);
// Places the cursor k characters after the first visible one, stopping at
// the end of the text; y is ignored.
void GotoCursorXY(unsigned k, int y);

// Gives a field the keyboard focus (a field that has it keeps it): the
// previous field loses GAD_SELECT. The press handler and the drawing of a
// preselected field both take the focus here.
void TakeInputFocus(GadgetType& gadget, WindowType* window);

// The editing operations on the focused field.
void StringNormInsert(std::uint8_t c);
void StringBackSpace();
void StringDelete();
void StringLeft();
void StringRight();
void StringHome();
void StringEnd();
// Queues the field's action (no gadget, DAT_UNDEF), then ends input.
void StringReturn();

// The text field's press handler (a gadget message): focus, and the cursor
// at the character boundary nearest to the pointer; a press at either end of
// the visible part scrolls the field when text is hidden there.
void StringGadgetPress(MsgPtrType msg);

// The largest StringLen a field takes: its MaxChars, at most the buffer's
// 120 positions.
int EffectiveMaxChars(const StringInfoType& info);
// True while a blink job waits on the GUI queue; there is never more than
// one.
bool CursorBlinkQueued();

void ResetTextEditState();

}  // namespace gui
