// The names the desktop, its readouts and its requesters show for programs
// and drum sets: the 128 General MIDI instruments and six drum sets, filled
// into the tables the language keeps (shell::Instruments, shell::DrumSets),
// whose entries 128 (no instrument) and 6 (no drum set) each language load
// sets from its own texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/language.h"

namespace app {

constexpr std::uint8_t kNoInstrument = 128;
constexpr std::uint8_t kNoDrumSet = 6;
constexpr std::uint8_t kNoSelection = 255;

// Entries 0..127 and 0..5.
void MakeNameTables();

// A stored name up to its zero byte.
std::string_view NameText(const shell::ShortNameType& name);

// The drum set a rhythm channel's program selects in the drum requester,
// kNoSelection for a program that is none of the six sets.
std::uint8_t DrumSetOfProgram(std::uint8_t program);
// The program that chooses drum set 0..5.
std::uint8_t ProgramOfDrumSet(std::uint8_t set);

}  // namespace app
