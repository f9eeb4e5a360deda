// ReadCFG: the start-up step that reads SEQDECK.CFG and does what depends on
// it: the drive list, the language, the driver scan and the configured
// driver, the song library and the command line. It belongs to the spine
// because it reaches the driver host, the sequencer and the exit handler.
#pragma once

namespace shell {

void ReadCFG();

}  // namespace shell
