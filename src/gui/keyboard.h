// ConKeybd's first half below the spine: where a key goes once the Alt keys,
// a held button, the busy state and shuffle play have had their say. The
// focused text field takes every key; else a requester in front takes Enter
// and Esc for its reply gadgets; else the desktop's shortcut table applies
// while DeskTopFreezed. Actions are queued on the system queue, never run
// here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "drivers/abi/qtdr_gui.h"
#include "gui/msg_queue.h"

namespace gui {

constexpr std::uint16_t KEY_ENTER = 13;
constexpr std::uint16_t KEY_ESC = 27;

// The desktop's shortcut keys work while this is true (initially); the file
// and shuffle requesters clear it while they are open.
extern bool DeskTopFreezed;

// One shortcut: the key code, the action queued with its gadget (which
// carries the pending mark until the action ran), and, where one key does
// different things by state, a condition; the first entry whose key matches
// and whose condition holds (or has none) applies.
struct ShortCutType {
  std::uint16_t Key = 0;
  SysType Action = nullptr;
  GadgetType* Gadget = nullptr;
  bool (*When)() = nullptr;
};
// The desktop's table; the screen that owns the keys installs it. The table
// must outlive its use.
void SetShortCuts(const ShortCutType* table, std::size_t count);

// The requesters of Alt-F9 (the chord window) and Alt-F10 (the system
// requester) belong to the desktop's and the dialogs' screens, which install
// them here. The keys act in every state, over any requester; a missing
// entry takes its key and does nothing.
struct AltKeyHooks {
  void (*open_accord_analyzer)() = nullptr;
  void (*open_sys_req)() = nullptr;
};
void SetAltKeyHooks(const AltKeyHooks& hooks);
void OpenAccordAnalyzer();
void OpenSysReq();

// True while either Shift key is held.
bool ShiftPressed();

// Routes one key, translated (character) and coded (code), to the focused
// field, the front requester's replies or the shortcut table.
void RouteKey(std::uint8_t scan, std::uint8_t character, std::uint16_t code);
// The focused field's keys (only when the focus is a text field).
void StringFieldKey(std::uint8_t scan, std::uint8_t character);

void ResetKeyboardState();

}  // namespace gui
