#include "shell/seqdeck_main.h"

#include "pc/machine.h"

namespace shell {

// The program itself comes with the shell; until then the PC starts, runs
// this empty program and ends with exit code 0.
void SeqdeckMain(pc::Machine& machine) { (void)machine; }

}  // namespace shell
