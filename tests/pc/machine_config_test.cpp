/*
 * Passes machine-file text to ParseMachineConfig as a string and checks the result, which carries
 * either a config or an error text. One test pins the defaults that empty text gives, one reads
 * keys from several sections, and a table of malformed texts compares each error word for word.
 * The second argument is the name that the expected errors start with, followed by the line
 * number.
 */
#include "pc/machine_config.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(MachineConfig, EmptyFileGivesTheDefaultMachine) {
  const auto result = ParseMachineConfig("", "m.ini");
  // ASSERT rather than EXPECT, because the next line dereferences the optional; without a config
  // the test has to stop here, printing the parser's error.
  ASSERT_TRUE(result.config) << result.error;
  const MachineConfig& c = *result.config;
  EXPECT_EQ(c.drives[2], "/");
  EXPECT_TRUE(c.drives[0].empty());
  EXPECT_EQ(c.display, DisplayType::kVgaColor);
  EXPECT_EQ(c.cpu, CpuType::k386);
  EXPECT_EQ(c.mouse_irq, 0);
  EXPECT_TRUE(c.mpu401.present);
  EXPECT_EQ(c.mpu401.base, 0x330);
  EXPECT_EQ(c.mpu401.irq, 5);
  EXPECT_EQ(c.opl3_base, 0x220);
  EXPECT_TRUE(c.com[0].present && c.com[1].present && !c.com[2].present);
  EXPECT_EQ(c.bios_serial_ports, 2);
}

TEST(MachineConfig, KeysAreRead) {
  // The text mixes styles that must all parse: "[Machine]" with a capital, "base=0x300" without
  // spaces and in hexadecimal, and a port name with a space inside its value. [com2] lands in
  // com[1] and b in drives[1], so both arrays count from 0.
  const auto result = ParseMachineConfig(
      "# a comment\n[Machine]\nheap_kb = 256\ndisplay = ega-mono\ncpu = 8086\n[mpu401]\nbase=0x300\nirq = 9\n"
      "out = rtmidi:FLUID Synth\n[com2]\nconnect = serial:/dev/ttyUSB0\n[drives]\nb = /nowhere\n[fluidsynth]\ngain = 0.35\n",
      "m.ini");
  ASSERT_TRUE(result.config) << result.error;
  const MachineConfig& c = *result.config;
  EXPECT_EQ(c.heap_bytes, 256u * 1024);
  EXPECT_EQ(c.display, DisplayType::kEgaMono);
  EXPECT_EQ(c.cpu, CpuType::k8086);
  EXPECT_EQ(c.mpu401.base, 0x300);
  EXPECT_EQ(c.mpu401.irq, 9);
  EXPECT_EQ(c.mpu401.out, "rtmidi:FLUID Synth");
  EXPECT_EQ(c.com[1].connect, "serial:/dev/ttyUSB0");
  EXPECT_EQ(c.drives[1], "/nowhere");  // a floppy may be absent
  EXPECT_DOUBLE_EQ(c.fluidsynth_gain, 0.35);
}

TEST(MachineConfig, MalformedFilesNameFileLineAndKey) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[mouse]\nirq = 99\n", "m.ini:2: key 'irq': expected a number from 0 to 15"},
      {"[mouse]\nwheel = yes\n", "m.ini:2: key 'wheel': unknown key in section [mouse]"},
      {"irq = 5\n", "m.ini:1: key 'irq': key outside of a section"},
      {"[machine\n", "m.ini:1: malformed section header"},
      {"[machine]\n\ndisplay = cga\n", "m.ini:3: key 'display': expected vga, vga-mono, ega, ega-mono or none"},
      {"[mpu401]\nout = speaker\n", "m.ini:2: key 'out': expected none, fluidsynth, rtmidi:PORT or auto"},
      {"[drives]\nd = /no/such/dir\n", "m.ini:2: key 'd': no such directory: /no/such/dir"},
      {"[machine]\ncpu = 486\n", "m.ini:2: key 'cpu': expected 8086, 286 or 386"},
      {"[opl3]\npresent = maybe\n", "m.ini:2: key 'present': expected yes or no"},
      {"[machine]\njust words\n", "m.ini:2: key 'just words': expected key = value"},
      {"[fluidsynth]\ngain = 11\n", "m.ini:2: key 'gain': expected a number from 0 to 10"},
      {"[fluidsynth]\ngain = 0.5x\n", "m.ini:2: key 'gain': expected a number from 0 to 10"},
      {"[fluidsynth]\ngain = nan\n", "m.ini:2: key 'gain': expected a number from 0 to 10"},
  };
  for (const auto& c : cases) {
    const auto result = ParseMachineConfig(c.text, "m.ini");
    EXPECT_FALSE(result.config) << c.text;
    EXPECT_EQ(result.error, c.error);
  }
}

}  // namespace
}  // namespace pc
