// Builds the devices the machine configuration asks for (video, mouse,
// MIDI cards, UARTs, OPL3). One line per device family in the .cpp.
#pragma once

namespace pc {
class Machine;
void AttachConfiguredDevices(Machine& machine);
}  // namespace pc
