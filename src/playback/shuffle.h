// Shuffle play over the song library: the library's songs in random order,
// each once per cycle, started by the user or after a period without
// playback (auto-shuffle).
#pragma once

#include <cstdint>

#include "app/dir_scan.h"

namespace playback {

extern bool Shuffling;
extern std::uint8_t ShuffRotPos;
extern app::ScanLists ShufLists;  // ShufFileList, ShufDirList, ShufLastDir
extern std::uint16_t ShufPlayed;

void SearchShuffle();
void DoShuffle();
// Ends shuffle play and releases the library lists.
void EndShuffle();
void SetAutoShuffle(bool on);

// Whether shuffle play may start by itself now: none running, no song
// playing, the sequencer not frozen and auto-shuffle switched on. The
// pointer's 80 Hz tick asks this before it counts down to SearchShuffle.
bool AutoShuffleMayRun();

// The shuffle icon's animation frame (0, 4, 8 or 12), drawn by the desktop
// every 40 ticks while shuffling. The application installs it.
struct ShuffleIconHooks {
  void (*draw_frame)(std::uint8_t frame) = nullptr;
};
void SetShuffleIconHooks(const ShuffleIconHooks& hooks);

// Forgets shuffle play and its lists (without freeing them: their machine
// may be gone) and puts the icon, the cycle and the hook record back at
// their start values (tests).
void ResetShuffleState();

// Uniform random numbers 0..n-1, reseeded from the clock at each cycle.
std::uint32_t ShuffleRandom(std::uint32_t n);
void ShuffleReseed();

}  // namespace playback
