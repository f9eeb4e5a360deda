#include "song/vq_load.h"

#include <algorithm>
#include <limits>
#include <new>

#include "song/channel_state.h"

namespace song {

HeaderType THeader{};
std::int32_t TimeOfs = 0;
std::uint16_t Tempo = 0;
std::int32_t Time = 0;
std::int32_t XEvt = 0;

namespace {

// The longest track the model takes: what one delta of a file can carry
// (16 days at 120 beats per minute), so that every gap an export writes
// fits its variable-length quantity; it also bounds the VQ_DUMMY events a
// short file can ask for.
constexpr std::int64_t kMaxTrackTicks = 0x0FFFFFFF;
constexpr std::int32_t kDefaultTimeOfs = 1000000 / DefaultTempo;

bool IsNoteOn(std::uint8_t status) { return (status & 0xF0) == 0x90; }

std::int32_t Saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

struct Importer {
  vqsng& song;
  std::int32_t& sf_event;
  bool sf_fixed = false;
  bool tempo_seen = false;
  bool failed = false;  // memory shortage
  std::uint32_t chain_length = 0;
  std::array<std::int64_t, MaxTracks + 1> length_us{};
  std::array<std::int64_t, MaxTracks + 1> length_ticks{};

  // Per track.
  int t = 0;
  std::uint64_t file_ticks = 0;
  std::int64_t ticks = 0;         // converted absolute time of the event being read
  std::int64_t stored_ticks = 0;  // converted absolute time of the last stored event
  std::int64_t segment_start = 0;  // stored_ticks at the last tempo change
  bool note_seen = false;
  bool first_tempo = true;
  std::int64_t pre_tempo = 0;

  void BeginTrack(int track) {
    t = track;
    file_ticks = 0;
    ticks = 0;
    stored_ticks = 0;
    segment_start = 0;
    note_seen = false;
    first_tempo = true;
    pre_tempo = 0;
  }

  // Time accounting of the stored events since the last tempo change of
  // the track: their ticks at the tempo in force (while there is none yet,
  // into the pre-tempo count). The events of one tempo share its rate, so
  // their sum is accounted at once.
  void Account() {
    const std::int64_t elapsed = stored_ticks - segment_start;
    if (TimeOfs == 0)
      pre_tempo += elapsed;
    else
      length_us[t] += elapsed * TimeOfs;
    segment_start = stored_ticks;
  }

  // Stores an event at the current time, bridging a gap the 16-bit Time
  // cannot hold with VQ_DUMMY events.
  [[gnu::always_inline]] bool Store(std::uint8_t status, std::uint8_t d0, std::uint8_t d1) {
    std::int64_t gap = ticks - stored_ticks;
    while (gap > 0xFFFF) [[unlikely]] {
      if (!AppendEvent(song, t, VQEvent{0xFFFF, VQ_DUMMY, {0, 0}})) return failed = true, false;
      gap -= 0xFFFF;
      stored_ticks += 0xFFFF;
    }
    const auto time = static_cast<std::uint16_t>(gap);
    if (!AppendEvent(song, t, VQEvent{time, status, {d0, d1}})) return failed = true, false;
    stored_ticks = ticks;
    return true;
  }

  static void CopyText(const EventType& e, std::uint8_t& length, std::array<char, 64>& text) {
    const int n = std::min(e.DataLength - 1, 64);
    length = static_cast<std::uint8_t>(n + 1);
    for (int i = 0; i < n; ++i) text[i] = static_cast<char>(e.Data[2 + i]);
  }

  bool TempoEvent(const EventType& e) {
    const std::uint32_t q = (std::uint32_t{e.Data[2]} << 16) | (std::uint32_t{e.Data[3]} << 8) | e.Data[4];
    // A tempo of zero would divide by zero; one faster than the 16-bit T
    // can hold plays at the fastest tempo the model has.
    if (e.Declared < 3 || q == 0) return true;
    tempo_seen = true;
    // Rounded to the nearest T: rounding down would play every tempo whose
    // quotient is not whole up to one T slow (90 beats per minute as 89.4).
    const auto tempo = static_cast<std::uint16_t>(std::min<std::uint32_t>((TempLong + q / 2) / q, 0xFFFF));
    // The event keeps the ticks since the previous stored event, timed at
    // the tempo in force before it.
    if (!Store(VQ_TEMPO, static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo))) return false;
    Account();
    Tempo = tempo;
    TimeOfs = (TempLong / Tempo) / DefDivision;
    if (first_tempo && !note_seen) length_us[t] += pre_tempo * TimeOfs;
    pre_tempo = 0;
    first_tempo = false;
    return true;
  }

  bool Sysex(const EventType& e) {
    if (note_seen || e.Declared > Max_SysX) return true;
    void* memory = SongAllocate(sizeof(VQx));
    if (!memory) return failed = true, false;
    auto* x = new (memory) VQx;
    x->DataLength = e.DataLength;
    for (int i = 1; i < e.DataLength; ++i) x->XAry[i] = e.Data[i];
    if (!FirstXMsg)
      FirstXMsg = x;
    else
      XMsg->Next = x;
    XMsg = x;
    const std::uint32_t index = ++chain_length;
    if (index > 0xFFFF) return true;
    return Store(VQ_SYSX, static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index));
  }

  // Exact division by the file's division through its reciprocal: one
  // multiplication and at most one correction instead of a 64-bit divide
  // per event. Valid for every dividend below 2^64.
  struct Divider {
    std::uint64_t d = 1, m = ~0ull;
    explicit Divider(std::uint64_t divisor) : d(divisor), m(~0ull / divisor) {}
    std::uint64_t operator()(std::uint64_t x) const {
      __extension__ using Wide = unsigned __int128;
      std::uint64_t q = static_cast<std::uint64_t>((static_cast<Wide>(x) * m) >> 64);
      if (x - q * d >= d) ++q;
      return q;
    }
  };
  Divider divide{static_cast<std::uint64_t>(THeader.Division)};

  // 0 while the track goes on, else the result code.
  std::uint8_t Track(int track) {
    TrackType header;
    if (!STDM_GetTrack(header)) return NO_TRACK;
    BeginTrack(track);
    EventType e;
    for (;;) {
      if (!STDM_GetEvent(e)) return NO_EOF;
      file_ticks += static_cast<std::uint32_t>(e.Length);
      ticks = static_cast<std::int64_t>(divide(file_ticks * DefDivision));
      if (ticks > kMaxTrackTicks) return FORMAT_ERROR;
      const std::uint8_t status = e.Status;
      if (status >= 0x80 && status <= 0xEF) {
        std::uint8_t type = status;
        std::uint8_t d1 = e.DataLength == 2 ? e.Data[2] : 0;
        if ((status & 0xF0) == 0x80) {
          type = static_cast<std::uint8_t>(0x90 | (status & 0x0F));
          d1 = 0;
        }
        if (IsNoteOn(type)) {
          const int n = type & 0x0F;
          OMS[n] = OMS_ON;
          ChannelIns[n].Value = 0;
          ChannelVol[n].Value = 100;
          note_seen = true;
          if (!sf_fixed) {
            sf_event = NEvents + 1;
            sf_fixed = true;
          }
        }
        if (!Store(type, e.Data[1], d1)) return NO_EOF;
      } else if (status == 0xFF) {
        const std::uint8_t type = e.Data[1];
        if (type == METAEOT) {
          if (!Store(VQ_EOT, 0, 0)) return NO_EOF;
          Account();
          if (t == 1 && !sf_fixed) sf_event = song.track[1]->nevent - 1;
          length_ticks[t] = ticks;
          return 0;
        }
        if (type == METATEMPO) {
          if (!TempoEvent(e)) return NO_EOF;
        } else if (type == METATNAME && t == 1) {
          CopyText(e, song.NameLen, song.SongName);
        } else if (type == METACOPYR && t == 1) {
          CopyText(e, song.CopyLen, song.CopyRight);
        } else if (type == METATIMESIG) {
          for (int i = 0; i < 4; ++i) song.TimeSig[1 + i] = i + 1 < e.DataLength ? e.Data[2 + i] : 0;
        }
      } else if (status == 0xF0 || status == 0xF7) {
        if (!Sysex(e)) return NO_EOF;
      } else {
        return NO_EVENT;
      }
    }
  }
};

// Source track state during the merge. Each track's next event is due at
// an absolute tick; its remaining ticks are that minus the time of the last
// merged event, so nothing has to be written back into the source events.
struct MergeSource {
  VQBlock* block = nullptr;
  int index = 1;
  std::int32_t left = 0;

  VQEvent& Current() { return block->Event[index]; }
};

void FreeBlocks(VQBlock* block) {
  while (block) {
    VQBlock* next = block->Next;
    SongFree(block);
    block = next;
  }
}

// Combines the tracks in time order into a new one-track song, releasing
// the source blocks as they are consumed. At equal times a pending note-on
// gives way to the next track's event, so controllers and programs precede
// the notes they set up, and among note-ons the later track wins.
bool Merge(pvqsng& S, std::int32_t& sf_event, bool tempo_seen) {
  vqsng& old = *S;
  TimeOfs = tempo_seen ? 0 : kDefaultTimeOfs;
  sf_event = 0;
  XEvt = 0;
  pvqsng merged = NewSong(1);
  if (!merged) return false;
  merged->NameLen = old.NameLen;
  merged->SongName = old.SongName;
  merged->CopyLen = old.CopyLen;
  merged->CopyRight = old.CopyRight;
  merged->TimeSig = old.TimeSig;
  NEvents = 0;

  const int n = old.ntrack;
  std::array<MergeSource, MaxTracks + 1> src{};
  std::array<std::int64_t, MaxTracks + 1> due{};
  // The track to take next is the one with the earliest due time; among
  // equal ones the first whose event is not a note-on, else the last. As a
  // key: (due, is note-on, track order or reverse order), smallest first.
  auto key = [&](int t) {
    const bool note = IsNoteOn(src[t].Current().Status);
    return (static_cast<std::uint64_t>(due[t]) << 7) | (note ? 64u + 63u - t : static_cast<unsigned>(t));
  };
  std::array<std::uint8_t, 128> track_of{};
  for (int t = 0; t < 64; ++t) {
    track_of[t] = static_cast<std::uint8_t>(t);
    track_of[64 + 63 - t] = static_cast<std::uint8_t>(t);
  }
  // A loser tree over the keys: each inner node keeps the larger key of the
  // match played there, the winner is the next event, and a new key from
  // the winner's track replays only the matches on its path, one compare
  // per level with no branch on the data.
  constexpr std::uint64_t kEnded = std::numeric_limits<std::uint64_t>::max();
  std::size_t leaves = 1;
  while (leaves < static_cast<std::size_t>(n)) leaves *= 2;
  std::array<std::uint64_t, 2 * MaxTracks> wins{};
  wins.fill(kEnded);
  for (int t = 1; t <= n; ++t) {
    vqstrk* header = old.track[t];
    src[t].block = header->next;
    src[t].left = header->nevent;
    if (header->nevent > 0 && header->next) {
      due[t] = src[t].Current().Time;
      wins[leaves + static_cast<std::size_t>(t) - 1] = key(t);
    }
    SongFree(header);
    old.track[t] = nullptr;
  }
  std::array<std::uint64_t, MaxTracks> losers{};
  for (std::size_t i = leaves - 1; i >= 1; --i) {
    wins[i] = std::min(wins[2 * i], wins[2 * i + 1]);
    losers[i] = std::max(wins[2 * i], wins[2 * i + 1]);
  }
  std::uint64_t winner = wins[1];
  auto replay = [&](int t, std::uint64_t k) {
    for (std::size_t i = (leaves + static_cast<std::size_t>(t) - 1) / 2; i > 0; i /= 2) {
      // Masks rather than a comparison the compiler may turn into a jump.
      const std::uint64_t held = losers[i];
      const std::uint64_t mask = 0 - static_cast<std::uint64_t>(held < k);
      const std::uint64_t low = (held & mask) | (k & ~mask);
      losers[i] = held ^ k ^ low;
      k = low;
    }
    winner = k;
  };
  auto release_sources = [&] {
    for (int t = 1; t <= n; ++t) FreeBlocks(src[t].block);
  };

  std::int64_t now = 0;
  std::int64_t length_us = 0;
  bool sf_done = false;
  for (;;) {
    if (winner == kEnded) break;
    const int chosen = track_of[winner & 127];
    MergeSource& c = src[chosen];
    const VQEvent& source = c.Current();
    const auto time = static_cast<std::uint16_t>(due[chosen] - now);
    now = due[chosen];
    const bool ends = source.Status == VQ_EOT;
    const VQEvent e{time, ends ? VQ_DUMMY : source.Status, source.Data};
    length_us += std::int64_t{time} * TimeOfs;
    if (e.Status == VQ_TEMPO) {
      Tempo = static_cast<std::uint16_t>((e.Data[0] << 8) | e.Data[1]);
      TimeOfs = 1000000 / Tempo;
    }
    if (!AppendEvent(*merged, 1, e)) {
      release_sources();
      DisposeSong(merged);
      return false;
    }
    if (!sf_done) {
      ++sf_event;
      sf_done = IsNoteOn(e.Status);
    }
    ++XEvt;
    --c.left;
    if (ends || c.left <= 0) {
      FreeBlocks(c.block);
      c.block = nullptr;
      replay(chosen, kEnded);
      continue;
    }
    if (++c.index > MaxBlockEvents) {
      VQBlock* next = c.block->Next;
      SongFree(c.block);
      c.block = next;
      c.index = 1;
    }
    due[chosen] += c.Current().Time;
    replay(chosen, key(chosen));
  }
  release_sources();
  old.ntrack = 0;
  DisposeSong(S);
  merged->Time[1] = Saturate(length_us);
  if (!AppendEvent(*merged, 1, VQEvent{0, VQ_EOT, {0, 0}})) {
    DisposeSong(merged);
    return false;
  }
  S = merged;
  return true;
}

// Data-set messages that assign a part's rhythm mode: 41 10 42 12 40 1x 15 v.
void DetectRhythmParts() {
  if (DriverMode != MIDI_VQ) return;
  for (const VQx* x = FirstXMsg; x; x = x->Next) {
    if (x->DataLength < 9) continue;
    const auto& a = x->XAry;
    if (a[1] == 0x41 && a[2] == 0x10 && a[3] == 0x42 && a[4] == 0x12 && a[5] == 0x40 && (a[6] & 0x10) &&
        a[7] == 0x15)
      ChAssign[a[6] & 15] = a[8] != 0 ? Drum : Normal;
  }
}

}  // namespace

std::uint8_t SMF_Open(std::string_view file_name, std::int32_t& sf_event) {
  for (int n = 0; n < 16; ++n) ChAssign[n] = n == 9 ? Drum : Normal;
  if (!STDM_OpenSong(file_name)) return NO_FILE;
  THeader = HeaderType{};
  if (!STDM_GetHeader(THeader)) {
    STDM_Close();
    return NO_HEADER;
  }
  if (THeader.Division <= 0 || THeader.Ntracks < 1 || THeader.Ntracks > MaxTracks) {
    STDM_Close();
    return FORMAT_ERROR;
  }
  Song = NewSong(THeader.Ntracks);
  if (!Song) {
    STDM_Close();
    return NO_EOF;
  }
  TimeOfs = 0;
  Tempo = 0;
  NEvents = 0;
  sf_event = 0;

  Importer importer{*Song, sf_event};
  // Entries already in the chain keep their numbers; new ones follow them.
  XMsg = FirstXMsg;
  for (; XMsg && XMsg->Next; XMsg = XMsg->Next) ++importer.chain_length;
  if (XMsg) ++importer.chain_length;
  for (int t = 1; t <= THeader.Ntracks; ++t) {
    const std::uint8_t result = importer.Track(t);
    if (result != 0) {
      STDM_Close();
      return result;
    }
  }
  STDM_Close();
  THeader.Division = DefDivision;

  for (int t = 1; t <= THeader.Ntracks; ++t) {
    // Without any tempo event the file plays at the standard 120 beats per
    // minute, so its length is accounted at that tempo.
    const std::int64_t us = importer.tempo_seen ? importer.length_us[t] : importer.length_ticks[t] * kDefaultTimeOfs;
    Song->Time[t] = Saturate(us);
  }
  if (THeader.Format == 1 && !Merge(Song, sf_event, importer.tempo_seen)) return NO_EOF;
  Time = Song->Time[1];
  DetectRhythmParts();
  OrigOMS = OMS;
  return IS_OK;
}

void ResetSongReaderState() {
  THeader = HeaderType{};
  TimeOfs = 0;
  Tempo = 0;
  Time = 0;
  XEvt = 0;
}

}  // namespace song
