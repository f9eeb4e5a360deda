// SEQDECK's main program, run on the virtual PC's program thread.
#pragma once

namespace pc {
class Machine;
}

namespace shell {
void SeqdeckMain(pc::Machine& machine);
}
