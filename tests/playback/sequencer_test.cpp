#include "playback_fixture.h"

namespace playback_test {
namespace {

// Tempo 120; program 5, volume 80, two notes on channels 0 and 1 at tick 0;
// their note-offs and a repeated volume 80 at tick 96 (0.5 s); volume 70 at
// tick 192 (1 s).
Bytes TwoChannelSong() {
  Bytes events = Tempo120();
  for (std::uint8_t b : {0x00, 0xC0, 0x05, 0x00, 0xB0, 0x07, 0x50, 0x00, 0x90, 0x3C, 0x40, 0x00, 0x91, 0x40, 0x40,
                         0x60, 0x80, 0x3C, 0x40, 0x00, 0x81, 0x40, 0x40, 0x00, 0xB0, 0x07, 0x50, 0x60, 0xB0, 0x07,
                         0x46}) {
    events.push_back(b);
  }
  return MidiFile(events);
}

class Sequencer : public PlaybackTest {};

TEST_F(Sequencer, SameTickEventsGoOutTogetherInStoredOrder) {
  LoadSong("two.mid", TwoChannelSong());
  Take();
  playback::Play();
  ASSERT_TRUE(playback::PLAYING);
  RunMainLoop(100);
  // Both notes of tick 0 in the first tick, in file order.
  EXPECT_TRUE(Contains(Take(), {0x90, 0x3C, 0x40, 0x91, 0x40, 0x40}));
  RunMainLoop(1500);
  const Bytes rest = Take();
  EXPECT_TRUE(Contains(rest, {0x90, 0x3C, 0x00, 0x91, 0x40, 0x00}));
  EXPECT_FALSE(Contains(rest, {0xB0, 0x07, 0x50}));  // equal to the value held
  EXPECT_EQ(CountOf(rest, {0xB0, 0x07, 0x46}), 1);
}

TEST_F(Sequencer, MuteAndSoloFilterNotesButNotControllers) {
  LoadSong("two.mid", TwoChannelSong());
  struct Case {
    std::array<std::uint8_t, 2> oms;
    std::uint16_t solo;
    bool channel0;
    bool channel1;
  } cases[] = {
      {{song::OMS_ON, song::OMS_MUTE}, 0, true, false},
      {{song::OMS_SOLO, song::OMS_ON}, 1, true, false},
      {{song::OMS_ON, song::OMS_SOLO}, 1, false, true},
  };
  for (const auto& c : cases) {
    playback::ToTime = 0;
    song::OMS[0] = c.oms[0];
    song::OMS[1] = c.oms[1];
    song::SoloNum = c.solo;
    song::ChannelVol[0].Value = 0;  // so that the song's volume events go out again
    Take();
    playback::Play();
    RunMainLoop(1500);
    const Bytes sent = Take();
    EXPECT_EQ(Contains(sent, {0x90, 0x3C, 0x40}), c.channel0);
    EXPECT_EQ(Contains(sent, {0x90, 0x3C, 0x00}), c.channel0);  // note-offs follow the same rule
    EXPECT_EQ(Contains(sent, {0x91, 0x40, 0x40}), c.channel1);
    EXPECT_TRUE(Contains(sent, {0xB0, 0x07, 0x46}));
    playback::Stop();
  }
}

TEST_F(Sequencer, LockedVolumeIsNotTakenFromTheSong) {
  LoadSong("two.mid", TwoChannelSong());
  song::ChannelVol[0].Value = 30;  // as the volume slider does
  playback::SendMessage(0xB0, 7, 30);
  Take();
  playback::Play();
  RunMainLoop(1500);
  EXPECT_FALSE(Contains(Take(), {0xB0, 0x07, 0x46}));
  EXPECT_EQ(song::ChannelVol[0].Value, 30);
}

TEST_F(Sequencer, FixedTempoKeepsTheRateButSongTempoStillCounts) {
  LoadSong("two.mid", TwoChannelSong());
  song::TempoAllow = false;
  song::Calc = 3000;
  playback::TOFS = 0;
  playback::Play();
  RunMainLoop(50);
  EXPECT_EQ(song::Calc, 3000u);
  EXPECT_EQ(playback::Tm_Slot(playback::MusicID).Speed, 3000u);
  EXPECT_EQ(playback::TOFS, 1000000 / 192);
  EXPECT_EQ(song::Orig_Calc, 1193180u / 192);
}

TEST_F(Sequencer, VerySlowTempoGivesAPeriodAboveSixteenBits) {
  // 8 s per quarter note (7.5 beats per minute): T = 12 ticks per second,
  // a period of 1193180 / 12 = 99431.67, to the nearest count 99432.
  Bytes events{0x00, 0xFF, 0x51, 0x03, 0x7A, 0x12, 0x00, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40};
  LoadSong("slow.mid", MidiFile(events));
  playback::Play();
  RunMainLoop(500);
  ASSERT_TRUE(playback::PLAYING);
  EXPECT_EQ(song::Calc, 99432u);
  EXPECT_EQ(playback::Tm_Slot(playback::MusicID).Speed, 99432u);
  RunMainLoop(8500);  // the quarter note lasts 8 s at 12 ticks per second
  EXPECT_FALSE(playback::PLAYING);
}

TEST_F(Sequencer, EndOfSongStopsExactlyOnce) {
  LoadSong("two.mid", TwoChannelSong());
  Take();
  playback::Play();
  RunMainLoop(3000);
  EXPECT_FALSE(playback::PLAYING);
  EXPECT_FALSE(playback::MusicRunning);
  EXPECT_EQ(CountOf(Take(), {0xB0, 0x78, 0x00, 0x79, 0x00, 0x0B, 0x7F}), 1);
}

TEST_F(Sequencer, MailboxWaitEndsWhenTheSongEnds) {
  LoadSong("two.mid", TwoChannelSong());
  playback::PLAYING = true;
  playback::MusicRunning = true;
  playback::GetMessage = true;  // a message no tick will ever take
  machine_->scheduler().Schedule(machine_->Now() + pc::MsToNs(10), [] { playback::MusicRunning = false; });
  Take();
  playback::SendMessage(0xB3, 10, 20);
  EXPECT_EQ(Take(), (Bytes{0xB3, 10, 20}));
  playback::PLAYING = false;
  playback::GetMessage = false;
}

TEST_F(Sequencer, MailboxCarriesMessagesWhilePlaying) {
  LoadSong("two.mid", TwoChannelSong());
  playback::Play();
  RunMainLoop(20);
  Take();
  playback::SendMessage(0xB5, 91, 99);
  EXPECT_TRUE(playback::GetMessage);
  RunMainLoop(20);
  EXPECT_FALSE(playback::GetMessage);
  EXPECT_TRUE(Contains(Take(), {0xB5, 91, 99}));
}

}  // namespace
}  // namespace playback_test
