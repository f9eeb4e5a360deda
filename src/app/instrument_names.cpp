/*
 * Fills the shared name tables with the built-in names and translates between a rhythm channel's
 * program and its drum set. MakeNameTables must run before the names are shown; NameText then
 * gives a table entry as text. The two drum functions are not exact inverses, since several
 * programs fold into one set: program 20 gives set 1, and set 1 gives program 16.
 */
#include "app/instrument_names.h"

#include <algorithm>
#include <array>
#include <cstring>


namespace app {

namespace {

// The position is the program number counted from 0, as MIDI sends it, so the order must not
// change.
constexpr std::array<std::string_view, 128> kInstrumentNames{
    "Piano 1",          "Piano 2",          "Piano 3",          "Honky-tonk",       "Elec Piano 1",
    "Elec Piano 2",     "Harpsichord",      "Clavinet",         "Celesta",          "Glockenspiel",
    "Music Box",        "Vibraphone",       "Marimba",          "Xylophone",        "Tubular-bells",
    "Dulcimer",         "Organ 1",          "Organ 2",          "Organ 3",          "Church Organ 1",
    "Reed Organ",       "Accordion Fr",     "Harmonica",        "Tango Accordion",  "Nylon-str Guitar",
    "Steel-str Guitar", "Jazz Guitar",      "Clean Guitar",     "Muted Guitar",     "Overdrive Guitar",
    "Distort Guitar",   "Guitar Harmonics", "Acoustic Bass",    "Fingered Bass",    "Picked Bass",
    "Fretless Bass",    "Slap Bass 1",      "Slap Bass 2",      "Synth Bass 1",     "Synth Bass 2",
    "Violin",           "Viola",            "Cello",            "Contrabass",       "Tremolo String",
    "Pizzicato String", "Harp",             "Timpani",          "Strings",          "Slow Strings",
    "Synth Strings 1",  "Synth Strings 2",  "Choir Aahs",       "Voice Oohs",       "SynVox",
    "Orchestra Hit",    "Trumpet",          "Trombone",         "Tuba",             "Muted Trumpet",
    "French Horn",      "Brass 1",          "Synth Brass 1",    "Synth Brass 2",    "Soprano Sax",
    "Alto Sax",         "Tenor Sax",        "Baritone Sax",     "Oboe",             "English Horn",
    "Bassoon",          "Clarinet",         "Piccolo",          "Flute",            "Recorder",
    "Pan Flute",        "Bottle Blow",      "Shakuhachi",       "Whistle",          "Ocarina",
    "Square Wave",      "Saw Wave",         "Synth Calliope",   "Chiffer Lead",     "Charang",
    "Solo Vox",         "5th Saw Wave",     "Bass & Lead",      "Fantasia",         "Warm Pad",
    "Polysynth",        "Space Voice",      "Bowed Glass",      "Metal Pad",        "Halo Pad",
    "Sweep Pad",        "Ice Rain",         "Soundtrack",       "Crystal",          "Atmosphere",
    "Brightness",       "Goblin",           "Echo Drops",       "Star Theme",       "Sitar",
    "Banjo",            "Shamisen",         "Koto",             "Kalimba",          "Bag Pipe",
    "Fiddle",           "Shannai",          "Tinkle Bell",      "Agogo",            "Steel Drums",
    "Woodblock",        "Taiko",            "Melodic Tom",      "Synth Drum",       "Reverse Cymbal",
    "Guitar FretNoise", "Breath Noise",     "Seashore",         "Bird Tweet",       "Telephone Ring",
    "Helicopter",       "Applause",         "Gun Shot",
};

// In the same order as kDrumSetPrograms and the Set numbers in kDrumRanges; a set's index has to
// mean the same in the three tables.
constexpr std::array<std::string_view, 6> kDrumSetNames{
    "Standard Set", "Power Set", "Electronic Set", "Analog Set", "Brush Set", "Orchestra Set",
};

// The programs of drum sets 0..5.
constexpr std::array<std::uint8_t, 6> kDrumSetPrograms{0, 16, 24, 25, 40, 48};

// Program ranges of the drum requester's selection; the first that holds
// the program wins, so 25 is caught before the 24..39 range.
struct DrumRangeType {
  // Both ends belong to the range.
  std::uint8_t From;
  std::uint8_t To;
  std::uint8_t Set;
};
constexpr std::array<DrumRangeType, 6> kDrumRanges{{
    {0, 15, 0},
    {16, 23, 1},
    {25, 25, 3},
    {24, 39, 2},
    {40, 47, 4},
    {48, 55, 5},
}};

// Zeroing first leaves no tail of a longer earlier name and guarantees the closing zero, since at
// most size - 1 characters are copied. Longer names are cut.
void Copy(std::string_view text, shell::ShortNameType& to) {
  to.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), to.size() - 1), to.begin());
}

}  // namespace

// Writes entries 0..127 and 0..5 and leaves the ones after them alone. Running it again is
// harmless, and RedrawDeskTop does so.
void MakeNameTables() {
  for (std::size_t i = 0; i < kInstrumentNames.size(); ++i) Copy(kInstrumentNames[i], shell::Instruments[i]);
  for (std::size_t i = 0; i < kDrumSetNames.size(); ++i) Copy(kDrumSetNames[i], shell::DrumSets[i]);
}

// The search for the zero stops at the array's end. The view points into the table entry, so it
// changes when that entry is refilled.
std::string_view NameText(const shell::ShortNameType& name) { return {name.data(), strnlen(name.data(), name.size())}; }

// Program 25 gives 3, 30 gives 2, and 56 or more matches no range. The 255 returned then equals
// gui::kNoGridEntry, so the requester can store the result as its selection directly.
std::uint8_t DrumSetOfProgram(std::uint8_t program) {
  for (const DrumRangeType& r : kDrumRanges)
    if (program >= r.From && program <= r.To) return r.Set;
  return kNoSelection;
}

// A set above 5 falls back to program 0, which is also set 0's program; callers that must tell
// them apart check the set first.
std::uint8_t ProgramOfDrumSet(std::uint8_t set) { return set < kDrumSetPrograms.size() ? kDrumSetPrograms[set] : 0; }

}  // namespace app
