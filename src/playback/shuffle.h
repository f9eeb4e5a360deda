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

// The shuffle icon's animation frame (0, 4, 8 or 12) is drawn by the
// desktop through this hook every 40 ticks while shuffling.
extern void (*ShuffleIconHook)(std::uint8_t frame);

// Uniform random numbers 0..n-1, reseeded from the clock at each cycle.
std::uint32_t ShuffleRandom(std::uint32_t n);
void ShuffleReseed();

}  // namespace playback
