// The machine configuration: which drives, cards and connections the virtual
// PC has. Read from an INI file; every key has a default, so an empty file
// (or none) gives the default machine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

enum class DisplayType { kVgaColor, kVgaMono, kEgaColor, kEgaMono, kNone };
// The processor the run time's processor test reports.
enum class CpuType { k8086, k286, k386 };

// What a MIDI OUT, MIDI IN or COM port is plugged into: "none",
// "fluidsynth", "rtmidi:NAME-OR-NUMBER" or, for COM ports, "serial:DEVICE".
// "auto" (MPU-401 OUT only) means the built-in synthesizer when a General MIDI
// soundfont is installed, else nothing.
using Connection = std::string;

struct MidiCardConfig {
  bool present = false;
  std::uint16_t base = 0x330;
  int irq = 5;
  Connection out = "none";
  Connection in = "none";
};

struct ComPortConfig {
  bool present = false;
  Connection connect = "none";
};

struct MachineConfig {
  std::array<std::string, 26> drives{};  // host directory per letter; empty = none
  std::size_t heap_bytes = 64u << 20;
  DisplayType display = DisplayType::kVgaColor;
  CpuType cpu = CpuType::k386;
  bool mouse_present = true;
  int mouse_irq = 0;  // 0 = PS/2 port
  int bios_serial_ports = 2;
  MidiCardConfig mpu401{true, 0x330, 5, "auto", "none"};
  MidiCardConfig wavecard{false, 0x300, 7, "none", "none"};
  bool opl3_present = true;
  std::uint16_t opl3_base = 0x220;
  std::array<ComPortConfig, 4> com{ComPortConfig{true, "none"}, ComPortConfig{true, "none"}, ComPortConfig{},
                                   ComPortConfig{}};
  std::string audio_device = "default";  // "none": no audio device
  std::string soundfont;                 // empty: the installed General MIDI soundfont
  // The built-in synthesizer's output gain: typical demo songs peak a few
  // dB below full scale; the limiter on its output holds the loudest.
  double fluidsynth_gain = 0.3;

  static MachineConfig Defaults();
};

// The COM ports' fixed addresses and interrupt lines.
constexpr std::array<std::uint16_t, 4> kComBase{0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr std::array<int, 4> kComIrq{4, 3, 4, 3};

struct ConfigResult {
  std::optional<MachineConfig> config;
  std::string error;  // "FILE:LINE: key 'K': problem" when config is empty
};

// A machine file is a regular file of at most this size; anything else is
// refused with one line, never read.
constexpr std::size_t kMaxMachineFileBytes = 1u << 20;

ConfigResult ParseMachineConfig(const std::string& text, const std::string& file_name);
ConfigResult LoadMachineConfig(const std::string& path);

// The file used when --machine is not given: $XDG_CONFIG_HOME/seqdeck/machine.ini
// (or ~/.config/...), if it exists.
std::optional<std::string> DefaultMachineConfigPath();

// Where a user's own installation goes: $XDG_DATA_HOME/seqdeck, else
// ~/.local/share/seqdeck; empty when neither is set.
std::string DefaultInstallDir();

}  // namespace pc
