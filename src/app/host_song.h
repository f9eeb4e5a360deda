// Songs and keys from the desktop of the real machine: a song named on the
// command line or dropped on the window, the media keys, and the song name
// the window's title shows. The host only posts into the machine's mailbox;
// everything here runs in the main loop.
#pragma once

#include <string>

#include "drivers/abi/qtdr_gui.h"
#include "pc/host_mailbox.h"

namespace app {

// Loads the song at a DOS path as a user choosing it in the file requester
// would (stop, the song reader with its stored configuration and desktop
// refresh, the format-error message on failure), then plays it from the
// start.
void OpenSongFromHost(const std::string& dos_path);
// A host path: through the drives to its DOS path and OpenSongFromHost; a
// path outside every drive gets one message and changes nothing else.
void OpenHostFile(const std::string& host_path);
// The command-line song after start-up: start-up's information requester
// is closed for it, and a message or requester of start-up (a settings
// problem, /c, /i) is answered first; then it opens.
void OpenStartUpSong(const std::string& host_path);

// Whether the desktop takes a dropped song now: no requester open and its
// shortcut keys live (a drop while it is frozen is ignored).
bool DesktopTakesSong();
// A media key: Play/Pause as Space, Stop, Next as fast forward and Previous
// as rewind, queued with their gadgets as the shortcut table queues them.
void MediaKeyPressed(pc::MediaKey key);

// Once per main-loop pass: the window title follows the loaded song, a
// waiting start-up song opens once it may, and one mailbox event is taken.
// True when something was done.
bool TakeHostEvents();

// The message for a host path outside every drive.
extern PageType OutsideDrivesPage1, OutsideDrivesPage2;

void ResetHostSongState();

}  // namespace app
