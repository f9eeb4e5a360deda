// Chunk and event level of Standard MIDI Files through a 512-byte buffer.
// One file is open at a time. Every block transfer runs with the timer
// server stopped, and may redraw the open requester's progress bar.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace song {

constexpr std::uint32_t MThd = 0x4D546864;
constexpr std::uint32_t MTrk = 0x4D54726B;
constexpr std::uint8_t MIDIEVENT = 128;
constexpr std::uint8_t SYSEXEVENT = 240;
constexpr std::uint8_t METAEVENT = 255;
constexpr std::uint8_t METASEQN = 0;
constexpr std::uint8_t METATEXT = 1;
constexpr std::uint8_t METACOPYR = 2;
constexpr std::uint8_t METATNAME = 3;
constexpr std::uint8_t METAINAME = 4;
constexpr std::uint8_t METALYRIC = 5;
constexpr std::uint8_t METAMARKER = 6;
constexpr std::uint8_t METACUEPT = 7;
constexpr std::uint8_t METACHANPFX = 32;
constexpr std::uint8_t METAEOT = 47;
constexpr std::uint8_t METATEMPO = 81;
constexpr std::uint8_t METASMPTEOFF = 84;
constexpr std::uint8_t METATIMESIG = 88;
constexpr std::uint8_t METAKEYSIG = 89;
constexpr std::uint8_t METASEQEVENT = 127;
constexpr std::uint8_t STDM_OK = 0;
constexpr std::uint8_t STDM_FULL = 230;
constexpr std::size_t STDM_BlockSize = 512;

struct HeaderType {
  std::int32_t HType = 0;
  std::int32_t Length = 0;
  std::uint16_t Format = 0;
  std::uint16_t Ntracks = 0;
  std::int16_t Division = 0;
};

struct TrackType {
  std::int32_t TType = 0;
  std::int32_t Length = 0;
};

// Data is 1-based. As read, a system-exclusive event keeps at most 255 bytes
// and a meta event at most 254 data bytes; bytes beyond are consumed, and
// Declared keeps the length the file gave, so an oversized event can neither
// pass for a short one nor throw the rest of the track out of step.
struct EventType {
  std::int32_t Length = 0;  // delta time in file ticks
  std::uint8_t Status = 0;
  std::uint8_t DataLength = 0;
  std::array<std::uint8_t, 257> Data{};
  std::uint32_t Declared = 0;  // length field of a sysex or meta event as read
};

extern std::uint32_t STDM_TrackLen;
extern std::uint8_t STDM_Error;
extern std::int32_t NumDone;
extern bool ShowPerBar;

// The desktop installs the progress bar painter (total, done).
using PerBarProc = void (*)(std::int32_t total, std::int32_t done);
extern PerBarProc STDM_PerBar;

// Reading.
bool STDM_OpenSong(std::string_view file_name);
bool STDM_GetHeader(HeaderType& header);
bool STDM_GetTrack(TrackType& track);
bool STDM_GetEvent(EventType& event);
void STDM_Close();

// Writing.
void STDM_NewSong(std::string_view file_name);
void STDM_PutByte(std::uint8_t byte);
void STDM_PutWord(std::uint16_t word);
void STDM_PutLong(std::uint32_t value);
void STDM_PutVarLen(std::uint32_t value);
void STDM_WriteHeader(const HeaderType& header);
void STDM_WriteTrack();
void STDM_PutEvent(const EventType& event);
void STDM_EOFWriteTrack();
void STDM_NewClose();

// Forgets an open file without closing it (its machine may be gone) and puts
// the counters and the error back at their start values, for tests and a
// second program run. STDM_PerBar, which the desktop installs, stays.
void ResetStreamState();

}  // namespace song
