// The chord display of the chord window: the held notes counted per pitch
// class, and the chord they form named by its root, its triad and an
// extension, drawn in a 100 x 16 box inside the window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace playback {

// The chord window is open (its opener sets it).
extern bool AccordAnalyze;
extern std::uint8_t NumberOfNotes;
extern std::array<std::uint8_t, 12> NoteBuffer;

// The name of the chord the pitch classes with a count above 0 form: empty
// while fewer than 3 notes are held in all, else a root and its triad ("Cm", "Ebsus4"), an
// extension ("C7", "FA11"), or "(?)" appended to the last triad found when
// no root explains every note ("(?)" alone when none matched).
std::string ChordName(const std::array<std::uint8_t, 12>& notes);

// A held note of pitch class c (0 = C) came (down) or went: the counts
// change and the box shows the new name. A release of a class no note
// holds changes nothing.
void ChordNote(std::uint8_t c, bool down);
// No note held: counts 0 and, with the window open, the box empty.
void ResetChord();

void ResetChordState();

}  // namespace playback
