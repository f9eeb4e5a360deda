// The two program flags that the screens set and the spine acts on: the quit
// flag, the only way out of the main loop, and the mark that the settings
// are to be written back at the end. They sit below both so that neither
// has to include the other.
#pragma once

namespace shell {

extern bool EndSMF;
extern bool DoWriteCfg;

void ResetProgramFlagsState();

}  // namespace shell
