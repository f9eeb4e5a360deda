// The program flags that the screens set and the spine acts on: the quit
// flag, the only way out of the main loop, the mark that the settings are to
// be written back at the end, and the start-up mark of the first requester.
// They sit below both so that neither has to include the other.
#pragma once

namespace shell {

extern bool EndSMF;
extern bool DoWriteCfg;
// True only while start-up opens its first requester.
extern bool With_Info;

void ResetProgramFlagsState();

}  // namespace shell
