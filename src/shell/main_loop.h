// The main loop: one key, then at most one GUI message and one system job
// per pass, until the quit flag is set.
#pragma once

#include <cstdint>

namespace shell {

// One pass; true when it did something (or a message is already due), false
// when the loop may wait for the next interrupt or input.
bool MainLoopPass();
// Passes made and waits taken since the program started (system requester,
// tests).
extern std::uint64_t MainLoopPasses;
extern std::uint64_t MainLoopWaits;
void MainLoop();
void ResetMainLoopState();

}  // namespace shell
