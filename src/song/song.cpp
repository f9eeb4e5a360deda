/*
 * Holds the one loaded song and the heap memory behind it: headers, event blocks and the chain of
 * set-up messages. NewSong builds the headers, AppendEventNewBlock gives a track its first block
 * and each later one, and DisposeIT releases the song and the chain. Allocation and release go
 * through the heap of the machine given to SongAttach, which has to run first. A shortage shows as
 * a nullptr or false result and sets SMF_MemError.
 */
#include "song/song.h"

#include <new>

#include "pc/machine.h"

namespace song {

pvqsng Song = nullptr;
PVQx FirstXMsg = nullptr;
PVQx XMsg = nullptr;
std::array<std::uint8_t, 16> OMS{};
std::array<std::uint8_t, 16> OrigOMS{};
std::uint16_t SoloNum = 0;
std::array<ChAssignType, 16> ChAssign{};
std::int32_t NEvents = 0;
std::int32_t SFEvent = 0;
bool SMF_MemError = false;

namespace {
pc::Machine* machine_ = nullptr;
SongHooks hooks;
}  // namespace

void SetSongHooks(const SongHooks& song_hooks) { hooks = song_hooks; }

void SongAttach(pc::Machine& machine) { machine_ = &machine; }

pc::Machine& SongMachine() { return *machine_; }

void* SongAllocate(std::size_t size) {
  pc::Heap& heap = machine_->heap();
  void* block = heap.LargestFree() >= size ? heap.Allocate(size) : nullptr;
  if (!block) SMF_MemError = true;
  return block;
}

void SongFree(void* block) { machine_->heap().Free(block); }

void CreateSong(pvqsng& S) {
  S = nullptr;
  XMsg = nullptr;
  FirstXMsg = nullptr;
}

pvqsng NewSong(int N) {
  if (N < 1 || N > MaxTracks) return nullptr;
  // A song that cannot fit fails here before anything is taken. Free memory may still be split
  // into small pieces, so each allocation below is tested as well.
  if (machine_->heap().TotalFree() < sizeof(vqsng) + static_cast<std::size_t>(N) * sizeof(vqstrk)) {
    SMF_MemError = true;
    return nullptr;
  }
  void* memory = SongAllocate(sizeof(vqsng));
  if (!memory) return nullptr;
  auto* S = new (memory) vqsng;
  S->ntrack = static_cast<std::uint8_t>(N);
  for (int t = 1; t <= N; ++t) {
    void* header = SongAllocate(sizeof(vqstrk));
    if (!header) {
      DisposeSong(S);
      return nullptr;
    }
    S->track[t] = new (header) vqstrk;
  }
  return S;
}

bool AppendEventNewBlock(vqsng& S, int t, const VQEvent& event) {
  vqstrk& track = *S.track[t];
  void* memory = SongAllocate(sizeof(VQBlock));
  if (!memory) return false;
  // The heap hands out zeroed memory, which is an empty block already.
  auto* block = static_cast<VQBlock*>(memory);
  // Slot 0 is never used, so the zero from the heap has to become 1.
  block->Num = 1;
  if (!track.next)
    track.next = block;
  else
    S.ActBlock->Next = block;
  // One cursor serves all tracks, so a track must be filled completely before the next is begun.
  S.ActBlock = block;
  // Event 1024 leaves Num at 1025, which sends the next AppendEvent back here for a new block.
  S.ActBlock->Event[S.ActBlock->Num++] = event;
  ++track.nevent;
  ++NEvents;
  return true;
}

void DisposeSong(pvqsng& S) {
  if (!S) return;
  for (int t = 1; t <= S->ntrack; ++t) {
    vqstrk* track = S->track[t];
    if (!track) continue;
    for (VQBlock* block = track->next; block;) {
      VQBlock* next = block->Next;
      SongFree(block);
      block = next;
    }
    SongFree(track);
  }
  SongFree(S);
  S = nullptr;
}

void DisposeXary() {
  for (VQx* x = FirstXMsg; x;) {
    VQx* next = x->Next;
    SongFree(x);
    x = next;
  }
  FirstXMsg = nullptr;
  XMsg = nullptr;
}

void DisposeIT() {
  if (hooks.dispose_song_cfg_list) hooks.dispose_song_cfg_list();
  DisposeSong(Song);
  DisposeXary();
}

void ResetSongState() {
  Song = nullptr;
  FirstXMsg = nullptr;
  XMsg = nullptr;
  OMS = {};
  OrigOMS = {};
  SoloNum = 0;
  ChAssign = {};
  NEvents = 0;
  SFEvent = 0;
  SMF_MemError = false;
  hooks = SongHooks{};
}

}  // namespace song
