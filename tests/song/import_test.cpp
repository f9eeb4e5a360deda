// SMF_Open: result codes, time conversion, tempo and length accounting,
// set-up messages, rhythm parts and the format-1 merge.
#include "song_fixture.h"

namespace song_test {
namespace {

using song::VQ_DUMMY;
using song::VQ_EOT;
using song::VQ_SYSX;
using song::VQ_TEMPO;

// Builds n events on one key, alternating velocity 100 and 0, with event i at (i + 1) * delta. The
// end of track is left to the caller, which lets a test omit it or place it later.
Trk Notes(int n, std::uint32_t delta) {
  Trk t;
  for (int i = 0; i < n; ++i) t.Ev(delta, {0x90, 60, static_cast<std::uint8_t>(i % 2 ? 0 : 100)});
  return t;
}

TEST_F(SongTest, ResultCodesFollowTheFilesDefect) {
  const Bytes good = Smf(0, 96, {Trk().Ev(0, {0x90, 60, 100}).End(96)});
  Bytes wrong_magic = good;
  wrong_magic[3] = 'x';
  Bytes smpte = Smf(0, 96, {Trk().End()});
  smpte[12] = 0xE7;  // -25 frames per second, 40 ticks per frame
  smpte[13] = 0x28;
  Bytes long_delta = Smf(0, 96, {Trk().Ev(0, {0x90, 60, 100}).End()});
  // A delta of five bytes followed by a three-byte event. It encodes 2^28, one more than the four
  // bytes of a valid delta can hold. The insertion point is before the last four bytes, which are
  // the end of track with its delta.
  const Bytes five = {0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 0};
  long_delta.insert(long_delta.end() - 4, five.begin(), five.end());
  // Byte 21 is the low byte of the track length, after 14 header bytes, the tag and three higher
  // length bytes. It has to grow by the 8 inserted bytes, or the track would seem to end early and
  // the delta would not be what is tested.
  long_delta[21] += static_cast<std::uint8_t>(five.size());
  // Limits are tested from both sides: 32 tracks load and 33 do not, and a track of 0x0FFFFFFF
  // ticks loads while one more tick is a format error. A header that claims 8 bytes leaves two
  // unread, so no track is found where one should start.
  struct Case {
    const char* what;
    Bytes file;
    std::uint8_t code;
  } cases[] = {
      {"loads", good, song::IS_OK},
      {"empty file", {}, song::NO_HEADER},
      {"not MThd", wrong_magic, song::NO_HEADER},
      {"header cut short", Bytes(good.begin(), good.begin() + 12), song::NO_HEADER},
      {"division 0", Smf(0, 0, {Trk().End()}), song::FORMAT_ERROR},
      {"SMPTE division", smpte, song::FORMAT_ERROR},
      {"no tracks", Smf(0, 96, {}), song::FORMAT_ERROR},
      {"33 tracks", Smf(1, 96, std::vector<Trk>(33, Trk().End())), song::FORMAT_ERROR},
      {"32 tracks", Smf(1, 96, std::vector<Trk>(32, Trk().End())), song::IS_OK},
      {"track missing", Smf(1, 96, {Trk().End()}, 6, 2), song::NO_TRACK},
      {"header longer than 6 is read as 6", Smf(0, 96, {Trk().End()}, 8), song::NO_TRACK},
      {"no end of track", Smf(0, 96, {Trk().Ev(0, {0x90, 60, 100})}), song::NO_EOF},
      {"data byte of 0x80", Smf(0, 96, {Trk().Ev(0, {0x90, 0x80, 100}).End()}), song::NO_EOF},
      {"data without status", Smf(0, 96, {Trk().Ev(0, {60, 100}).End()}), song::NO_EVENT},
      {"status F1", Smf(0, 96, {Trk().Ev(0, {0xF1, 1}).End()}), song::NO_EOF},
      {"delta of five bytes", long_delta, song::NO_EOF},
      {"sysex past the end", Smf(0, 96, {Trk().Ev(0, {0xF0, 0x8F, 0x7F, 1, 2})}), song::NO_EOF},
      {"longest track", Smf(0, 96, {Trk().Ev(0x0FFFFFFF, {0x90, 60, 1}).End()}), song::IS_OK},
      {"track too long", Smf(0, 96, {Trk().Ev(0x0FFFFFFF, {0x90, 60, 1}).End(1)}), song::FORMAT_ERROR},
      {"meta past the end", Smf(0, 96, {Trk().Ev(0, {0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a'})}), song::NO_EOF},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.file), c.code) << c.what;
  Reset();
  EXPECT_EQ(song::SMF_Open("C:\\MISSING.MID", song::SFEvent), song::NO_FILE);
}

// Absolute times are converted, so rounding never accumulates.
TEST_F(SongTest, TimesConvertFromAbsoluteFileTicks) {
  struct Case {
    // With division 480, 120 deltas of 4 make 480 file ticks, which become 96. Converting each
    // delta alone would give 4 * 96 / 480 = 0 every time and lose the whole length.
    int division, events;
    std::uint32_t delta;
    std::int64_t end_ticks;
  } cases[] = {
      {96, 10, 7, 70},       {480, 120, 4, 96},    {480, 1, 480, 96},      {960, 1, 960, 96},
      {1920, 1, 1920, 96},   {1920, 200, 19, 190}, {120, 100, 1, 80},      {89, 890, 1, 960},
      {1024, 1024, 3, 288},  {32767, 1, 0x0FFFFFFF, 786455},  // 2^28 - 1 ticks at the largest division
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.division);
    ASSERT_EQ(Load(Smf(0, c.division, {Notes(c.events, c.delta).End()})), song::IS_OK);
    EXPECT_EQ(TrackEvents(*song::Song).back().at, c.end_ticks);
    const auto notes = ChannelEvents(*song::Song);
    // The cast to 64 bits matters for the last case, where 0x0FFFFFFF * 96 no longer fits in 32
    // bits. The quotient is cut, not rounded.
    for (std::size_t i = 0; i < notes.size(); ++i)
      ASSERT_EQ(notes[i].at, (static_cast<std::int64_t>(i + 1) * c.delta * 96) / c.division);
  }
}

TEST_F(SongTest, LengthFollowsTheTempoMap) {
  // 96 ticks per quarter, T = 96000000 div Q, 1000000 div T µs per tick.
  struct Case {
    const char* what;
    Trk track;
    // At 500000 µs per quarter T is 192 and a tick lasts 1000000 / 192, cut to 5208 µs; at 1000000
    // T is 96 and a tick lasts 10416. The fraction is dropped per tick before multiplying, so the
    // length of a second or more comes out slightly short.
    std::int32_t length_us;
  } cases[] = {
      {"no tempo: 120 beats per minute", Notes(4, 96).End(), 384 * 5208},
      {"tempo at 0", Trk().TempoUs(0, 1000000).Ev(0, {0x90, 60, 1}).Ev(192, {0x90, 60, 0}).End(), 192 * 10416},
      {"ticks before the first tempo take its rate",
       Trk().Ev(96, {0xB0, 7, 100}).TempoUs(96, 1000000).Ev(0, {0x90, 60, 1}).End(96), 288 * 10416},
      {"tempo change keeps its own delta",
       Trk().TempoUs(0, 500000).Ev(0, {0x90, 60, 1}).TempoUs(48, 1000000).Ev(48, {0x90, 60, 0}).End(),
       48 * 5208 + 48 * 10416},
      {"division 89 at its true length", Trk().TempoUs(0, 500000).Ev(0, {0x90, 60, 1}).Ev(890, {0x90, 60, 0}).End(),
       960 * 5208},
      {"zero-length tempo is ignored", Trk().Meta(0, 0x51, {}).Ev(0, {0x90, 60, 1}).End(96), 96 * 5208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The division is taken from the case's label, so a label containing "89" changes how its file
    // is built.
    const int division = std::string(c.what).find("89") != std::string::npos ? 89 : 96;
    ASSERT_EQ(Load(Smf(0, division, {c.track})), song::IS_OK);
    EXPECT_EQ(song::Time, c.length_us);
    // After the merge there is a single track, number 1, whose time equals that of the song.
    EXPECT_EQ(song::Song->Time[1], c.length_us);
  }
  // The tempo event keeps the ticks before it rather than Time 0.
  ASSERT_EQ(Load(Smf(0, 96, {cases[3].track})), song::IS_OK);
  // Index 3 above is the "tempo change" case, so a row added before it would break this part. Its
  // events are tempo, note, tempo.
  const auto events = TrackEvents(*song::Song);
  ASSERT_EQ(events[2].status, VQ_TEMPO);
  EXPECT_EQ(events[2].at, 48);
  // T is stored in the two data bytes, high byte first; 96000000 / 1000000 gives 96.
  EXPECT_EQ((events[2].d0 << 8) | events[2].d1, 96);
  // Without a tempo event none is invented.
  ASSERT_EQ(Load(Smf(0, 96, {Notes(4, 96).End()})), song::IS_OK);
  for (const Stamped& e : TrackEvents(*song::Song)) EXPECT_NE(e.status, VQ_TEMPO);
}

TEST_F(SongTest, TempoIsTheNearestWholeTicksPerSecond) {
  // T = 96000000 / Q to the nearest whole number, at most 65535.
  struct Case {
    std::uint32_t q;
    // The two data bytes of a tempo event set the upper limit of 65535. For a q of 1 the quotient
    // would be 96000000.
    int t;
  } cases[] = {
      {500000, 192},   // 120 beats per minute, exact
      {666667, 144},   // 90: 143.99993, rounded down it would be 143
      {631579, 152},   // 95: 151.99996
      {576923, 166},   // 104: 166.40 stays below
      {668988, 144},   // 143.5003 goes up
      {668990, 143},   // 143.49996 stays
      {7500000, 13},   // 12.8
      {1465, 65529},   // 65529.01
      {1, 65535},      // far too fast: the fastest the model holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    ASSERT_EQ(Load(Smf(0, 96, {Trk().TempoUs(0, c.q).Ev(0, {0x90, 60, 1}).End(96)})), song::IS_OK);
    // Starts at -1 so that a missing tempo event fails the comparison instead of passing for some
    // value.
    int tempo = -1;
    for (const Stamped& e : TrackEvents(*song::Song))
      if (e.status == VQ_TEMPO) tempo = (e.d0 << 8) | e.d1;
    EXPECT_EQ(tempo, c.t);
  }
}

TEST_F(SongTest, LongGapsAreCarriedByDummyEvents) {
  struct Case {
    // An event's own delta reaches 65535 at most, and each dummy carries up to that much more. The
    // count is (gap - 1) / 65535, so 131070 still needs one and 131071 needs two.
    std::uint32_t gap;
    int dummies;
  } cases[] = {{65535, 0}, {65536, 1}, {131070, 1}, {131071, 2}, {300000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    ASSERT_EQ(Load(Smf(1, 96, {Trk().TempoUs(0, 500000).End(), Trk().Ev(0, {0x90, 60, 1}).Ev(c.gap, {0x90, 60, 0}).End()})),
              song::IS_OK);
    int dummies = 0;
    for (const Stamped& e : TrackEvents(*song::Song)) dummies += e.status == VQ_DUMMY;
    // Two more: the former end of each track.
    EXPECT_EQ(dummies, c.dummies + 2);
    const auto notes = ChannelEvents(*song::Song);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].at, c.gap);
    // The largest gap gives 300000 * 5208 = 1562400000 µs, which still fits the signed 32-bit
    // time.
    EXPECT_EQ(song::Time, static_cast<std::int32_t>(c.gap * 5208));
  }
}

TEST_F(SongTest, NamesCopyrightAndTimeSignatureComeFromTheirTracks) {
  const std::string long_name(100, 'N');
  Trk one;
  one.Text(0, 3, long_name).Text(0, 2, "").Meta(0, 0x58, {3, 2, 24, 8}).Ev(0, {0x90, 60, 1}).End();
  Trk two;
  two.Text(0, 3, "second").Text(0, 2, "other").Meta(0, 0x58, {6, 3, 24, 8}).End();
  ASSERT_EQ(Load(Smf(1, 96, {one, two})), song::IS_OK);
  // The name is cut to 64 characters, and the stored length is one more than the characters kept.
  // The name of the first track stays; the second track's does not replace it.
  EXPECT_EQ(song::Song->NameLen, 65);
  EXPECT_EQ(std::string(song::Song->SongName.data(), 64), long_name.substr(0, 64));
  EXPECT_EQ(song::Song->CopyLen, 1);
  // Here the later track wins: 6 and 3 come from track two, not 3 and 2 from track one.
  const std::array<std::uint8_t, 5> sig = {0, 6, 3, 24, 8};
  EXPECT_EQ(song::Song->TimeSig, sig);
}

TEST_F(SongTest, SetupSysexEntersTheChainWithAMarker) {
  // With its closing 0xF7 this message is 128 bytes, the longest that is kept. The 129-byte one
  // made from it is left out of the chain and gets no marker.
  const Bytes b128 = [] {
    Bytes b(127, 0x21);
    b.push_back(0xF7);
    return b;
  }();
  Bytes b129 = b128;
  b129.insert(b129.begin(), 0x22);
  Trk one;
  // The last sysex follows the track's first note, so it is not a set-up message and does not
  // enter the chain.
  one.Sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).Sysex(5, b128).Sysex(0, b129).Ev(0, {0x90, 60, 1}).Sysex(0, {1, 0xF7}).End();
  Trk two;
  two.Sysex(10, {0x43, 0xF7}).End();
  ASSERT_EQ(Load(Smf(1, 96, {one, two})), song::IS_OK);
  std::vector<Bytes> chain;
  std::vector<int> lengths;
  for (const song::VQx* x = song::FirstXMsg; x; x = x->Next) {
    // The payload starts at index 1, and DataLength counts the element before it but not the 0xF7,
    // which is not stored. Four payload bytes therefore give a length of 5.
    chain.emplace_back(x->XAry.begin() + 1, x->XAry.begin() + x->DataLength);
    lengths.push_back(x->DataLength);
  }
  const std::vector<Bytes> expected = {{0x7E, 0x7F, 0x09, 0x01}, Bytes(127, 0x21), {0x43}};
  EXPECT_EQ(chain, expected);
  EXPECT_EQ(lengths, (std::vector<int>{5, 128, 2}));
  std::vector<Stamped> markers;
  for (const Stamped& e : TrackEvents(*song::Song))
    if (e.status == VQ_SYSX) markers.push_back(e);
  // The second data byte is the message's place in the chain, counted from 1. The marker at 10
  // comes after track one's note at 5, so "before the first note" is judged within each track.
  const std::vector<Stamped> expected_markers = {{0, VQ_SYSX, 0, 1}, {5, VQ_SYSX, 0, 2}, {10, VQ_SYSX, 0, 3}};
  EXPECT_EQ(markers, expected_markers);
}

TEST_F(SongTest, RhythmPartsFollowDataSetMessagesOnlyInVqMode) {
  auto part = [](std::uint8_t address, std::uint8_t value) {
    return Bytes{0x41, 0x10, 0x42, 0x12, 0x40, address, 0x15, value, 0x00, 0xF7};
  };
  // In the expected result address 0x13 makes channel 3 a drum channel and 0x19 channel 9, the
  // value 0 at 0x1A leaves channel 10 normal, and 0x05, outside the 0x1n range, does nothing.
  const Bytes file = Smf(0, 96, {Trk().Sysex(0, part(0x19, 0x02)).Sysex(0, part(0x13, 0x01)).Sysex(0, part(0x1A, 0x00))
                                     .Sysex(0, part(0x05, 0x01)).Ev(0, {0x90, 60, 1}).End()});
  struct Case {
    std::uint8_t mode;
    // Unused places hold -1, which matches no channel. In the other mode just channel 9 is a drum
    // channel, whatever the messages say.
    int drum_channels[3];
  } cases[] = {{song::MIDI_VQ, {3, 9, -1}}, {song::MIDI_GM, {9, -1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    song::DriverMode = c.mode;
    ASSERT_EQ(Load(file), song::IS_OK);
    for (int n = 0; n < 16; ++n) {
      const bool drum = std::find(std::begin(c.drum_channels), std::end(c.drum_channels), n) != std::end(c.drum_channels);
      EXPECT_EQ(song::ChAssign[n], drum ? song::Drum : song::Normal) << n;
    }
  }
  song::DriverMode = song::MIDI_GM;
}

TEST_F(SongTest, NotesMarkTheirChannelsAndFixTheFirstNote) {
  ASSERT_EQ(Load(Smf(0, 96, {Trk().Ev(0, {0x83, 60, 64}).Ev(0, {0xB5, 7, 1}).Ev(1, {0x95, 60, 0}).End()})),
            song::IS_OK);
  EXPECT_EQ(song::SFEvent, 1);  // a note-off counts: it is a note-on of velocity 0
  EXPECT_EQ(ChannelEvents(*song::Song)[0], (Stamped{0, 0x93, 60, 0}));
  for (int n = 0; n < 16; ++n) {
    // Channel 3 has nothing but a note-off and channel 5 a note-on of velocity 0, and both count
    // as used.
    const bool used = n == 3 || n == 5;
    EXPECT_EQ(song::OMS[n], used ? song::OMS_ON : song::OMS_MUTE) << n;
    EXPECT_EQ(song::ChannelIns[n].Value, used ? 0 : song::NO_PROGRAM) << n;
    // Channel 5 gets 100 although its track sets volume 1: loading gives used channels a default
    // and does not apply their controllers.
    EXPECT_EQ(song::ChannelVol[n].Value, used ? 100 : 0) << n;
  }
  EXPECT_EQ(song::OrigOMS, song::OMS);
  ASSERT_EQ(Load(Smf(0, 96, {Trk().Ev(0, {0xB0, 7, 1}).Ev(0, {0xC0, 1}).End(5)})), song::IS_OK);
  EXPECT_EQ(song::SFEvent, 2);  // no note: the events before the end of track
}

TEST_F(SongTest, Format1TracksMergeInTimeOrderWithControllersFirst) {
  Trk one;
  one.TempoUs(0, 500000).Ev(0, {0x90, 60, 100}).Ev(10, {0x90, 60, 0}).End(5);
  Trk two;
  two.Ev(0, {0xB1, 7, 90}).Ev(0, {0x91, 64, 100}).Ev(30, {0x91, 64, 0}).End(0);
  Trk three;
  three.Ev(0, {0x92, 67, 100}).Ev(10, {0xC2, 4}).End(100);
  ASSERT_EQ(Load(Smf(1, 96, {one, two, three})), song::IS_OK);
  // Each track's former end stays as a dummy, at 15, 30 and 110, which keeps the trailing time.
  // One end of track closes the merged list.
  const std::vector<Stamped> expected = {
      {0, VQ_TEMPO, 0, 192},  {0, 0xB1, 7, 90},     {0, 0x92, 67, 100},  // among note-ons the later track wins
      {0, 0x91, 64, 100},     {0, 0x90, 60, 100},   {10, 0xC2, 4, 0},    // controllers before notes
      {10, 0x90, 60, 0},      {15, VQ_DUMMY, 0, 0}, {30, 0x91, 64, 0},
      {30, VQ_DUMMY, 0, 0},   {110, VQ_DUMMY, 0, 0}, {110, VQ_EOT, 0, 0},
  };
  EXPECT_EQ(TrackEvents(*song::Song), expected);
  EXPECT_EQ(song::Song->ntrack, 1);
  // The tempo and the controller of channel 1 come first, so the first note is event 3.
  EXPECT_EQ(song::SFEvent, 3);
  EXPECT_EQ(song::NEvents, static_cast<std::int32_t>(expected.size()));
  // NEvents counts the end of track, 12 in all, and XEvt leaves it out.
  EXPECT_EQ(song::XEvt, static_cast<std::int32_t>(expected.size()) - 1);
  EXPECT_EQ(song::Time, 110 * 5208);
}

TEST_F(SongTest, MergeCrossesBlockBoundariesOfEveryTrack) {
  // Interleaved tracks of 1500 and 2100 events: each source block is
  // consumed and released while the other track still runs.
  Trk a = Notes(1500, 2), b = Notes(2100, 3);
  ASSERT_EQ(Load(Smf(1, 96, {a.End(), b.End()})), song::IS_OK);
  const auto events = TrackEvents(*song::Song);
  // The 3 extra events are the two former track ends and the one final end of track.
  ASSERT_EQ(events.size(), 1500u + 2100u + 3u);
  for (std::size_t i = 1; i < events.size(); ++i) ASSERT_LE(events[i - 1].at, events[i].at);
  // The second track is the longer one: 2100 * 3 = 6300 ticks against 1500 * 2 = 3000.
  EXPECT_EQ(events.back().at, 6300);
  song::DisposeIT();
  // A source block that the merge did not release would still count as used heap here, after the
  // song itself is gone.
  EXPECT_EQ(machine_->heap().Used(), 0u);
}

}  // namespace
}  // namespace song_test
