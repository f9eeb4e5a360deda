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
// True when the batch song stopped by reaching its end, not because it
// failed to load or the program was asked to quit while it played.
bool BatchPlayedToEnd();
// No batch song: the state of a fresh program run.
void ResetBatchPlay();

}  // namespace playback
