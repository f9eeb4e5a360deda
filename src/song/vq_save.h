// Writes the loaded song as a Standard MIDI File of format 0 or 1 at 96
// ticks per quarter note, as the user has mixed it: muted channels left out,
// locked items written once with the user's value before the first note,
// the user's fixed tempo in place of the song's tempo changes, and the
// mixer state of every audible channel just before the first note. The
// set-up system-exclusive messages are written where their VQ_SYSX markers
// stand (in format 1 in the track of channel index 0).
#pragma once

#include <cstdint>
#include <string_view>

#include "song/song.h"

namespace song {

inline constexpr char kExportMark[] = "Exported by Tonvale";
extern const char* const ChannelTrackNames[16];

// The result is left in STDM_Error: 0 = written, a DOS error number, or
// STDM_FULL. With every channel muted nothing is written and no file made.
void SMF_Save(std::string_view file_name, const vqsng& S, int format);

}  // namespace song
