/*
 * Defines three program-wide flags and a reset that clears them all.
 */
#include "shell/program_flags.h"

namespace shell {

bool EndSMF = false;
bool DoWriteCfg = false;
bool With_Info = false;

void ResetProgramFlagsState() {
  EndSMF = false;
  DoWriteCfg = false;
  With_Info = false;
}

}  // namespace shell
