// The pop-up chooser (GADGET_MULTI): a box showing the chosen entry beside an
// arrow picture. A press opens the list of all entries over the screen,
// either a column placed so that the chosen entry lies over the box or,
// with MUL_HORI, a row of slots beside the gadget. A press, drag and release
// chooses the entry it ends on; a simple click leaves the list open for a
// second click. The screen under the list is kept on the save-under stack
// and put back when it closes.
//
// Only one list is open at a time; while it is open gadget input sends every
// press to it (gadget_input.h), and a press outside, or a requester opening
// or closing, closes it without a choice (ClosePopup).
//
// A list always stays on the screen: a column that would leave it moves up
// or down until it fits, a row turns to the other side of the gadget. While
// a song plays the live displays pause as long as the list is open; inside
// a requester they stay paused after it, as the requester paused them.
#pragma once

#include <cstdint>

#include "gui/gadget.h"
#include "gui/list_lines.h"
#include "shell/select_list.h"

namespace gui {

constexpr std::uint16_t MUL_PRESSED = 1;    // the arrow part is held
constexpr std::uint16_t MUL_SIDEPLACE = 2;  // no behaviour
constexpr std::uint16_t MUL_HORI = 4;       // the list is a row of slots
constexpr std::uint16_t MUL_LEFT = 8;       // a row opens to the left
constexpr std::uint16_t MUL_GFXLEFT = 16;   // the arrow is at the left end
constexpr std::uint16_t MUL_CENTER = 32;    // the box centres its text

constexpr std::uint16_t kNoNewSelect = 999;

struct MultiInfoType {
  std::uint16_t Flags = 0;
  std::uint16_t SlotWide = 0;  // a slot of a row, and the centring width
  std::uint16_t Entries = 0;
  std::uint16_t Selected = 0;
  std::uint16_t NewSelect = kNoNewSelect;  // entry under the pointer while open
  std::uint8_t BackCol = 0;
  std::uint8_t SelCol = 0;     // entry under the pointer
  std::uint8_t PreSelCol = 0;  // the chosen entry
  shell::Select_List* List = nullptr;
  // The areas saved above and below the gadget while the list is open.
  std::uint16_t SizeUpW = 0;
  std::uint16_t SizeLwW = 0;
  std::uint16_t SizeUpH = 0;
  std::uint16_t SizeLwH = 0;
  std::uint8_t GFXWide = 0;  // the arrow picture
  std::uint8_t GFXHeigh = 0;
  LineProcType LineProc = nullptr;
};

// True from the press that opens a list until the pointer moves onto
// another entry.
extern bool PopupFresh;

void PrintMultiGadget(int ox, int oy, GadgetType* gadget, WindowType* window);
void MultiGadgetPress(MsgPtrType msg);
void MultiGadgetHold(MsgPtrType msg);
void MultiGadgetSlip(MsgPtrType msg);

// Closes an open list without a choice; nothing when none is drawn.
void ClosePopup();
// Whether a list is on screen (from the press that draws it to its close).
bool PopupOpen();

// No list open and nothing remembered of one, the screen left as it is
// (tests; gadget input's reset calls it).
void ResetPopupState();

}  // namespace gui
