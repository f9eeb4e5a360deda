#include "pc/machine_devices.h"

#include "pc/machine.h"

namespace pc {

void AttachConfiguredDevices(Machine& machine) {
  // Devices join here as they are built: video adapter, mouse, MIDI cards,
  // serial UARTs, OPL3.
  (void)machine;
}

}  // namespace pc
