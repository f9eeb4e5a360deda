// The in-memory song: fixed-size events in chained blocks of 1024, one chain
// per track, times in internal ticks of 1/96 quarter note, and a side chain
// of set-up system-exclusive messages. One song exists at a time (`Song`).
//
// The module reaches the virtual PC through a binding made once at start-up
// with SongAttach(machine): song memory comes from machine.heap() and files
// go through machine.dos().
#pragma once

#include <array>
#include <cstdint>

namespace pc {
class Machine;
}

namespace song {

constexpr int MaxBlockEvents = 1024;
constexpr int MaxTracks = 32;
constexpr int Max_SysX = 128;
constexpr int DefDivision = 96;
constexpr std::int32_t TempLong = 96000000;

// Internal status codes beside the MIDI channel statuses 0x90..0xEF.
constexpr std::uint8_t VQ_TEMPO = 255;  // Data = tempo T, high byte first
constexpr std::uint8_t VQ_EOT = 252;
constexpr std::uint8_t VQ_DUMMY = 241;  // carries only its Time
// Stands where a set-up system-exclusive message stood in the file; Data is
// the 1-based index of its entry in the FirstXMsg chain, high byte first.
constexpr std::uint8_t VQ_SYSX = 240;

struct VQEvent {
  std::uint16_t Time = 0;  // ticks since the previous event of the track
  std::uint8_t Status = 0;
  std::array<std::uint8_t, 2> Data{};
};

struct VQBlock {
  std::array<VQEvent, MaxBlockEvents + 1> Event{};  // slots 1..1024; slot 0 unused
  std::uint16_t Num = 1;                            // next free slot
  VQBlock* Next = nullptr;
};
using PVQBlock = VQBlock*;

struct vqstrk {
  std::int32_t nevent = 0;
  PVQBlock next = nullptr;
};
using pvqstrk = vqstrk*;

struct vqsng {
  std::uint8_t NameLen = 0;  // characters + 1; 0 = no name
  std::array<char, 64> SongName{};
  std::uint8_t CopyLen = 0;
  std::array<char, 64> CopyRight{};
  std::array<std::uint8_t, 5> TimeSig{};  // 1..4 as in the file's time signature
  std::uint8_t ntrack = 0;
  PVQBlock ActBlock = nullptr;
  std::array<pvqstrk, MaxTracks + 1> track{};  // 1..ntrack
  std::array<std::int32_t, MaxTracks + 1> Time{};  // µs per track; Time[1] = song length
};
using pvqsng = vqsng*;

struct VQx {
  std::uint8_t DataLength = 0;             // body length in the file, closing F7 included
  std::array<std::uint8_t, Max_SysX + 1> XAry{};  // 1..DataLength-1
  VQx* Next = nullptr;
};
using PVQx = VQx*;

// Channel modes.
constexpr std::uint8_t OMS_MUTE = 0;
constexpr std::uint8_t OMS_ON = 1;
constexpr std::uint8_t OMS_SOLO = 2;

enum ChAssignType : std::uint8_t { Normal = 0, Drum = 1 };

// Import results.
constexpr std::uint8_t NO_FILE = 1;
constexpr std::uint8_t NO_HEADER = 2;
constexpr std::uint8_t NO_TRACK = 3;
constexpr std::uint8_t NO_EVENT = 4;
constexpr std::uint8_t NO_EOF = 5;
constexpr std::uint8_t FORMAT_ERROR = 6;
constexpr std::uint8_t IS_OK = 7;

extern pvqsng Song;
extern PVQx FirstXMsg;
extern PVQx XMsg;
extern std::array<std::uint8_t, 16> OMS;
extern std::array<std::uint8_t, 16> OrigOMS;
extern std::uint16_t SoloNum;
extern std::array<ChAssignType, 16> ChAssign;
extern std::int32_t NEvents;
// 1-based position of the first note-on in the played track (events before
// it set the song up); SMF_Open fills it, the exporter and transport read it.
extern std::int32_t SFEvent;
// Set when an allocation of the song model failed; the desktop shows the
// memory message and clears it.
extern bool SMF_MemError;

// Binds the module to the machine whose heap and DOS it uses.
void SongAttach(pc::Machine& machine);
pc::Machine& SongMachine();

void CreateSong(pvqsng& S);
// A song with N empty tracks, or nil with SMF_MemError set.
pvqsng NewSong(int N);
// Appends to track t through the shared cursor; false (SMF_MemError set,
// nothing stored) when a block cannot be allocated.
bool AppendEventNewBlock(vqsng& S, int t, const VQEvent& event);
inline bool AppendEvent(vqsng& S, int t, const VQEvent& event) {
  vqstrk& track = *S.track[t];
  if (!track.next || S.ActBlock->Num > MaxBlockEvents) return AppendEventNewBlock(S, t, event);
  // Field by field: a whole-record copy of a freshly built event stalls on
  // reading back its narrow stores.
  VQEvent& slot = S.ActBlock->Event[S.ActBlock->Num++];
  slot.Time = event.Time;
  slot.Status = event.Status;
  slot.Data[0] = event.Data[0];
  slot.Data[1] = event.Data[1];
  ++track.nevent;
  ++NEvents;
  return true;
}
void DisposeSong(pvqsng& S);
void DisposeXary();
// The song configuration list belongs to the application's configuration
// database, which installs its release (Dispose_SongCfgList) here; DisposeIT
// calls it first.
struct SongHooks {
  void (*dispose_song_cfg_list)() = nullptr;
};
void SetSongHooks(const SongHooks& hooks);
void DisposeIT();
// Forgets the song and the set-up messages without freeing them (their heap
// belongs to a machine that may be gone) and puts the channel modes, the
// counters and the hook record back at their start values, for tests and a
// second program run. The machine binding stays.
void ResetSongState();

// Heap helpers with the free-memory check; nullptr sets SMF_MemError.
void* SongAllocate(std::size_t size);
void SongFree(void* block);

// Walks one track from its first event; the block step happens after 1024.
class TrackCursor {
 public:
  explicit TrackCursor(const vqstrk* track)
      : block_(track ? track->next : nullptr), left_(track ? track->nevent : 0) {}
  bool Done() const { return left_ <= 0 || !block_; }
  const VQEvent& Event() const { return block_->Event[index_]; }
  void Advance() {
    --left_;
    if (++index_ > MaxBlockEvents) {
      block_ = block_->Next;
      index_ = 1;
    }
  }

 private:
  const VQBlock* block_;
  int index_ = 1;
  std::int32_t left_;
};

}  // namespace song
