/*
 * Builds a list of the library's songs and then starts one unplayed song for each call of
 * DoShuffle. SearchShuffle begins the scan and ContinueSearch queues itself until app::Cont is
 * clear, so the scan proceeds in steps; FinishSearch then queues the first DoShuffle. The Activ
 * mark on a list entry means played in this cycle, and ShufPlayed must agree with the number of
 * marks.
 */
#include "playback/shuffle.h"

#include <random>

#include "gui/mouse.h"
#include "gui/msg_queue.h"
#include "playback/transport.h"
#include "playback/vq_play.h"
#include "shell/platform.h"
#include "shell/vq_cfg.h"

namespace playback {

bool Shuffling = false;
std::uint8_t ShuffRotPos = 0;
app::ScanLists ShufLists;
std::uint16_t ShufPlayed = 0;

namespace {

constexpr std::int32_t kIconSlice = 40;
ShuffleIconHooks icon_hooks;
std::uint16_t library_size = 0;
std::mt19937 generator;

void ContinueSearch();

void FinishSearch() {
  library_size = app::Num_Files;
  if (library_size > 0) {
    ShufPlayed = library_size;  // a new cycle starts with the first song
    gui::PutSys(&DoShuffle, nullptr, 0);
  } else {
    app::Dispose_Dir(ShufLists);
    gui::MakeNotBusy();
  }
}

void ContinueSearch() {
  app::ContSearch(ShufLists);
  if (app::Cont) {
    gui::PutSys(&ContinueSearch, nullptr, 0);
  } else {
    FinishSearch();
  }
}

void AnimateIcon(gui::MsgPtrType) {
  // The icon's message queues its own successor, so clearing Shuffling is what ends the chain.
  if (!Shuffling) return;
  ShuffRotPos = static_cast<std::uint8_t>((ShuffRotPos + 1) % 4);
  if (icon_hooks.draw_frame) icon_hooks.draw_frame(static_cast<std::uint8_t>(ShuffRotPos * 4));
  gui::PutGFXMsg(kIconSlice, &AnimateIcon, gui::GFX_DISPLAY);
}

// The list's first node is a head without a song, and a nonzero Sentinel marks its end. An index
// past the last song gives null.
shell::Select_List* NthFile(std::uint32_t index) {
  shell::Select_List* entry = ShufLists.files ? ShufLists.files->Next : nullptr;
  for (std::uint32_t i = 0; entry && entry->Sentinel == 0 && i < index; ++i) entry = entry->Next;
  return entry && entry->Sentinel == 0 ? entry : nullptr;
}

}  // namespace

void SetShuffleIconHooks(const ShuffleIconHooks& hooks) { icon_hooks = hooks; }

bool AutoShuffleMayRun() { return !Shuffling && !PLAYING && !Freeze && shell::CfgData.AutoShuffle; }

void ShuffleReseed() {
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
  shell::Pc().GetTime(hour, minute, second, hundredths);
  generator.seed(((hour * 60u + minute) * 60u + second) * 100u + hundredths);
}

// n must be at least 1, as 0 - 1 would wrap to the largest 32-bit number.
std::uint32_t ShuffleRandom(std::uint32_t n) {
  return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(generator);
}

void SearchShuffle() {
  app::Dispose_Dir(ShufLists);
  app::CreateList(ShufLists);
  app::SearchDir(ShufLists);
  if (app::Cont) {
    gui::PutSys(&ContinueSearch, nullptr, 0);
  } else {
    FinishSearch();
  }
}

void DoShuffle() {
  if (library_size == 0) return;
  // Only the first song starts the icon; doing it for each song would set further animation chains
  // running side by side.
  if (!Shuffling) {
    gui::PutGFXMsg(kIconSlice, &AnimateIcon, gui::GFX_DISPLAY);
    gui::MakeNotBusy();
  }
  Shuffling = true;
  if (ShufPlayed >= library_size) {
    ShufPlayed = 0;
    ShuffleReseed();
    for (std::uint32_t i = 0; i < library_size; ++i) {
      if (shell::Select_List* entry = NthFile(i)) entry->Activ = false;
    }
  }
  shell::Select_List* chosen = nullptr;
  // Played songs are drawn again until an unmarked one turns up. The cycle reset above ensures one
  // is left: with 4 songs and 3 played, a draw succeeds one time in four.
  do {
    chosen = NthFile(ShuffleRandom(library_size));
  } while (chosen && chosen->Activ);
  if (!chosen) return;
  chosen->Activ = true;
  ++ShufPlayed;
  std::string directory;
  shell::Pc().dos().GetCurrentDir(0, directory);
  SongPath = directory;
  OpenName = chosen->DosName;
  MusicName = chosen->LongNameText();
  // The load is queued ahead of the playback that needs it.
  gui::PutSys(&ReadIt, nullptr, 0);
  gui::PutSys(&Play, nullptr, 0);
}

void EndShuffle() {
  Shuffling = false;
  app::Dispose_Dir(ShufLists);
  // A DoShuffle still in the queue sees 0 here and returns before touching the released list.
  library_size = 0;
}

void SetAutoShuffle(bool on) { shell::CfgData.AutoShuffle = on; }


void ResetShuffleState() {
  Shuffling = false;
  ShufLists = app::ScanLists{};
  library_size = 0;
  ShuffRotPos = 0;
  ShufPlayed = 0;
  icon_hooks = ShuffleIconHooks{};
}

}  // namespace playback
