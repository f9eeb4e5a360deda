// Unit VQ_Sys and the loading and seeking routines: what the transport
// buttons do. Everything here runs in the main loop; only the sequencer
// runs in the interrupt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "song/song.h"

namespace playback {

extern bool SongLoaded;
extern bool PLAYING;
extern bool PAUSED;
extern bool FFrw;
extern bool Rew;
extern std::int32_t ToTime;
extern std::uint8_t SError;
extern std::int32_t SFEvent;
extern song::PVQBlock SPauseEvt;
extern std::uint16_t SPauseEvtNum;
extern std::string SongPath;   // DOS directory of the song to load
extern std::string OpenName;   // its DOS file name
extern std::string MusicName;  // its display name

struct MidiListSlot {
  bool Dirty = false;
  std::uint8_t Data0 = 0;
  std::uint8_t Data1 = 0;
};
extern std::array<std::array<MidiListSlot, 25>, 16> MidiList;  // slots 1..24

// SongPath and OpenName joined.
std::string SongFilePath();
void ReadIt();
void ReadSong();
void Load();
void SendXBlock();
void SendStartBlock(std::int32_t count);
void GoToTime(std::int32_t time_us);
void Play();
void Stop();
void Pause();
void FastForward();
void Reverse();
void BackToStart();
// "03:07" for 187 s.
std::string ConvertTime(std::int32_t time_us);

// The transport buttons and displays of the desktop. The application
// installs these; with a null hook nothing is shown.
enum TransportButton : std::uint8_t { PlayButton, StopButton, PauseButton, FFButton, RewButton };
struct TransportScreenHooks {
  void (*set_button)(TransportButton button, bool pressed) = nullptr;
  // Redraws the position display: CalcTime when `playing` (PrintTimeProp),
  // ToTime otherwise (PrintTimePropNP). The transport has already made
  // ToTime what the display shows.
  void (*print_time)(bool playing) = nullptr;
  void (*status_icon)(bool playing) = nullptr;
  void (*clear_keyboard)() = nullptr;  // ClearKlaver
  void (*open_reading)(const std::string& music_name) = nullptr;
  void (*close_reading)() = nullptr;
  void (*refresh_after_load)() = nullptr;
  void (*format_error)(std::uint8_t error) = nullptr;
};
void SetTransportScreenHooks(const TransportScreenHooks& hooks);

// Step 5 of loading a song, the song's stored mixer configuration, belongs
// to the application, which installs it; without it a song plays with its
// own settings.
struct SongLoadHooks {
  void (*load_configuration)(bool shuffling) = nullptr;
};
void SetSongLoadHooks(const SongLoadHooks& hooks);

// The transport's flags, the song names, the chase list and both hook
// records back at their start values (tests).
void ResetTransportState();

}  // namespace playback
