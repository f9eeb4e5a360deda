/*
 * Creates the configured devices and hands their ownership to the machine, which files them by
 * type. The machine's constructor calls this last, once the CPU, ports and vectors that the
 * devices are given exist.
 */
#include "pc/machine_devices.h"

#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "pc/mpu401.h"
#include "pc/opl3.h"
#include "pc/uart8250.h"
#include "pc/vga.h"

namespace pc {

void AttachConfiguredDevices(Machine& machine) {
  // Devices join here as they are built: video adapter, mouse, MIDI cards,
  // serial UARTs, OPL3.
  const MachineConfig& config = machine.config();
  machine.AddDevice(std::make_unique<Vga>(config.display, &machine.cpu())).MapPorts(machine.ports());
  machine.AddDevice(std::make_unique<MouseDriver>(machine.cpu(), config.mouse_present, config.mouse_irq));
  if (config.mpu401.present) machine.AddDevice(std::make_unique<Mpu401>(machine, config.mpu401.base, config.mpu401.irq));
  if (config.wavecard.present) machine.AddDevice(std::make_unique<Wavecard>(machine, config.wavecard.base, config.wavecard.irq));
  // Added whatever the configuration says; a card switched off above is never added, so FindDevice
  // returns null for it.
  machine.AddDevice(std::make_unique<ComPorts>(machine));
  if (config.opl3_present) machine.AddDevice(std::make_unique<Opl3>(machine, config.opl3_base));
}

}  // namespace pc
