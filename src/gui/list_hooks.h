// What the list and choice gadgets ask of the program above the toolkit:
// whether a song plays (an open chooser then pauses the live displays), and
// the instrument and drum requesters' procedures that a double click on a
// grid queues. Null entries: no song plays, a double click queues nothing.
#pragma once

#include "gui/msg_queue.h"

namespace gui {

struct ListGadgetHooks {
  bool (*song_playing)() = nullptr;
  SysType change_instr_double = nullptr;
  SysType change_drum_double = nullptr;
};
void SetListGadgetHooks(const ListGadgetHooks& hooks);
const ListGadgetHooks& ListHooks();

}  // namespace gui
