/*
 * Exports track 1 of a song as a Standard MIDI File, either as one track or as a tempo track
 * followed by one track per channel. SMF_Save opens the file and writes the header, then a Writer
 * puts out the opening meta events and walks the song. Channel settings found before the first
 * note are replaced by the current mixer values, and muted channels are left out. STDM_Error is
 * shared with the file layer: once it is set, the event loops stop.
 */
#include "song/vq_save.h"

#include <string>
#include <vector>

#include "song/channel_state.h"
#include "song/vq_stdm.h"

namespace song {

// Indexed by the zero-based channel number, so entry 9 names the drum channel.
const char* const ChannelTrackNames[16] = {
    "Piano Solo",   "Bass",           "Primary Accompaniment", "Primary Melodi", "Secondary Accompaniment",
    "Secondary Melodi", "Lower Part", "Harmony Part",          "Melodic Part",   "Drums & Percussions",
    "Percussive Keyboard", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved"};

namespace {

constexpr std::uint32_t kPitHz = 1193180;

// While SoloNum is not 0, a channel that is merely on stays silent and only soloed ones pass.
bool Audible(int n) { return OMS[n] == OMS_SOLO || (OMS[n] == OMS_ON && SoloNum == 0); }

bool IsChannel(std::uint8_t status) { return status >= 0x80 && status <= 0xEF; }

// Program, bank, volume, pan, expression, reverb and chorus: the same set that MixerState writes.
// A kind added to one must be added to the other, or set-up values get lost or written twice.
bool IsMixerEvent(const VQEvent& e) {
  const int kind = e.Status & 0xF0;
  if (kind == 0xC0) return true;
  if (kind != 0xB0) return false;
  switch (e.Data[0]) {
    case 0: case 7: case 10: case 11: case 32: case 91: case 93: return true;
    default: return false;
  }
}

// The Allow flags decide whether the song's own changes of a setting go out. Expression (11) has
// no flag here and passes with the other controllers.
bool Writable(const VQEvent& e) {
  const int n = e.Status & 0x0F;
  if (!Audible(n)) return false;
  const int kind = e.Status & 0xF0;
  if (kind == 0xC0) return ChannelIns[n].Allow;
  if (kind != 0xB0) return true;
  switch (e.Data[0]) {
    case 0: case 32: return ChannelIns[n].Allow;
    case 7: return ChannelVol[n].Allow;
    case 10: return ChannelPan[n].Allow;
    case 91: return ChannelRev[n].Allow;
    case 93: return ChannelCho[n].Allow;
    default: return true;
  }
}

class Writer {
 public:
  explicit Writer(const vqsng& S) : song_(S) {
    // Flattened so that a marker's 1-based index finds its entry directly, at position index - 1.
    for (const VQx* x = FirstXMsg; x; x = x->Next) chain_.push_back(x);
    written_.assign(chain_.size(), false);
  }

  void Meta(std::uint32_t delta, std::uint8_t type, const std::string& data) {
    EventType e;
    e.Length = static_cast<std::int32_t>(delta);
    e.Status = METAEVENT;
    e.Data[1] = type;
    const std::size_t n = std::min<std::size_t>(data.size(), 255);
    e.DataLength = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) e.Data[2 + i] = static_cast<std::uint8_t>(data[i]);
    STDM_PutEvent(e);
  }

  void TempoMeta(std::uint32_t delta, std::uint32_t q) {
    // Three bytes, high byte first: 500000 goes out as 07 A1 20.
    Meta(delta, METATEMPO, std::string{static_cast<char>(q >> 16), static_cast<char>(q >> 8), static_cast<char>(q)});
  }

  void Channel(std::uint32_t delta, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    EventType e;
    e.Length = static_cast<std::int32_t>(delta);
    e.Status = status;
    e.Data[1] = d1;
    e.Data[2] = d2;
    STDM_PutEvent(e);
  }

  void MixerState(int n) {
    if (!Audible(n)) return;
    const auto b = static_cast<std::uint8_t>(0xB0 | n);
    const std::uint8_t program = ChannelIns[n].Value == NO_PROGRAM ? 0 : ChannelIns[n].Value;
    // Bank select comes before the program change, because a MIDI device applies a new bank only
    // at the next program change.
    Channel(0, b, 0x00, ChannelBank[n]);
    Channel(0, b, 0x20, 0x00);
    Channel(0, static_cast<std::uint8_t>(0xC0 | n), program, 0);
    Channel(0, b, 0x07, ChannelVol[n].Value);
    Channel(0, b, 0x0A, ChannelPan[n].Value);
    Channel(0, b, 0x0B, ChannelExp[n]);
    Channel(0, b, 0x5B, ChannelRev[n].Value);
    Channel(0, b, 0x5D, ChannelCho[n].Value);
  }

  // Set-up messages stay where they stood when that is before the first
  // note; the others (from tracks whose set-up ran past another track's
  // first note) are written just before the first note, since the player
  // sends the whole chain before playback anyway. A song without set-up
  // events gets them at its start. True when the entry was written here.
  bool SysExInPlace(std::uint32_t delta, const VQEvent& marker, std::int32_t i) {
    const std::size_t index = (std::size_t{marker.Data[0]} << 8) | marker.Data[1];
    // A refused marker writes nothing, so the caller keeps its delta. From SFEvent on,
    // PendingSysEx has already written the entries.
    if (index < 1 || index > chain_.size() || written_[index - 1] || i >= SFEvent) return false;
    SysEx(delta, index);
    return true;
  }

  bool PendingSysEx(std::uint32_t delta) {
    bool any = false;
    for (std::size_t index = 1; index <= chain_.size(); ++index) {
      if (written_[index - 1]) continue;
      SysEx(any ? 0 : delta, index);
      // Only the first message carries the waiting time; the others follow at the same moment with
      // delta 0.
      any = true;
    }
    return any;
  }

  // Chain entry `index` as F0 <length> body F7.
  void SysEx(std::uint32_t delta, std::size_t index) {
    written_[index - 1] = true;
    const VQx& x = *chain_[index - 1];
    EventType e;
    e.Length = static_cast<std::int32_t>(delta);
    e.Status = SYSEXEVENT;
    e.DataLength = x.DataLength;
    for (int i = 1; i < x.DataLength; ++i) e.Data[i] = x.XAry[i];
    // DataLength counts the closing F7, which XAry does not hold. With DataLength 9 the body fills
    // 1..8 and F7 goes into 9.
    if (x.DataLength > 0) e.Data[x.DataLength] = 0xF7;
    STDM_PutEvent(e);
  }

  std::string CopyrightText() const {
    const std::string text(song_.CopyRight.data(), song_.CopyLen > 1 ? song_.CopyLen - 1 : 0);
    // A text that already holds the mark is kept as it is, so the mark is not added twice.
    if (text.find(kExportMark) != std::string::npos) return text;
    if (!text.empty()) return text + " - " + kExportMark;
    return kExportMark;
  }

  // Microseconds per quarter note of the tempo at the start, through the
  // timer period the player would use for it.
  std::uint32_t StartQ() const {
    std::uint32_t period = Orig_Calc;
    if (!TempoAllow) {
      period = Calc;
    } else {
      for (TrackCursor c(song_.track[1]); !c.Done(); c.Advance()) {
        const VQEvent& e = c.Event();
        if (e.Status == VQ_EOT) break;
        if (e.Status == VQ_TEMPO) {
          const std::uint32_t t = (std::uint32_t{e.Data[0]} << 8) | e.Data[1];
          // Tempo 192 gives period 6214, which turns back into 192 below and then into 500000
          // microseconds.
          period = t ? (kPitHz + t / 2) / t : Orig_Calc;
          break;
        }
      }
    }
    // Avoids a division by zero by falling back to 120 beats per minute.
    if (period == 0) period = kPitHz / 192;
    // Each step rounds to nearest, as the importer and the player do, so a
    // tempo goes out as the one that came in.
    const std::uint32_t t = (kPitHz + period / 2) / period;
    return (static_cast<std::uint32_t>(TempLong) + t / 2) / t;
  }

  void HeaderPart() {
    if (song_.NameLen > 0) Meta(0, METATNAME, std::string(song_.SongName.data(), song_.NameLen - 1));
    Meta(0, METACOPYR, CopyrightText());
    Meta(0, METATIMESIG,
         std::string{static_cast<char>(song_.TimeSig[1]), static_cast<char>(song_.TimeSig[2]),
                     static_cast<char>(song_.TimeSig[3]), static_cast<char>(song_.TimeSig[4])});
    // This stands for the song's first VQ_TEMPO, which is why both formats skip that event later.
    TempoMeta(0, StartQ());
  }

  void Format0() {
    // With SFEvent at 1 or less, the test i + 1 == SFEvent below never holds, so the messages have
    // to go out here.
    if (SFEvent <= 1) PendingSysEx(0);
    std::uint32_t delta = 0;
    bool first_tempo = true;
    std::int32_t i = 1;
    for (TrackCursor c(song_.track[1]); !c.Done() && STDM_Error == 0; c.Advance(), ++i) {
      const VQEvent& e = c.Event();
      // Time of events that are not written stays in the sum, so the next written one keeps its
      // position: a dropped event at 10 and a kept one 5 later give delta 15.
      delta += e.Time;
      if (IsChannel(e.Status)) {
        if (Writable(e) && (i > SFEvent || !IsMixerEvent(e))) {
          Channel(delta, e.Status, e.Data[0], e.Data[1]);
          delta = 0;
        }
      } else if (e.Status == VQ_TEMPO) {
        if (first_tempo) {
          first_tempo = false;
        } else if (TempoAllow) {
          // Tempo changes before the first note are kept too: they are in
          // force when it plays.
          TempoMeta(delta, TempoQ(e));
          delta = 0;
        }
      } else if (e.Status == VQ_EOT) {
        Meta(delta, METAEOT, "");
        delta = 0;
        break;
      } else if (e.Status == VQ_SYSX) {
        if (SysExInPlace(delta, e, i)) delta = 0;
      }
      ++NumDone;
      // Runs after the last event before the first note: with SFEvent 5, after event 4. Leftover
      // messages go first, so that the mixer values follow them.
      if (i + 1 == SFEvent) {
        if (PendingSysEx(delta)) delta = 0;
        for (int n = 0; n < 16; ++n) MixerState(n);
      }
    }
    STDM_EOFWriteTrack();
  }

  // Reads the same merged track seventeen times: once for the tempo changes, then once for each
  // channel.
  void Format1() {
    std::uint32_t delta = 0;
    bool first_tempo = true;
    for (TrackCursor c(song_.track[1]); !c.Done() && STDM_Error == 0; c.Advance()) {
      const VQEvent& e = c.Event();
      delta += e.Time;
      if (e.Status == VQ_TEMPO) {
        if (first_tempo) {
          first_tempo = false;
        } else if (TempoAllow) {
          TempoMeta(delta, TempoQ(e));
          delta = 0;
          ++NumDone;
        }
      } else if (e.Status == VQ_EOT) {
        Meta(delta, METAEOT, "");
        break;
      }
    }
    STDM_EOFWriteTrack();

    for (int n = 0; n < 16 && STDM_Error == 0; ++n) {
      STDM_WriteTrack();
      Meta(0, METATNAME, ChannelTrackNames[n]);
      if (n == 0 && SFEvent <= 1) PendingSysEx(0);
      // Every track of the file counts its time from the start of the song.
      delta = 0;
      std::int32_t i = 1;
      for (TrackCursor c(song_.track[1]); !c.Done() && STDM_Error == 0; c.Advance(), ++i) {
        const VQEvent& e = c.Event();
        delta += e.Time;
        // The low four bits put each status into exactly one of the sixteen passes, internal codes
        // included: VQ_SYSX (240) counts in pass 0.
        if ((e.Status & 0x0F) == n) ++NumDone;
        if (e.Status == VQ_EOT) break;
        if (IsChannel(e.Status) && (e.Status & 0x0F) == n) {
          if (Writable(e) && (i >= SFEvent || !IsMixerEvent(e))) {
            Channel(delta, e.Status, e.Data[0], e.Data[1]);
            delta = 0;
          }
        } else if (e.Status == VQ_SYSX && n == 0) {
          if (SysExInPlace(delta, e, i)) delta = 0;
        }
        if (i + 1 == SFEvent) {
          if (n == 0 && PendingSysEx(delta)) delta = 0;
          MixerState(n);
        }
      }
      // The delta already includes the time of VQ_EOT, so each channel track ends where the song
      // ends.
      Meta(delta, METAEOT, "");
      STDM_EOFWriteTrack();
    }
  }

 private:
  static std::uint32_t TempoQ(const VQEvent& e) {
    // Rounded to nearest to match the importer: 144 gives 666667, which reads back as 144. A zero
    // tempo becomes 120 beats per minute.
    const std::uint32_t t = (std::uint32_t{e.Data[0]} << 8) | e.Data[1];
    return t ? (static_cast<std::uint32_t>(TempLong) + t / 2) / t : 500000;
  }

  const vqsng& song_;
  // Borrowed pointers: the chain must stay allocated while the Writer is in use.
  std::vector<const VQx*> chain_;
  std::vector<bool> written_;
};

}  // namespace

void SMF_Save(std::string_view file_name, const vqsng& S, int format) {
  STDM_Error = 0;
  bool any = false;
  for (int n = 0; n < 16; ++n) any = any || Audible(n);
  // Nothing to export leaves STDM_Error at 0 and creates no file.
  if (!any || S.ntrack < 1 || !S.track[1]) return;
  ShowPerBar = true;
  NumDone = 0;
  STDM_NewSong(file_name);
  if (STDM_Error != 0) {
    ShowPerBar = false;
    return;
  }
  HeaderType header;
  header.Format = static_cast<std::uint16_t>(format == 1 ? 1 : 0);
  // One tempo track and sixteen channel tracks.
  header.Ntracks = static_cast<std::uint16_t>(format == 1 ? 17 : 1);
  // The file uses the internal tick, so event times go out unconverted.
  header.Division = DefDivision;
  STDM_WriteHeader(header);
  STDM_WriteTrack();
  Writer writer(S);
  writer.HeaderPart();
  if (format == 1)
    writer.Format1();
  else
    writer.Format0();
  // Also reached after a write error in the loops, so that the file is still closed.
  STDM_NewClose();
  ShowPerBar = false;
}

}  // namespace song
