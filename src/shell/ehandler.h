// Unit EHandler and the program-wide state of the main program: the start-up
// check for the English language file, the exit handler with its three ways
// out (normal end, stop with an exit code, run-time error), the banner and
// the command-line check.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/program_flags.h"

namespace shell {

extern std::uint16_t MaxSpeed;

constexpr int kBannerLength = 66;
// Each stored byte is the character XOR its position 1..66.
extern const std::array<std::uint8_t, kBannerLength> BannerString;
std::string BannerText();

void SetUp_Handler();
void Remove_Handler();
void ExitHandler();
void CheckParameter();

// --list-drivers: after the driver scan, print the list and end with exit
// code 0, releasing what start-up built so far (no banner, no desktop).
[[noreturn]] void EndAfterDriverList();

// Resets the state of this unit, of the configuration and language units,
// of the song model and of the screen primitives, fonts and percentage bar
// to their start values, so that one process can run the program more than
// once (tests).
void ResetProgramState();

}  // namespace shell
