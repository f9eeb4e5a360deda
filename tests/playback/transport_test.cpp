#include "playback_fixture.h"

namespace playback_test {
namespace {

// A note held from 0 to 3 s on channel 0 with modulation 16 at 0.5 s,
// modulation 32 and program 7 at 1 s, and a second note at 4 s.
Bytes HeldNoteSong() {
  Bytes events = Tempo120();
  for (std::uint8_t b : {0x00, 0x90, 0x3C, 0x40,                   // 0 s
                         0x60, 0xB0, 0x01, 0x10,                   // 0.5 s
                         0x60, 0xB0, 0x01, 0x20, 0x00, 0xC0, 0x07,  // 1 s
                         0x83, 0x00, 0x80, 0x3C, 0x40,              // 3 s (delta 384)
                         0x81, 0x40, 0x90, 0x3E, 0x40,              // 4 s (delta 192)
                         0x60, 0x80, 0x3E, 0x40}) {
    events.push_back(b);
  }
  return MidiFile(events);
}

class Transport : public PlaybackTest {};

TEST_F(Transport, TimerSlotsStayRightThroughPlayPauseStop) {
  LoadSong("held.mid", HeldNoteSong());
  const int idle = playback::Tm_ActiveCount();
  playback::Play();
  const int playing = playback::Tm_ActiveCount();
  EXPECT_EQ(playing, idle + 1);
  for (int round = 0; round < 2; ++round) {
    if (round > 0) {
      playback::Play();
      EXPECT_EQ(playback::Tm_ActiveCount(), playing);
    }
    RunMainLoop(100);
    playback::Pause();
    EXPECT_TRUE(playback::PAUSED);
    EXPECT_EQ(playback::Tm_ActiveCount(), playing - 1);
    playback::Stop();
    EXPECT_FALSE(playback::PLAYING);
    EXPECT_FALSE(playback::PAUSED);
    EXPECT_EQ(playback::Tm_ActiveCount(), playing - 1);
  }
}

TEST_F(Transport, SeekingIntoANoteChasesStateWithoutSoundingIt) {
  LoadSong("held.mid", HeldNoteSong());
  Take();
  playback::ToTime = 2000000;
  playback::Play();
  const Bytes chased = Take();
  EXPECT_FALSE(Contains(chased, {0x90, 0x3C, 0x40}));
  EXPECT_FALSE(Contains(chased, {0xB0, 0x01, 0x10}));
  EXPECT_EQ(CountOf(chased, {0xB0, 0x01, 0x20}), 1);
  EXPECT_EQ(CountOf(chased, {0xC0, 0x07}), 1);
  // The program goes out before the controllers, as the chase orders them.
  const Bytes program{0xC0, 0x07};
  const Bytes modulation{0xB0, 0x01, 0x20};
  EXPECT_LT(std::search(chased.begin(), chased.end(), program.begin(), program.end()),
            std::search(chased.begin(), chased.end(), modulation.begin(), modulation.end()));
  RunMainLoop(2500);
  EXPECT_TRUE(Contains(Take(), {0x90, 0x3E, 0x40}));
}

TEST_F(Transport, StartBlockOfZeroEventsSendsOnlyVolumeAndKeyShift) {
  LoadSong("held.mid", HeldNoteSong());
  Take();
  playback::SendStartBlock(0);
  EXPECT_EQ(Take().size(), 11u + 15u * 9u);
}

// The start block of a General MIDI module: master volume 127 (checksum
// (128 - (0x44 + 0x7F) mod 128) mod 128 = 0x3D), key shift 0 as coarse tuning
// 0x40 on every channel but the rhythm channel, then the chased state.
Bytes GmStartBlock(const Bytes& chased) {
  Bytes out{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7};
  for (std::uint8_t n = 0; n < 16; ++n) {
    if (n == 9) continue;
    for (std::uint8_t b : {0xB0, 0x65, 0x00, 0x64, 0x02, 0x06, 0x40, 0x26, 0x11}) {
      out.push_back(b == 0xB0 ? static_cast<std::uint8_t>(0xB0 | n) : b);
    }
  }
  out.insert(out.end(), chased.begin(), chased.end());
  return out;
}

// Each song is loaded after the one before has played to its end, which is
// also how the first song of a run starts: the sequencer is past an end.
TEST_F(Transport, StartBlockChasesTheSetUpBeforeTheFirstNote) {
  struct Case {
    const char* name;
    Bytes events;
    Bytes chased;
    Bytes first_tick;
  } cases[] = {
      {"program 0 on a note channel",
       {0x00, 0xC1, 0x00, 0x00, 0x91, 0x3C, 0x40, 0x60, 0x81, 0x3C, 0x00},
       {0xC1, 0x00},
       {0x91, 0x3C, 0x40}},
      {"program before volume, as the slots stand",
       {0x00, 0xB0, 0x07, 0x50, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00},
       {0xC0, 0x05, 0xB0, 0x07, 0x50},
       {0x90, 0x3C, 0x40}},
      {"only the last of two volumes",
       {0x00, 0xB4, 0x07, 0x10, 0x00, 0xB4, 0x07, 0x50, 0x00, 0x94, 0x3C, 0x40, 0x60, 0x84, 0x3C, 0x00},
       {0xB4, 0x07, 0x50},
       {0xB4, 0x07, 0x10, 0xB4, 0x07, 0x50, 0x94, 0x3C, 0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSong("case.mid", MidiFile(c.events));
    const Bytes load = Take();
    const Bytes block = GmStartBlock(c.chased);
    ASSERT_GE(load.size(), block.size());
    EXPECT_EQ(Bytes(load.end() - static_cast<long>(block.size()), load.end()), block);
    playback::Play();
    RunMainLoop(50);
    EXPECT_EQ(Take(), c.first_tick);
    RunMainLoop(1000);
    EXPECT_FALSE(playback::PLAYING) << "played to its end";
    EXPECT_EQ(playback::NodeLength & 0xFF00, 0xFF00) << "left past the end, as the next load finds it";
  }
}

TEST_F(Transport, NewSongStartsAtItsStartNotWhereTheLastOneStopped) {
  // A: 40 s of half-second notes at 120 beats per minute. The seek lands on
  // the first event at or after 30 s.
  Bytes a;
  for (int i = 0; i < 80; ++i) {
    for (std::uint8_t b : {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00}) a.push_back(b);
  }
  LoadSong("a.mid", MidiFile(a));
  playback::ToTime = 30000000;
  playback::Play();
  RunMainLoop(200);
  playback::Stop();
  EXPECT_EQ(playback::ToTime, playback::CalcTime) << "the next play goes on from where this one stopped";
  EXPECT_GE(playback::ToTime, 30000000);
  EXPECT_LE(playback::ToTime, 31000000);
  LoadSong("b.mid", MidiFile({0x00, 0x90, 0x3E, 0x40, 0x60, 0x80, 0x3E, 0x00}));
  EXPECT_EQ(playback::ToTime, 0);
  Take();
  playback::Play();
  RunMainLoop(50);
  EXPECT_EQ(Take(), (Bytes{0x90, 0x3E, 0x40})) << "B's first note at once";
}

TEST_F(Transport, PlayAfterWindingToTheEndStopsAtOnce) {
  LoadSong("held.mid", HeldNoteSong());
  playback::FastForward();
  EXPECT_TRUE(playback::FFrw);
  RunMainLoop(2000);
  EXPECT_FALSE(playback::FFrw);
  EXPECT_EQ(playback::ToTime, song::Song->Time[1]);
  const int idle = playback::Tm_ActiveCount();
  playback::Play();
  RunMainLoop(50);  // the first tick meets the end of the song
  EXPECT_FALSE(playback::PLAYING);
  EXPECT_EQ(playback::Tm_ActiveCount(), idle);
}

TEST_F(Transport, RewindFromOneAndAHalfSecondsReachesTheStart) {
  LoadSong("held.mid", HeldNoteSong());
  playback::ToTime = 1500000;
  playback::Reverse();
  RunMainLoop(500);
  EXPECT_EQ(playback::ToTime, 0);
  EXPECT_FALSE(playback::Rew);
}

TEST_F(Transport, ConvertTime) {
  struct Case {
    std::int32_t us;
    const char* text;
  } cases[] = {{0, "00:00"}, {187000000, "03:07"}, {65000000, "01:05"}, {599999999, "09:59"}};
  for (const auto& c : cases) EXPECT_EQ(playback::ConvertTime(c.us), c.text);
}

TEST_F(Transport, ShufflePlaysEverySongOncePerCycle) {
  for (const char* name : {"LIB/one.mid", "LIB/two.mid", "LIB/three.mid"}) {
    Bytes events = Tempo120();
    for (std::uint8_t b : {0x00, 0x90, 0x3C, 0x40, 0x30, 0x80, 0x3C, 0x40}) events.push_back(b);
    const Bytes file = MidiFile(events);
    root_.WriteFile(name, std::string(file.begin(), file.end()));
  }
  static std::vector<std::string> loaded;
  loaded.clear();
  playback::SetTransportScreenHooks({.open_reading = [](const std::string& name) { loaded.push_back(name); }});
  ASSERT_EQ(machine_->dos().ChangeDir("C:\\LIB"), 0);
  playback::SearchShuffle();
  for (int i = 0; i < 200 && loaded.size() < 6; ++i) RunMainLoop(100);
  playback::SetTransportScreenHooks({});
  ASSERT_GE(loaded.size(), 6u);
  const std::set<std::string> first(loaded.begin(), loaded.begin() + 3);
  const std::set<std::string> second(loaded.begin() + 3, loaded.begin() + 6);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(second.size(), 3u);
}

}  // namespace
}  // namespace playback_test
