// Batch play (the host's --play): load one song by its host path through
// the song reader, play it, and report when it has ended.
#pragma once

#include <string>

namespace playback {

// Loads and starts the song; false when it cannot be found on a drive or
// does not load (SError tells why).
bool StartBatchPlay(const std::string& host_path);
// True once a started batch song has stopped (or never started).
bool BatchPlayDone();
bool BatchPlayActive();

}  // namespace playback
