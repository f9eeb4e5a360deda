// Unit VQ_Drv: the host side of the driver contract. It scans the program
// directory for driver modules, loads one at a time, hands it its settings
// file, offers it the host services and unloads it again. The rest of SEQDECK
// calls the current driver only through the entry variables below; when no
// driver is loaded they point at the null driver.
//
// Set-up: VqDrvAttach(machine, our_dir) once before anything else (the shell
// does it at start-up with OurDir); it runs InstallNullDriver.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/abi/qtdr_driver.h"
#include "shell/select_list.h"

namespace pc {
class Machine;
}

namespace drivers {

// The current driver's entry points.
extern MIDI_GetDevCapsType MIDI_GetDevCaps;
extern MIDI_GetErrorType MIDI_GetError;
extern MIDI_ReadConfigType MIDI_ReadConfig;
extern MIDI_WriteConfigType MIDI_WriteConfig;
extern MIDI_OpenType MIDI_Open;
extern MIDI_CloseType MIDI_Close;
extern MIDI_PutType MIDI_Put;
extern MIDI_InitResourceType MIDI_InitResource;

// The head of a sorted list (Insert_Sorted: case-insensitive, equal names in
// scan order) of one entry per usable driver, LongName = its Name and
// DosName = its base name in lower case, with the "[None]" entry ("none")
// inserted last by the same rule. The configuration requester's driver list
// shows these very entries. On the program's heap (shell::Pc); nullptr
// before the first scan.
extern shell::Select_List* DriverList;
extern std::uint8_t DriverNum;
extern std::string DriverName;      // base name of the loaded driver, or "none"
// The memory block holding the loaded file (file size + 16 bytes, taken from
// the machine's heap), nullptr when none is loaded. The size is 32 bits
// because a shared object is easily larger than 64 KiB.
extern void* DriverImage;
extern std::uint32_t DriverImageSize;
extern CapsType NoDriverCaps;
extern TextType DriverErrorTitle;

// Binds the unit to a machine and to the program directory (a DOS path such
// as "C:\SEQDECK", OurDir of the shell) and installs the null driver. A
// driver still loaded for a previous machine is dropped without touching that
// machine (which may be gone): detach first from a machine that lives on.
void VqDrvAttach(pc::Machine& machine, const std::string& our_dir);
// Unloads a loaded driver without writing its settings and forgets the
// machine (tests; program end uses CloseDriver).
void VqDrvDetach();

// The shortest output timer period a driver may use (CM_MAXSPEED); 500 by
// default, set by the shell from the command line.
void SetMaxSpeed(std::uint16_t clocks);

void ReadDriverDir();
// The program directory moved (after an installation): modules and their
// settings are looked for there from now on, and the list keeps only the
// drivers whose module is there too. The loaded driver stays loaded.
void MoveDriverDirectory(const std::string& our_dir);
std::uint8_t OpenDriver(const std::string& name);
void CloseDriver();
void InstallNullDriver();
void ReadDriverSettings(const std::string& name);
void WriteDriverSettings(const std::string& name);
std::uint16_t DriverCallback(std::uint16_t msg, void* data);

// The loaded driver's image record, nullptr when none is loaded.
const DriverImageType* DriverImageRecord();

// Start-up (ReadCFG): OpenDriver(name), then MIDI_Open(in_proc, host_data)
// on whatever is in place (the null driver after a failed load). Tells which
// ConfigError start-up sets (the shell sets it only while it is still Ok).
enum class DriverStartResult { kOk, kDriverNotFound, kOutOfMemory, kDriverErr };
DriverStartResult OpenConfiguredDriver(const std::string& name, MIDI_InProcType in_proc, std::uint16_t host_data);

// Prints DriverList as "<DosName>\t<LongName>" lines in list order on the
// console (the "[None]" entry as "none\t[None]"); for --list-drivers.
void ListDrivers();

// The requester messages of DriverCallback act on the topmost requester.
// The GUI toolkit installs these hooks when it starts; until then (and
// whenever a hook is null) the message does nothing.
struct DriverRequesterHooks {
  void (*close_topmost)() = nullptr;                          // CM_CLOSE_REQ
  void (*open_error)(const ErrorType* error, TextType* title) = nullptr;  // CM_DRIVER_ERR
  // CM_UNSEL_RADIO / CM_SEL_RADIO: set the three-state Status (1 or 0) and
  // redraw the gadget in the topmost requester's window if it changed.
  void (*set_radio)(GadgetType* gadget, std::uint8_t status) = nullptr;
};
void SetDriverRequesterHooks(const DriverRequesterHooks& hooks);

// The PC service table handed to drivers, bound to the attached machine.
const QtPcServicesType* DriverPcServices();

}  // namespace drivers
