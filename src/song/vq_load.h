// Reads a Standard MIDI File of format 0 or 1 into the song model: times in
// internal ticks of 1/96 quarter note, tempo as ticks per second, note-offs
// as note-ons of velocity 0, set-up system-exclusive messages into the
// FirstXMsg chain (with VQ_SYSX markers where they stood), song length in
// microseconds, and a format-1 file merged into one track.
//
// Times are converted as absolute times, tick = (file tick × 96) div
// Division, so no rounding accumulates over the deltas. A gap of 65536
// ticks or more between two stored events is bridged with VQ_DUMMY events.
// The song length is accounted in whole microseconds per tick,
// 1000000 div T with T = 96000000 / (µs per quarter note) rounded to the
// nearest whole number: this integer tempo makes the length differ from the
// exact tempo map by up to 1/(2T) + 1/(1000000 div T) of it (0.003 % at 120
// beats per minute, more where 96000000 / the tempo is not whole).
#pragma once

#include <cstdint>
#include <string_view>

#include "song/song.h"
#include "song/vq_stdm.h"

namespace song {

constexpr int DivDigits = 6;
// 120 beats per minute: the standard tempo of a file that gives none.
constexpr std::uint16_t DefaultTempo = 192;

extern HeaderType THeader;
extern std::int32_t TimeOfs;
extern std::uint16_t Tempo;
extern std::int32_t Time;
extern std::int32_t XEvt;

// Returns NO_FILE..IS_OK. A memory shortage sets SMF_MemError and returns
// NO_EOF; the song built so far stays for the caller to release. A track
// longer than 2^28 - 1 internal ticks is a FORMAT_ERROR.
std::uint8_t SMF_Open(std::string_view file_name, std::int32_t& sf_event);

// The header and tempo of the last file read back at their start values
// (tests, a second program run).
void ResetSongReaderState();

}  // namespace song
