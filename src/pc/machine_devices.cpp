#include "pc/machine_devices.h"

#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"

namespace pc {

void AttachConfiguredDevices(Machine& machine) {
  // Devices join here as they are built: video adapter, mouse, MIDI cards,
  // serial UARTs, OPL3.
  const MachineConfig& config = machine.config();
  machine.AddDevice(std::make_unique<Vga>(config.display, &machine.cpu())).MapPorts(machine.ports());
  machine.AddDevice(std::make_unique<MouseDriver>(machine.cpu(), config.mouse_present, config.mouse_irq));
}

}  // namespace pc
