#include "shell/program_flags.h"

namespace shell {

bool EndSMF = false;
bool DoWriteCfg = false;

void ResetProgramFlagsState() {
  EndSMF = false;
  DoWriteCfg = false;
}

}  // namespace shell
