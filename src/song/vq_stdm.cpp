/*
 * Reads and writes the chunks and events of a Standard MIDI File through one block buffer, held
 * with the file handle in the shared state io. When reading, a short-lived Reader takes bytes from
 * the buffer and FillBuffer fetches the next block; failure is told by a false result. When
 * writing, the events pass through STDM_PutByte into the buffer and Flush sends full blocks to
 * DOS; the first error stays in STDM_Error and turns later puts into no-ops. A written file needs
 * the order STDM_NewSong, STDM_WriteHeader, then STDM_WriteTrack, events and STDM_EOFWriteTrack
 * for each track, and STDM_NewClose last.
 */
#include "song/vq_stdm.h"

#include <algorithm>

#include "pc/machine.h"
#include "playback/tm_server.h"
#include "song/song.h"

namespace song {

// Counts the bytes put since STDM_WriteTrack. STDM_EOFWriteTrack uses it both as the chunk length
// and as the distance back to the length field.
std::uint32_t STDM_TrackLen = 0;
std::uint8_t STDM_Error = 0;
std::int32_t NumDone = 0;
bool ShowPerBar = false;
PerBarProc STDM_PerBar = nullptr;

namespace {

// Serves both directions: when reading, fill is the number of valid bytes and pos the next one to
// take; when writing, fill is the number of bytes waiting and pos is not used.
struct StreamState {
  int file = -1;  // STDM_File
  std::array<std::uint8_t, STDM_BlockSize> buffer{};
  std::size_t fill = 0;
  std::size_t pos = 0;  // 0-based read position
  // Set by a failed, empty or short read: DOS is not asked again, though bytes already in the
  // buffer are still to be parsed.
  bool end = false;
  // Status byte that an event without its own status repeats; 0 means there is none.
  std::uint8_t running = 0;
  std::uint32_t size = 0;
};
StreamState io;

// Every block transfer runs with the timer server stopped, so that neither
// playback nor the GUI ticker runs while DOS is busy.
template <typename Transfer>
int WhileTimerStopped(Transfer transfer) {
  const playback::TimerStopped stopped;
  return transfer();
}

[[gnu::noinline]] bool FillBuffer() {
  if (io.end || io.file < 0) return false;
  pc::Dos& dos = SongMachine().dos();
  std::size_t got = 0;
  const int error = WhileTimerStopped([&] { return dos.Read(io.file, io.buffer.data(), STDM_BlockSize, got); });
  if (error != 0 || got == 0) {
    io.end = true;
    io.fill = 0;
    return false;
  }
  io.fill = got;
  io.pos = 0;
  // A short block is the last one. A file of 1000 bytes comes as 512 and 488, and the second sets
  // end; one of 1024 bytes needs a third read, which gets 0.
  if (got < STDM_BlockSize) io.end = true;
  if (ShowPerBar && STDM_PerBar) {
    std::uint32_t at = 0;
    dos.Position(io.file, at);
    STDM_PerBar(static_cast<std::int32_t>(io.size), static_cast<std::int32_t>(at));
  }
  return true;
}

// The read position lives in locals while an event is parsed: stores of
// event bytes could otherwise alias the buffer state and force it to be
// reloaded for every byte.
class Reader {
 public:
  Reader() : p_(io.buffer.data() + io.pos), end_(io.buffer.data() + io.fill) {}
  // Hands the position back on every way out, early returns included. Two Readers must not be
  // alive at once, since each works on its own copy of the position.
  ~Reader() { io.pos = static_cast<std::size_t>(p_ - io.buffer.data()); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Byte(std::uint8_t& byte) {
    if (p_ == end_ && !Refill()) return false;
    byte = *p_++;
    return true;
  }

  bool DataByte(std::uint8_t& byte) { return Byte(byte) && byte < 0x80; }

  // Reads `count` bytes, keeping them at `out` unless it is null.
  bool Bytes(std::uint8_t* out, std::size_t count) {
    // A request may span blocks: with 100 bytes wanted and 30 left, 30 are taken, the buffer is
    // refilled and the other 70 follow.
    while (count > 0) {
      if (p_ == end_ && !Refill()) return false;
      const std::size_t n = std::min(count, static_cast<std::size_t>(end_ - p_));
      if (out) {
        std::copy_n(p_, n, out);
        out += n;
      }
      p_ += n;
      count -= n;
    }
    return true;
  }

  bool Long(std::uint32_t& value) {
    std::uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    value = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    return true;
  }

  bool Word(std::uint16_t& value) {
    std::uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    value = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return true;
  }

  // At most four bytes (28 bits), as the file format defines it; a longer
  // quantity is an invalid byte sequence, not a number to overflow.
  bool VarLen(std::uint32_t& value) {
    std::uint8_t byte = 0;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (!Byte(byte)) return false;
      // Seven bits per byte, highest group first: 0x81 0x48 gives (1 << 7) | 0x48 = 200.
      value = (value << 7) | (byte & 0x7F);
      if (!(byte & 0x80)) return true;
    }
    return false;
  }

  // Reads `declared` bytes, keeping the first `keep` of them at `out`.
  bool Body(std::uint8_t* out, std::uint32_t declared, std::uint32_t keep) {
    // keep must not exceed declared, or the unsigned subtraction would wrap; both callers take it
    // from std::min.
    return Bytes(out, keep) && Bytes(nullptr, declared - keep);
  }

 private:
  bool Refill() {
    if (!FillBuffer()) {
      p_ = end_ = io.buffer.data();
      return false;
    }
    p_ = io.buffer.data();
    end_ = p_ + io.fill;
    return true;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// A write that stores fewer bytes than asked is a full disk, whatever the
// system calls it: a disk that fills inside a block reports a write error.
int WriteBytes(const std::uint8_t* bytes, std::size_t count) {
  std::size_t written = 0;
  const int error = SongMachine().dos().Write(io.file, bytes, count, written);
  return written < count ? STDM_FULL : error;
}

void Flush() {
  if (io.fill == 0) return;
  if (STDM_Error == 0 && io.file >= 0) {
    pc::Dos& dos = SongMachine().dos();
    STDM_Error = static_cast<std::uint8_t>(WhileTimerStopped([] { return WriteBytes(io.buffer.data(), io.fill); }));
    // The file is closed at the first error, so the handle is not left open and later flushes find
    // nothing to write to.
    if (STDM_Error != 0) {
      dos.Close(io.file);
      io.file = -1;
    } else if (ShowPerBar && STDM_PerBar) {
      STDM_PerBar(NEvents, NumDone);
    }
  }
  io.fill = 0;
}

}  // namespace

bool STDM_OpenSong(std::string_view file_name) {
  if (io.file >= 0) STDM_Close();
  io = StreamState{};
  pc::Dos& dos = SongMachine().dos();
  int handle = -1;
  const int error = WhileTimerStopped([&] {
    const int opened = dos.Open(file_name, pc::OpenMode::kRead, handle);
    // The size only serves as the progress bar's total, so a failure here does not fail the
    // opening.
    if (!opened) dos.Size(handle, io.size);
    return opened;
  });
  if (error) return false;
  io.file = handle;
  return true;
}

bool STDM_GetHeader(HeaderType& header) {
  std::uint32_t type = 0, length = 0;
  std::uint16_t format = 0, tracks = 0, division = 0;
  Reader in;
  if (!in.Long(type) || !in.Long(length) || !in.Word(format) || !in.Word(tracks) || !in.Word(division))
    return false;
  header.HType = static_cast<std::int32_t>(type);
  header.Length = static_cast<std::int32_t>(length);
  header.Format = format;
  header.Ntracks = tracks;
  // A set top bit makes the division negative, which in this format means SMPTE frames instead of
  // ticks per quarter note; 96 stays positive.
  header.Division = static_cast<std::int16_t>(division);
  return type == MThd;
}

bool STDM_GetTrack(TrackType& track) {
  std::uint32_t type = 0, length = 0;
  Reader in;
  if (!in.Long(type) || !in.Long(length)) return false;
  track.TType = static_cast<std::int32_t>(type);
  track.Length = static_cast<std::int32_t>(length);
  // Running status does not carry over from one track to the next.
  io.running = 0;
  return type == MTrk;
}

bool STDM_GetEvent(EventType& event) {
  std::uint32_t delta = 0;
  Reader in;
  if (!in.VarLen(delta) || !in.Byte(event.Status)) return false;
  event.Length = static_cast<std::int32_t>(delta);
  const std::uint8_t status = event.Status;
  if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF)) {
    if (!in.DataByte(event.Data[1]) || !in.DataByte(event.Data[2])) return false;
    event.DataLength = 2;
    io.running = status;
    return true;
  }
  // Program change and channel pressure carry one data byte, the other channel messages two.
  if (status >= 0xC0 && status <= 0xDF) {
    if (!in.DataByte(event.Data[1])) return false;
    event.DataLength = 1;
    io.running = status;
    return true;
  }
  if (status == 0xF0 || status == 0xF7) {
    std::uint32_t length = 0;
    if (!in.VarLen(length)) return false;
    event.Declared = length;
    event.DataLength = static_cast<std::uint8_t>(std::min<std::uint32_t>(length, 255));
    return in.Body(&event.Data[1], length, event.DataLength);
  }
  if (status == 0xFF) {
    std::uint32_t length = 0;
    if (!in.Byte(event.Data[1]) || !in.VarLen(length)) return false;
    event.Declared = length;
    // DataLength counts the type in Data[1] as well, so 254 data bytes are the most a byte can
    // express. A meta event of 300 bytes keeps 254, gets DataLength 255 and has 46 bytes skipped.
    const std::uint32_t keep = std::min<std::uint32_t>(length, 254);
    event.DataLength = static_cast<std::uint8_t>(keep + 1);
    return in.Body(&event.Data[2], length, keep);
  }
  // Running status: the byte taken for a status is really the first data byte. After 90 3C 40, the
  // bytes 00 3E 40 mean delta 0 and status 90 again, with 3E moved to Data[1] and 40 read into
  // Data[2].
  if (status < 0x80) {
    event.Data[1] = status;
    event.Status = io.running;
    const std::uint8_t run = io.running;
    if ((run >= 0x80 && run <= 0xBF) || (run >= 0xE0 && run <= 0xEF)) {
      if (!in.DataByte(event.Data[2])) return false;
      event.DataLength = 2;
    } else if (run >= 0xC0 && run <= 0xDF) {
      event.DataLength = 1;
    }
    return true;
  }
  return false;
}

// Drops whatever is buffered without writing it; a file being written is finished with
// STDM_NewClose instead.
void STDM_Close() {
  if (io.file >= 0) {
    WhileTimerStopped([] { return SongMachine().dos().Close(io.file); });
  }
  io.file = -1;
  io.fill = 0;
  io.pos = 0;
}

void STDM_NewSong(std::string_view file_name) {
  if (io.file >= 0) STDM_Close();
  io = StreamState{};
  int handle = -1;
  const int error = WhileTimerStopped([&] { return SongMachine().dos().Create(file_name, handle); });
  // Also clears the error of an earlier file. If creating fails, the error set here makes the puts
  // that follow do nothing.
  STDM_Error = static_cast<std::uint8_t>(error);
  STDM_TrackLen = 0;
  if (!error) io.file = handle;
}

void STDM_PutByte(std::uint8_t byte) {
  if (STDM_Error != 0) return;
  // A full buffer is flushed only when one more byte arrives.
  if (io.fill == STDM_BlockSize) {
    Flush();
    if (STDM_Error != 0) return;
  }
  io.buffer[io.fill++] = byte;
  ++STDM_TrackLen;
}

void STDM_PutWord(std::uint16_t word) {
  STDM_PutByte(static_cast<std::uint8_t>(word >> 8));
  STDM_PutByte(static_cast<std::uint8_t>(word));
}

void STDM_PutLong(std::uint32_t value) {
  STDM_PutWord(static_cast<std::uint16_t>(value >> 16));
  STDM_PutWord(static_cast<std::uint16_t>(value));
}

void STDM_PutVarLen(std::uint32_t value) {
  // Keeps 28 bits, so that the value fits the four groups.
  value &= 0x0FFFFFFF;
  std::uint8_t groups[4];
  int n = 0;
  // Collects the groups lowest first, to be sent in reverse with the top bit on all but the last:
  // 200 gives 0x48 and 1, sent as 0x81 0x48. Zero still yields one byte.
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) STDM_PutByte(static_cast<std::uint8_t>(groups[--n] | 0x80));
  STDM_PutByte(groups[0]);
}

void STDM_WriteHeader(const HeaderType& header) {
  STDM_PutLong(MThd);
  STDM_PutLong(6);
  STDM_PutWord(header.Format);
  STDM_PutWord(header.Ntracks);
  STDM_PutWord(static_cast<std::uint16_t>(header.Division));
}

void STDM_WriteTrack() {
  STDM_PutLong(MTrk);
  // Placeholder that STDM_EOFWriteTrack overwrites once the length is known.
  STDM_PutLong(0);
  // Reset only after the eight header bytes, which the chunk length must not include.
  STDM_TrackLen = 0;
  io.running = 0;
}

void STDM_PutEvent(const EventType& event) {
  if (STDM_Error != 0) return;
  STDM_PutVarLen(static_cast<std::uint32_t>(event.Length));
  const std::uint8_t status = event.Status;
  if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF)) {
    // A repeated status is left out, so a second 0x90 event in a row costs only its delta and two
    // data bytes.
    if (status != io.running) {
      STDM_PutByte(status);
      io.running = status;
    }
    STDM_PutByte(event.Data[1]);
    STDM_PutByte(event.Data[2]);
  } else if (status >= 0xC0 && status <= 0xDF) {
    if (status != io.running) {
      STDM_PutByte(status);
      io.running = status;
    }
    STDM_PutByte(event.Data[1]);
  } else if (status == 0xF0 || status == 0xF7) {
    STDM_PutByte(status);
    STDM_PutVarLen(event.DataLength);
    for (int i = 1; i <= event.DataLength; ++i) STDM_PutByte(event.Data[i]);
    // System-exclusive and meta events cancel running status, so the next channel event must write
    // its status in full.
    io.running = 0;
  } else if (status == 0xFF) {
    STDM_PutByte(0xFF);
    STDM_PutByte(event.Data[1]);
    STDM_PutVarLen(event.DataLength);
    // Here DataLength counts only the bytes after the type, so the data ends at Data[DataLength +
    // 1].
    for (int i = 2; i <= event.DataLength + 1; ++i) STDM_PutByte(event.Data[i]);
    io.running = 0;
  }
}

void STDM_EOFWriteTrack() {
  // The buffered bytes must be on disk first, as the seek below counts back from the file
  // position. The end-of-track event has to be put before this call.
  Flush();
  if (STDM_Error != 0 || io.file < 0) return;
  pc::Dos& dos = SongMachine().dos();
  const int error = WhileTimerStopped([&] {
    std::uint32_t at = 0;
    int failed = dos.Position(io.file, at);
    // With a 14-byte file header, 8 bytes of track header and 20 of events, at is 42 and the
    // length field lies at 42 - 20 - 4 = 18.
    if (!failed) failed = dos.Seek(io.file, at - STDM_TrackLen - 4);
    std::uint8_t length[4] = {static_cast<std::uint8_t>(STDM_TrackLen >> 24),
                              static_cast<std::uint8_t>(STDM_TrackLen >> 16),
                              static_cast<std::uint8_t>(STDM_TrackLen >> 8), static_cast<std::uint8_t>(STDM_TrackLen)};
    if (!failed) failed = WriteBytes(length, 4);
    // Back to the end, so that the next track is appended and does not overwrite this one.
    if (!failed) failed = dos.Seek(io.file, at);
    return failed;
  });
  if (error) {
    STDM_Error = static_cast<std::uint8_t>(error);
    dos.Close(io.file);
    io.file = -1;
  }
}

void STDM_NewClose() {
  Flush();
  if (STDM_Error == 0 && io.file >= 0) {
    const int error = WhileTimerStopped([] { return SongMachine().dos().Close(io.file); });
    // A failing close counts as a failed save too.
    if (error) STDM_Error = static_cast<std::uint8_t>(error);
  }
  io.file = -1;
}

void ResetStreamState() {
  io = StreamState{};
  STDM_TrackLen = 0;
  STDM_Error = 0;
  NumDone = 0;
  ShowPerBar = false;
}

}  // namespace song
