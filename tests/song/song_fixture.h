// A simulated-clock machine whose drive C: is a scratch directory, the song
// module bound to it, and a small builder for Standard MIDI File bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/temp_dir.h"
#include "song/channel_state.h"
#include "song/song.h"
#include "song/vq_load.h"
#include "song/vq_save.h"
#include "song/vq_stdm.h"

namespace song_test {

using Bytes = std::vector<std::uint8_t>;

// Adds to the end of `out` and leaves `more` as it was. The two must not be the same vector, since
// an insert may move the bytes being read.
inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline Bytes VarLen(std::uint32_t value) {
  // The lowest seven bits go in first, without the continuation bit, and each higher group is put
  // in front with 0x80 set. 200 (0xC8) gives 48, then 81 before it: 81 48. Zero still gives one
  // byte, 00.
  Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
  while (value >>= 7) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return groups;
}

// Most significant byte first, keeping only the low `bytes` bytes: Be(500000, 3) gives 07 A1 20.
// Higher bits are dropped without notice.
inline Bytes Be(std::uint32_t value, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

// Track data builder: each call appends one event with its delta.
struct Trk {
  Bytes data;
  // The event bytes go in as given, so a test may leave out the status byte to produce running
  // status.
  Trk& Ev(std::uint32_t delta, const Bytes& event) {
    Append(data, VarLen(delta));
    Append(data, event);
    return *this;
  }
  Trk& Meta(std::uint32_t delta, std::uint8_t type, const Bytes& body) {
    Bytes e{0xFF, type};
    Append(e, VarLen(static_cast<std::uint32_t>(body.size())));
    Append(e, body);
    return Ev(delta, e);
  }
  Trk& Text(std::uint32_t delta, std::uint8_t type, const std::string& text) {
    return Meta(delta, type, Bytes(text.begin(), text.end()));
  }
  Trk& TempoUs(std::uint32_t delta, std::uint32_t us_per_quarter) { return Meta(delta, 0x51, Be(us_per_quarter, 3)); }
  // The length counts what follows F0, so the body has to bring its own closing F7 if the event is
  // to have one.
  Trk& Sysex(std::uint32_t delta, const Bytes& body_with_f7) {
    Bytes e{0xF0};
    Append(e, VarLen(static_cast<std::uint32_t>(body_with_f7.size())));
    Append(e, body_with_f7);
    return Ev(delta, e);
  }
  // Nothing adds this event by itself; a track built without End() has no end-of-track event.
  Trk& End(std::uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }
};

// A negative `declared_tracks` writes the real count; another value lets the header disagree with
// the chunks that follow. Header lengths above 6 are filled up with zero bytes, while the six
// standard bytes are written even for a smaller length.
inline Bytes Smf(int format, int division, const std::vector<Trk>& tracks, int header_length = 6,
                 int declared_tracks = -1) {
  Bytes out{'M', 'T', 'h', 'd'};
  Append(out, Be(static_cast<std::uint32_t>(header_length), 4));
  Append(out, Be(static_cast<std::uint32_t>(format), 2));
  Append(out, Be(static_cast<std::uint32_t>(declared_tracks < 0 ? tracks.size() : declared_tracks), 2));
  Append(out, Be(static_cast<std::uint32_t>(division), 2));
  for (int i = 6; i < header_length; ++i) out.push_back(0);
  for (const Trk& t : tracks) {
    Append(out, {'M', 'T', 'r', 'k'});
    Append(out, Be(static_cast<std::uint32_t>(t.data.size()), 4));
    Append(out, t.data);
  }
  return out;
}

// One stored event with its absolute time in internal ticks.
struct Stamped {
  std::int64_t at = 0;
  std::uint8_t status = 0;
  std::uint8_t d0 = 0;
  std::uint8_t d1 = 0;
  bool operator==(const Stamped&) const = default;
};

inline std::vector<Stamped> TrackEvents(const song::vqsng& s, int t = 1) {
  std::vector<Stamped> out;
  std::int64_t at = 0;
  for (song::TrackCursor c(s.track[t]); !c.Done(); c.Advance()) {
    // Stored times are deltas from the event before, so they are summed to get absolute ticks.
    at += c.Event().Time;
    out.push_back({at, c.Event().Status, c.Event().Data[0], c.Event().Data[1]});
  }
  return out;
}

// Channel events only, in stored order (what a listener would hear).
inline std::vector<Stamped> ChannelEvents(const song::vqsng& s) {
  std::vector<Stamped> out;
  // The filter runs after the times are summed, so the delta of a dropped meta or sysex event
  // still counts in the events after it.
  for (const Stamped& e : TrackEvents(s))
    if (e.status >= 0x80 && e.status <= 0xEF) out.push_back(e);
  return out;
}

class SongTest : public ::testing::Test {
 protected:
  explicit SongTest(std::size_t heap_bytes = 64u << 20) {
    pc::MachineConfig config = pc::MachineConfig::Defaults();
    // Drive letters count from A: at index 0, so index 2 is C:.
    config.drives[2] = dir_.str();
    config.heap_bytes = heap_bytes;
    machine_ = std::make_unique<pc::Machine>(config, pc::ClockMode::kSimulated);
    // The module keeps its state in globals that outlive a test. They are reset and bound to the
    // new machine before Reset() uses them.
    song::ResetSongState();
    song::ResetSongReaderState();
    song::ResetStreamState();
    song::SongAttach(*machine_);
    song::DriverMode = song::MIDI_GM;
    Reset();
  }
  // The body runs before the members are destroyed, so the song is released while the machine's
  // heap still exists.
  ~SongTest() override { song::DisposeIT(); }

  // What the song reader does before each load.
  void Reset() {
    // The old song goes before a new one is set up, and the memory flag is cleared last, so a
    // failure in an earlier load can't show up in the next.
    song::DisposeIT();
    song::CreateSong(song::Song);
    song::ResetChannelState();
    song::AllowChanges();
    song::SMF_MemError = false;
  }

  std::string Put(const std::string& name, const Bytes& bytes) {
    dir_.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    return "C:\\" + name;
  }

  std::uint8_t Load(const Bytes& bytes, const std::string& name = "T.MID") {
    Reset();
    return song::SMF_Open(Put(name, bytes), song::SFEvent);
  }

  std::uint8_t LoadPath(const std::string& dos_path) {
    Reset();
    return song::SMF_Open(dos_path, song::SFEvent);
  }

  // The host file behind a DOS name in C:\ (DOS creates names in its own case).
  Bytes Read(const std::string& name) const {
    std::filesystem::path path = dir_.path() / name;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string host = entry.path().filename().string();
      // Both ends are given, so the lengths must agree too. Without a match the path keeps the
      // name as asked, and a missing file reads as empty bytes.
      if (std::equal(host.begin(), host.end(), name.begin(), name.end(),
                     [](char a, char b) { return std::toupper(a) == std::toupper(b); }))
        path = entry.path();
    }
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Declared before the machine and so destroyed after it: drive C: exists for the machine's whole
  // life.
  TempDir dir_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace song_test
