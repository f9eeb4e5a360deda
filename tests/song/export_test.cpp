// SMF_Save: the header part, the mixer rules and the two formats, checked
// by reading the written file back with a small independent parser.
#include "song_fixture.h"
#include "support/file_size_limit.h"

namespace song_test {
namespace {

// Time is absolute, in file ticks: Parse sums the deltas, so an expected list reads as a timeline.
// The defaulted comparison lets whole event vectors go straight into EXPECT_EQ.
struct FileEvent {
  std::int64_t at = 0;
  // The length field of metas and sysex is dropped, so an end of track is {0xFF, 0x2F} and a tempo
  // is 0xFF, 0x51 and its three data bytes.
  Bytes bytes;  // status (running status resolved) and data
  bool operator==(const FileEvent&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and calls it when a comparison fails. Times
// print in decimal and bytes in hex; the int conversion keeps a byte from being printed as a
// character.
void PrintTo(const FileEvent& e, std::ostream* os) {
  *os << "{" << e.at << ":";
  for (std::uint8_t b : e.bytes) *os << " " << std::hex << int{b} << std::dec;
  *os << "}";
}

// The numbers come from the header, while the vector holds the chunks that were really found, so a
// test can compare the two. A format of -1 means there was not even a full 14-byte header, as with
// an empty file.
struct ParsedFile {
  int format = -1, tracks = 0, division = 0;
  std::vector<std::vector<FileEvent>> track;
};

// Reads the big-endian header fields at their fixed offsets, then walks the chunks by their
// declared lengths. Past the size check for the header it expects a well-formed file.
ParsedFile Parse(const Bytes& f) {
  ParsedFile p;
  if (f.size() < 14) return p;
  p.format = (f[8] << 8) | f[9];
  p.tracks = (f[10] << 8) | f[11];
  p.division = (f[12] << 8) | f[13];
  std::size_t at = 14;
  // Reads a variable-length quantity, seven bits per byte with the high bit meaning that more
  // follow, and moves i past it. 0x81 0x48 gives 1, then 1 * 128 + 72 = 200.
  auto var = [&](std::size_t& i) {
    std::uint32_t v = 0;
    while (f[i] & 0x80) v = (v << 7) | (f[i++] & 0x7F);
    // The last byte has its high bit clear, so it needs no mask.
    return (v << 7) | f[i++];
  };
  while (at + 8 <= f.size()) {
    // The first four bytes of a chunk are its tag, so the length starts at offset 4 and the events
    // at offset 8.
    const std::size_t length = (std::size_t{f[at + 4]} << 24) | (f[at + 5] << 16) | (f[at + 6] << 8) | f[at + 7];
    std::size_t i = at + 8;
    const std::size_t end = i + length;
    std::vector<FileEvent> events;
    std::int64_t time = 0;
    std::uint8_t running = 0;
    while (i < end) {
      time += var(i);
      FileEvent e{time, {}};
      std::uint8_t status = f[i];
      // A byte below 0x80 is already data under running status. It must not be skipped here,
      // because the data copy below starts at i.
      if (status < 0x80)
        status = running;
      else
        ++i;
      e.bytes.push_back(status);
      if (status == 0xFF) {
        e.bytes.push_back(f[i++]);
        const std::uint32_t n = var(i);
        e.bytes.insert(e.bytes.end(), f.begin() + i, f.begin() + i + n);
        i += n;
        // Metas and sysex cancel running status. If the writer relied on it across one of them,
        // the next event would come out with status 0 and fail the comparison.
        running = 0;
      } else if (status == 0xF0) {
        const std::uint32_t n = var(i);
        e.bytes.insert(e.bytes.end(), f.begin() + i, f.begin() + i + n);
        i += n;
        running = 0;
      } else {
        running = status;
        // Program change (0xCn) and channel pressure (0xDn) carry one data byte. The mask drops
        // the bit that tells them apart: 0xC3 and 0xD3 both give 0xC0, while 0xB3 gives 0xA0.
        const int data = (status & 0xE0) == 0xC0 ? 1 : 2;
        e.bytes.insert(e.bytes.end(), f.begin() + i, f.begin() + i + data);
        i += data;
      }
      events.push_back(e);
    }
    p.track.push_back(events);
    at = end;
  }
  return p;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The status must match in full, channel included. first_data narrows the search to one controller
// number or one meta type, and -1 takes them all; file order is kept.
std::vector<FileEvent> Select(const std::vector<FileEvent>& events, std::uint8_t status, int first_data = -1) {
  std::vector<FileEvent> out;
  for (const FileEvent& e : events)
    if (e.bytes[0] == status && (first_data < 0 || e.bytes[1] == first_data)) out.push_back(e);
  return out;
}

class ExportTest : public SongTest {
 protected:
  // Two channels: 0 and 3, each with a volume change before and after the
  // first note, a program change and a tempo change after the first note.
  void LoadSong(const std::string& copyright = "(c) Someone") {
    Trk t;
    // Adding up the deltas puts the notes at 4, the second volume changes at 14, the second tempo
    // at 19, the note-offs at 24 and the end of the track at 44. The tests below rely on these
    // times.
    t.Text(0, 3, "Tune").TempoUs(0, 500000).Meta(0, 0x58, {4, 2, 24, 8});
    if (!copyright.empty()) t.Text(0, 2, copyright);
    t.Ev(0, {0xB0, 7, 80})
        .Ev(0, {0xC3, 9})
        .Ev(0, {0xB3, 7, 70})
        .Ev(4, {0x90, 60, 100})
        .Ev(0, {0x93, 62, 100})
        .Ev(10, {0xB0, 7, 60})
        .Ev(0, {0xB3, 7, 50})
        .TempoUs(5, 1000000)
        .Ev(5, {0x90, 60, 0})
        .Ev(0, {0x93, 62, 0})
        .End(20);
    ASSERT_EQ(Load(Smf(0, 96, {t})), song::IS_OK);
    ASSERT_EQ(song::SFEvent, 5);  // tempo, three set-up events, then the note
    song::AllowChanges();
  }

  // Saves the loaded song to drive C and parses the result. The check is an EXPECT because
  // GoogleTest's ASSERT macros cannot be used in a function that returns a value.
  ParsedFile Save(int format, const std::string& name = "OUT.MID") {
    song::SMF_Save("C:\\" + name, *song::Song, format);
    EXPECT_EQ(song::STDM_Error, 0);
    return Parse(Read(name));
  }
};

TEST_F(ExportTest, HeaderPartCarriesNameCopyrightMarkTimeSignatureAndTempo) {
  // The mark is joined to an existing text with " - ", stands alone when there is none, and is not
  // added again to a text that already ends with it.
  struct Case {
    std::string copyright, written;
  } cases[] = {{"(c) Someone", "(c) Someone - Exported by Tonvale"},
               {"", "Exported by Tonvale"},
               {"Exported by Tonvale", "Exported by Tonvale"},
               {"(c) X - Exported by Tonvale", "(c) X - Exported by Tonvale"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copyright);
    LoadSong(c.copyright);
    for (int format : {0, 1}) {
      const ParsedFile p = Save(format);
      EXPECT_EQ(p.format, format);
      // Format 1 has the header part as track 0 and then one track for each of the 16 channels, so
      // channel n is found in track n + 1.
      EXPECT_EQ(p.tracks, format == 0 ? 1 : 17);
      EXPECT_EQ(static_cast<int>(p.track.size()), p.tracks);
      EXPECT_EQ(p.division, 96);
      const std::vector<FileEvent> head(p.track[0].begin(), p.track[0].begin() + 4);
      Bytes copyright{0xFF, 0x02};
      Append(copyright, Text(c.written));
      const std::vector<FileEvent> expected = {{0, Bytes{0xFF, 0x03, 'T', 'u', 'n', 'e'}},
                                               {0, copyright},
                                               {0, Bytes{0xFF, 0x58, 4, 2, 24, 8}},
                                               {0, Bytes{0xFF, 0x51, 0x07, 0xA1, 0x20}}};
      EXPECT_EQ(head, expected);
    }
  }
  // Loading the exported file and exporting again leaves the text alone.
  LoadSong("(c) Someone");
  Save(0, "ONCE.MID");
  ASSERT_EQ(LoadPath("C:\\ONCE.MID"), song::IS_OK);
  const ParsedFile again = Save(0, "TWICE.MID");
  Bytes once{0xFF, 0x02};
  Append(once, Text("(c) Someone - Exported by Tonvale"));
  EXPECT_EQ(Select(again.track[0], 0xFF, 0x02)[0].bytes, once);
}

TEST_F(ExportTest, MixerStateReplacesTheSongsSetupBeforeTheFirstNote) {
  LoadSong();
  song::ChannelVol[3].Allow = false;  // the user locked channel 3's volume at 90
  song::ChannelVol[3].Value = 90;
  song::ChannelPan[0].Value = 20;
  const ParsedFile p = Save(0);
  const auto& t = p.track[0];
  // The lock drops both of the song's volume changes on channel 3, the 70 at 0 and the 50 at 14,
  // and leaves just the user's 90.
  const std::vector<FileEvent> volume3 = Select(t, 0xB3, 7);
  EXPECT_EQ(volume3, (std::vector<FileEvent>{{0, {0xB3, 7, 90}}}));
  // Channel 0 keeps its later change; its set-up one is replaced.
  EXPECT_EQ(Select(t, 0xB0, 7), (std::vector<FileEvent>{{0, {0xB0, 7, 100}}, {14, {0xB0, 7, 60}}}));
  // Written right after the last set-up event, at its time.
  const std::vector<FileEvent> block0 = {{0, {0xB0, 0, 0}},  {0, {0xB0, 0x20, 0}}, {0, {0xC0, 0}},
                                         {0, {0xB0, 7, 100}}, {0, {0xB0, 10, 20}},  {0, {0xB0, 11, 127}},
                                         {0, {0xB0, 91, 64}}, {0, {0xB0, 93, 64}}};
  std::vector<FileEvent> channel0;
  // Keeps what channel 0 has at time 0 apart from notes. The test below 0xF0 is needed because a
  // sysex status, 0xF0, also has a low nibble of 0.
  for (const FileEvent& e : t)
    if ((e.bytes[0] & 0xF0) != 0x90 && e.bytes[0] < 0xF0 && (e.bytes[0] & 15) == 0 && e.at == 0) channel0.push_back(e);
  EXPECT_EQ(channel0, block0);
  // The song's own program change of channel 3 before the note is gone.
  EXPECT_EQ(Select(t, 0xC3), (std::vector<FileEvent>{{0, {0xC3, 0}}}));
  // Format 1: the same rules per channel track.
  const ParsedFile p1 = Save(1);
  EXPECT_EQ(Select(p1.track[4], 0xB3, 7), volume3);
}

// One lockable item per row: the user's value goes into the block before the
// first note, and the song's own changes of that item, before and after the
// note, are left out. Every other item keeps the song's changes after the note.
TEST_F(ExportTest, LockedItemsAreWrittenOnceWithTheUsersValue) {
  Trk t;
  // The seven set-up events are at 0, the note at 4, a second change of each item at 10 and the
  // note-off at 20. Each item has different values at 0 and 10, so a wrong pick shows.
  t.Ev(0, {0xB0, 0x00, 0x01}).Ev(0, {0xB0, 0x20, 0x02}).Ev(0, {0xC0, 0x05}).Ev(0, {0xB0, 0x07, 0x50})
      .Ev(0, {0xB0, 0x0A, 0x30}).Ev(0, {0xB0, 0x5B, 0x20}).Ev(0, {0xB0, 0x5D, 0x10})
      .Ev(4, {0x90, 0x3C, 0x64})
      .Ev(6, {0xB0, 0x00, 0x03}).Ev(0, {0xB0, 0x20, 0x04}).Ev(0, {0xC0, 0x06}).Ev(0, {0xB0, 0x07, 0x60})
      .Ev(0, {0xB0, 0x0A, 0x40}).Ev(0, {0xB0, 0x5B, 0x30}).Ev(0, {0xB0, 0x5D, 0x20})
      .Ev(10, {0x90, 0x3C, 0x00})
      .End(4);
  ASSERT_EQ(Load(Smf(0, 96, {t})), song::IS_OK);
  ASSERT_EQ(song::SFEvent, 8);

  // The values index the items array in the loop below, where kNone selects the null entry. Both
  // must stay in the same order.
  enum Item { kNone, kInstrument, kVolume, kPan, kReverb, kChorus };
  struct Case {
    const char* name;
    Item locked;
    std::uint8_t value;
    // The second bank select goes out as 0 even though the song sent 2, and expression as 127 even
    // though the song never sets it.
    std::vector<FileEvent> block;  // the mixer state at 0
    // A locked instrument removes three events here, both bank selects and the program change;
    // each of the other locks removes one.
    std::vector<FileEvent> later;  // the song's changes at 10
  } cases[] = {
      {"nothing locked", kNone, 0,
       {{0, {0xB0, 0x00, 0x01}}, {0, {0xB0, 0x20, 0x00}}, {0, {0xC0, 0x05}}, {0, {0xB0, 0x07, 0x50}},
        {0, {0xB0, 0x0A, 0x30}}, {0, {0xB0, 0x0B, 0x7F}}, {0, {0xB0, 0x5B, 0x20}}, {0, {0xB0, 0x5D, 0x10}}},
       {{10, {0xB0, 0x00, 0x03}}, {10, {0xB0, 0x20, 0x04}}, {10, {0xC0, 0x06}}, {10, {0xB0, 0x07, 0x60}},
        {10, {0xB0, 0x0A, 0x40}}, {10, {0xB0, 0x5B, 0x30}}, {10, {0xB0, 0x5D, 0x20}}}},
      {"instrument: program change and both bank selects", kInstrument, 0x2A,
       {{0, {0xB0, 0x00, 0x01}}, {0, {0xB0, 0x20, 0x00}}, {0, {0xC0, 0x2A}}, {0, {0xB0, 0x07, 0x50}},
        {0, {0xB0, 0x0A, 0x30}}, {0, {0xB0, 0x0B, 0x7F}}, {0, {0xB0, 0x5B, 0x20}}, {0, {0xB0, 0x5D, 0x10}}},
       {{10, {0xB0, 0x07, 0x60}}, {10, {0xB0, 0x0A, 0x40}}, {10, {0xB0, 0x5B, 0x30}}, {10, {0xB0, 0x5D, 0x20}}}},
      {"volume", kVolume, 0x5A,
       {{0, {0xB0, 0x00, 0x01}}, {0, {0xB0, 0x20, 0x00}}, {0, {0xC0, 0x05}}, {0, {0xB0, 0x07, 0x5A}},
        {0, {0xB0, 0x0A, 0x30}}, {0, {0xB0, 0x0B, 0x7F}}, {0, {0xB0, 0x5B, 0x20}}, {0, {0xB0, 0x5D, 0x10}}},
       {{10, {0xB0, 0x00, 0x03}}, {10, {0xB0, 0x20, 0x04}}, {10, {0xC0, 0x06}}, {10, {0xB0, 0x0A, 0x40}},
        {10, {0xB0, 0x5B, 0x30}}, {10, {0xB0, 0x5D, 0x20}}}},
      {"pan", kPan, 0x11,
       {{0, {0xB0, 0x00, 0x01}}, {0, {0xB0, 0x20, 0x00}}, {0, {0xC0, 0x05}}, {0, {0xB0, 0x07, 0x50}},
        {0, {0xB0, 0x0A, 0x11}}, {0, {0xB0, 0x0B, 0x7F}}, {0, {0xB0, 0x5B, 0x20}}, {0, {0xB0, 0x5D, 0x10}}},
       {{10, {0xB0, 0x00, 0x03}}, {10, {0xB0, 0x20, 0x04}}, {10, {0xC0, 0x06}}, {10, {0xB0, 0x07, 0x60}},
        {10, {0xB0, 0x5B, 0x30}}, {10, {0xB0, 0x5D, 0x20}}}},
      {"reverb", kReverb, 0x22,
       {{0, {0xB0, 0x00, 0x01}}, {0, {0xB0, 0x20, 0x00}}, {0, {0xC0, 0x05}}, {0, {0xB0, 0x07, 0x50}},
        {0, {0xB0, 0x0A, 0x30}}, {0, {0xB0, 0x0B, 0x7F}}, {0, {0xB0, 0x5B, 0x22}}, {0, {0xB0, 0x5D, 0x10}}},
       {{10, {0xB0, 0x00, 0x03}}, {10, {0xB0, 0x20, 0x04}}, {10, {0xC0, 0x06}}, {10, {0xB0, 0x07, 0x60}},
        {10, {0xB0, 0x0A, 0x40}}, {10, {0xB0, 0x5D, 0x20}}}},
      {"chorus", kChorus, 0x33,
       {{0, {0xB0, 0x00, 0x01}}, {0, {0xB0, 0x20, 0x00}}, {0, {0xC0, 0x05}}, {0, {0xB0, 0x07, 0x50}},
        {0, {0xB0, 0x0A, 0x30}}, {0, {0xB0, 0x0B, 0x7F}}, {0, {0xB0, 0x5B, 0x20}}, {0, {0xB0, 0x5D, 0x33}}},
       {{10, {0xB0, 0x00, 0x03}}, {10, {0xB0, 0x20, 0x04}}, {10, {0xC0, 0x06}}, {10, {0xB0, 0x07, 0x60}},
        {10, {0xB0, 0x0A, 0x40}}, {10, {0xB0, 0x5B, 0x30}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state the start block leaves for this song, then the user's lock.
    song::AllowChanges();
    // Nothing plays in this test, so the mixer values that playing the set-up events would leave
    // are set by hand. They must match the track built above.
    song::ChannelBank[0] = 0x01;
    song::ChannelIns[0].Value = 0x05;
    song::ChannelVol[0].Value = 0x50;
    song::ChannelPan[0].Value = 0x30;
    song::ChannelRev[0].Value = 0x20;
    song::ChannelCho[0].Value = 0x10;
    song::ChannelExp[0] = 0x7F;
    song::CheckType* const items[] = {nullptr,           &song::ChannelIns[0], &song::ChannelVol[0],
                                      &song::ChannelPan[0], &song::ChannelRev[0], &song::ChannelCho[0]};
    // Allow becomes false and Value takes the user's setting, in one assignment. AllowChanges at
    // the top of the loop has to undo the lock of the case before.
    if (song::CheckType* item = items[c.locked]) *item = {false, c.value};

    std::vector<FileEvent> expected = c.block;
    expected.push_back({4, {0x90, 0x3C, 0x64}});
    expected.insert(expected.end(), c.later.begin(), c.later.end());
    expected.push_back({20, {0x90, 0x3C, 0x00}});
    for (int format : {0, 1}) {
      SCOPED_TRACE(format);
      const ParsedFile p = Save(format);
      const auto& track = p.track[format == 0 ? 0 : 1];  // format 1: channel 0's track
      // Metas are left out, so one expected list serves both formats.
      std::vector<FileEvent> channel;
      for (const FileEvent& e : track)
        if (e.bytes[0] < 0xF0) channel.push_back(e);
      EXPECT_EQ(channel, expected);
    }
  }
  song::AllowChanges();
}

TEST_F(ExportTest, TempoLockWritesOneTempo) {
  LoadSong();
  for (int format : {0, 1}) {
    SCOPED_TRACE(format);
    // Set again on every pass, because the pass before ends with the tempo locked.
    song::TempoAllow = true;
    EXPECT_EQ(Select(Save(format).track[0], 0xFF, 0x51).size(), 2u);
    song::TempoAllow = false;
    // Integer division makes this 4772, and 1193180 / 4772 is 250 again. The expected tempo is
    // then 96000000 / 250 = 384000, or bytes 0x05 0xDC 0x00.
    song::Calc = 1193180 / 250;  // the user's tempo slider
    const std::vector<FileEvent> tempo = Select(Save(format).track[0], 0xFF, 0x51);
    const std::uint32_t q = 96000000 / (1193180 / song::Calc);
    EXPECT_EQ(tempo, (std::vector<FileEvent>{{0, {0xFF, 0x51, static_cast<std::uint8_t>(q >> 16),
                                                  static_cast<std::uint8_t>(q >> 8), static_cast<std::uint8_t>(q)}}}));
  }
  // The flag lives in namespace song and not in the fixture, so it is put back for the code that
  // runs next.
  song::TempoAllow = true;
}

TEST_F(ExportTest, TempoGoesOutAsItCameIn) {
  // The first tempo passes through the player's timer period, later ones
  // are written from T directly; both round to nearest, so common tempos
  // come back exactly: 90 beats per minute is T 144, period 8286 counts.
  struct Case {
    // For 666667, T is 143.99993 and rounds to 144; on the way back 96000000 / 144 is 666666.67
    // and rounds to 666667.
    std::uint32_t first_q, later_q;
  } cases[] = {{666667, 631579}, {500000, 1000000}, {631579, 666667}, {600000, 750000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_q);
    ASSERT_EQ(Load(Smf(0, 96,
                       {Trk().TempoUs(0, c.first_q).Ev(0, {0x90, 60, 100}).TempoUs(96, c.later_q).Ev(96, {0x90, 60, 0}).End()})),
              song::IS_OK);
    song::AllowChanges();
    const std::vector<FileEvent> tempo = Select(Save(0).track[0], 0xFF, 0x51);
    ASSERT_EQ(tempo.size(), 2u);
    // Puts the three big-endian bytes together again. They start at index 2, after 0xFF and 0x51,
    // since Parse drops the length.
    auto q_of = [](const FileEvent& e) {
      return static_cast<std::uint32_t>(e.bytes[2] << 16 | e.bytes[3] << 8 | e.bytes[4]);
    };
    EXPECT_EQ(q_of(tempo[0]), c.first_q);
    EXPECT_EQ(q_of(tempo[1]), c.later_q);
  }
}

TEST_F(ExportTest, MutedChannelIsLeftOut) {
  LoadSong();
  song::OMS[3] = song::OMS_MUTE;
  const ParsedFile p0 = Save(0);
  for (const FileEvent& e : p0.track[0]) EXPECT_FALSE(e.bytes[0] < 0xF0 && (e.bytes[0] & 15) == 3);
  const ParsedFile p1 = Save(1);
  Bytes name{0xFF, 0x03};
  Append(name, Text("Primary Melodi"));
  // A muted channel keeps its track in format 1, so the numbering of the others does not shift. It
  // holds just the name and the end of track at 44, the end of the song.
  EXPECT_EQ(p1.track[4], (std::vector<FileEvent>{{0, name}, {44, {0xFF, 0x2F}}}));
  Bytes drums{0xFF, 0x03};
  Append(drums, Text("Drums & Percussions"));
  // Track 10 belongs to channel 9, the drum channel.
  EXPECT_EQ(p1.track[10].front().bytes, drums);
  // Solo beats on: only the solo channel is written.
  song::OMS[3] = song::OMS_SOLO;
  song::SoloNum = 1;
  const ParsedFile solo = Save(0);
  // Channel 0 is not muted, yet it is left out while another channel is solo.
  for (const FileEvent& e : solo.track[0]) EXPECT_FALSE(e.bytes[0] < 0xF0 && (e.bytes[0] & 15) == 0);
  EXPECT_FALSE(Select(solo.track[0], 0x93).empty());
  // A file that cannot be created leaves the DOS error.
  song::SMF_Save("C:\\NODIR\\X.MID", *song::Song, 0);
  // DOS error 3 is "path not found", as the directory does not exist.
  EXPECT_EQ(song::STDM_Error, 3);
  // Everything muted: no file at all.
  song::OMS.fill(song::OMS_MUTE);
  song::SoloNum = 0;
  song::SMF_Save("C:\\NONE.MID", *song::Song, 0);
  // The 3 of the failed save must be gone: having nothing to write is not an error, and the call
  // clears the old one.
  EXPECT_EQ(song::STDM_Error, 0);
  EXPECT_TRUE(Read("NONE.MID").empty());
  // Both spellings are checked because the host's file system may tell upper from lower case.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "NONE.MID") || std::filesystem::exists(dir_.path() / "none.mid"));
}

TEST_F(ExportTest, SongStartingWithANoteHasNoMixerBlock) {
  ASSERT_EQ(Load(Smf(0, 96, {Trk().Ev(0, {0x90, 60, 100}).Ev(0, {0xB0, 7, 50}).Ev(96, {0x90, 60, 0}).End()})),
            song::IS_OK);
  // The mixer block goes after the last set-up event, and here there is none. The volume change at
  // 0 stays behind the note, in the song's order.
  ASSERT_EQ(song::SFEvent, 1);
  for (int format : {0, 1}) {
    const ParsedFile p = Save(format);
    std::vector<FileEvent> channel;
    for (const auto& track : p.track)
      for (const FileEvent& e : track)
        if (e.bytes[0] < 0xF0) channel.push_back(e);
    EXPECT_EQ(channel, (std::vector<FileEvent>{{0, {0x90, 60, 100}}, {0, {0xB0, 7, 50}}, {96, {0x90, 60, 0}}}));
  }
}

TEST_F(ExportTest, SetupSysexIsWrittenAtItsMarker) {
  Trk t;
  t.Sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).Ev(0, {0xB0, 7, 1}).Sysex(2, {0x41, 0x10, 0xF7}).Ev(3, {0x90, 60, 1})
      .End(10);
  ASSERT_EQ(Load(Smf(0, 96, {t})), song::IS_OK);
  const std::vector<FileEvent> expected = {{0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {2, {0xF0, 0x41, 0x10, 0xF7}}};
  EXPECT_EQ(Select(Save(0).track[0], 0xF0), expected);
  const ParsedFile p1 = Save(1);
  // In format 1 the set-up sysex goes into the track of channel 0, and the later tracks must not
  // repeat it.
  EXPECT_EQ(Select(p1.track[1], 0xF0), expected);
  for (std::size_t n = 2; n < p1.track.size(); ++n) EXPECT_TRUE(Select(p1.track[n], 0xF0).empty());
}

// A disk without a byte to spare: every write fails.
TEST(ExportErrorTest, FullDiskLeaves230AndAClosedFile) {
  TempDir disk;
  test_support::FileSizeLimit full_disk(0);
  if (!full_disk.active()) GTEST_SKIP() << "the host refused a file size limit";
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  // Drives count from A as 0, so index 2 is drive C.
  config.drives[2] = disk.str();
  pc::Machine machine(config, pc::ClockMode::kSimulated);
  song::SongAttach(machine);
  song::pvqsng s = song::NewSong(1);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 400; ++i) song::AppendEvent(*s, 1, {1, 0x90, {60, 100}});
  song::AppendEvent(*s, 1, {0, song::VQ_EOT, {0, 0}});
  song::ResetChannelState();
  // The song was built by hand and not loaded, so the state SMF_Open would set is filled in here.
  // With every channel muted no file would be written and the disk error could not occur.
  song::OMS[0] = song::OMS_ON;
  song::SFEvent = 1;
  song::SMF_Save("C:\\FULL", *s, 0);
  EXPECT_EQ(song::STDM_Error, song::STDM_FULL);
  song::DisposeSong(s);
  // The handle was given back.
  int handle = -1;
  // Creating the file again writes no data, so it works even under the limit of 0 bytes.
  EXPECT_EQ(machine.dos().Create("C:\\FULL", handle), 0);
  machine.dos().Close(handle);
  song::ResetChannelState();
}

}  // namespace
}  // namespace song_test
