// The names the desktop, its readouts and its requesters show for programs
// and drum sets: 128 General MIDI instruments plus entry 128 for a channel
// without one, and seven drum sets. Each name is stored padded with blanks to
// 16 characters. They sit with the song model so that the toolkit's grids
// and the live readouts, both below the screens, can read them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace song {

constexpr int kNameChars = 16;
constexpr std::uint8_t kNoInstrument = 128;
constexpr std::uint8_t kNoDrumSet = 6;
constexpr std::uint8_t kNoSelection = 255;
// Language texts that replace the fixed names of the two "none" entries.
constexpr int kNoInstrumentText = 299;
constexpr int kNoDrumSetText = 302;

using NameType = std::array<char, kNameChars>;

extern std::array<NameType, 129> Instruments;
extern std::array<NameType, 7> DrumSets;

// Fills both tables: the fixed names, and the two "none" entries with the
// language's texts (again after every language switch). Without a text,
// entry 128 is blank and drum set 6 keeps its English name.
void MakeNameTables(std::string_view no_instrument = {}, std::string_view no_drum_set = {});

// A stored name without its padding.
std::string NameText(const NameType& name);

// The drum set a rhythm channel's program selects in the drum requester,
// kNoSelection for a program that is none of the six sets.
std::uint8_t DrumSetOfProgram(std::uint8_t program);
// The program that chooses drum set 0..5.
std::uint8_t ProgramOfDrumSet(std::uint8_t set);

}  // namespace song
