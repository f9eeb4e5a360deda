// The OPL3 synthesizer sleeps while the chip is silent. The same register
// writes at the same instants, rendered once with sleeping and once without,
// must give the same WAV file byte for byte: the wake-ups land on the same
// tremolo, vibrato, noise and envelope clock as continuous rendering, and
// the high-pass decays across the sleep as it would.
#include <gtest/gtest.h>

#include <vector>

#include "host/audio_engine.h"
#include "host/audio_opl3.h"
#include "host/wav_writer.h"
#include "sound/sound_test_util.h"

namespace {

using sound_test::ReadFile;
using sound_test::ReadWav;
using sound_test::TempDir;

struct Write {
  double ms;  // PC time
  int bank;
  std::uint8_t reg, value;
};

// Sound, then silence long enough to sleep, several times over. Each sound
// leaves the chip differently: a held phase on the negative half of a wave
// (a DC step for the high-pass), rhythm mode on the noise generator, the
// second bank.
const std::vector<Write> kScore = {
    {0.0, 1, 0x05, 0x01},  // OPL3 mode
    // Channel 0: feedback, square-wave carrier, tremolo and vibrato at full
    // depth, a slow attack (its steps follow the envelope clock).
    {300.0123, 0, 0xBD, 0xC0},
    {300.0123, 0, 0x20, 0xE1},
    {300.0123, 0, 0x23, 0xE1},
    {300.0123, 0, 0x40, 0x18},
    {300.0123, 0, 0x43, 0x00},
    {300.0123, 0, 0x60, 0x5F},
    {300.0123, 0, 0x63, 0x5F},
    {300.0123, 0, 0x80, 0x0F},
    {300.0123, 0, 0x83, 0x0F},
    {300.0123, 0, 0xE3, 0x06},
    {300.0123, 0, 0xC0, 0x3E},
    {300.0123, 0, 0xA0, 0x41},
    {300.0123, 0, 0xB0, 0x32},
    {700.5, 0, 0xB0, 0x12},  // key off: the release is the fastest
    {760.25, 0, 0xA0, 0x00},
    {760.25, 0, 0xB0, 0x00},  // no frequency: the phases stop
    // A write that changes nothing wakes the chip; it goes back to sleep.
    {1500.0, 0, 0x40, 0x18},
    // 2.2 s later (past the 16-bit envelope clock's wrap): the hi-hat and
    // snare drum of rhythm mode, on channel 7's frequency and the noise.
    {2960.777, 0, 0x31, 0x01},
    {2960.777, 0, 0x34, 0x01},
    {2960.777, 0, 0x51, 0x00},
    {2960.777, 0, 0x54, 0x00},
    {2960.777, 0, 0x71, 0xF4},
    {2960.777, 0, 0x74, 0xF4},
    {2960.777, 0, 0x91, 0x0F},
    {2960.777, 0, 0x94, 0x0F},
    {2960.777, 0, 0xC7, 0x30},
    {2960.777, 0, 0xC8, 0x30},
    {2960.777, 0, 0xA7, 0x80},
    {2960.777, 0, 0xB7, 0x09},
    {2960.777, 0, 0xBD, 0xE9},
    {3200.0, 0, 0xBD, 0xE0},
    {3300.0, 0, 0xBD, 0xC0},
    {3300.0, 0, 0xA7, 0x00},
    {3300.0, 0, 0xB7, 0x00},
    // Bank 1, channel 2, after an odd stretch of silence.
    {4433.3333, 1, 0x22, 0xC2},
    {4433.3333, 1, 0x25, 0xC1},
    {4433.3333, 1, 0x42, 0x20},
    {4433.3333, 1, 0x45, 0x00},
    {4433.3333, 1, 0x62, 0xA4},
    {4433.3333, 1, 0x65, 0xA4},
    {4433.3333, 1, 0x82, 0x2F},
    {4433.3333, 1, 0x85, 0x2F},
    {4433.3333, 1, 0xE5, 0x01},
    {4433.3333, 1, 0xC2, 0x34},
    {4433.3333, 1, 0xA2, 0x98},
    {4433.3333, 1, 0xB2, 0x36},
    {4800.0, 1, 0xB2, 0x16},
    {4900.0, 1, 0xA2, 0x00},
    {4900.0, 1, 0xB2, 0x00},
};
constexpr double kEndMs = 6000.0;

pc::PcTime At(double ms) { return static_cast<pc::PcTime>(ms * pc::kNsPerMs); }

struct Rendered {
  std::int64_t frames_asleep;
  bool asleep_at_end;
};

// Renders the score up to `end_ms` into `path`.
Rendered Render(const std::string& path, host::OplSynth::Sleep sleep, double end_ms = kEndMs) {
  host::AudioEngine engine;
  host::WavWriter wav;
  EXPECT_EQ(wav.Open(path, engine.rate()), "");
  host::OplSynth synth(engine, sleep);
  engine.AddSource(&synth);
  engine.AddOutput(&wav);
  for (const Write& w : kScore) {
    if (w.ms >= end_ms) break;
    // The bindings render every 20 ms of PC time between the writes.
    for (pc::PcTime t = engine.frames_rendered() * pc::kNsPerSecond / engine.rate(); t < At(w.ms);
         t += 20 * pc::kNsPerMs) {
      engine.RenderTo(t);
    }
    synth.OplWrite(At(w.ms), w.bank, w.reg, w.value);
  }
  engine.RenderTo(At(end_ms));
  EXPECT_TRUE(wav.Close());
  return {synth.frames_asleep(), synth.asleep()};
}

std::size_t Frame(double ms) { return static_cast<std::size_t>(ms * host::kAudioRate / 1000.0); }

TEST(OplSleep, SleepingGivesTheSameWavByteForByte) {
  TempDir dir;
  const std::string awake_path = dir.File("awake.wav");
  const std::string sleeping_path = dir.File("sleeping.wav");
  EXPECT_EQ(Render(awake_path, host::OplSynth::Sleep::kNever).frames_asleep, 0);
  const std::int64_t slept = Render(sleeping_path, host::OplSynth::Sleep::kWhenSilent).frames_asleep;

  const auto wav = ReadWav(sleeping_path);
  ASSERT_TRUE(wav.valid);
  ASSERT_EQ(wav.frames(), Frame(kEndMs));
  // Every sound of the score is there, so the comparison covers each wake.
  EXPECT_EQ(sound_test::PeakAbs(wav, 0, Frame(300)), 0) << "a chip after power-on is silent";
  EXPECT_GT(sound_test::PeakAbs(wav, Frame(320), Frame(700)), 1000);
  EXPECT_GT(sound_test::PeakAbs(wav, Frame(2961), Frame(3200)), 1000);
  EXPECT_GT(sound_test::PeakAbs(wav, Frame(4434), Frame(4800)), 1000);
  // Silent stretches: 0..300, about 760..2960, 3300..4433 and 4900..6000
  // ms; the chip sleeps through most of them.
  EXPECT_GT(slept, static_cast<std::int64_t>(Frame(4000)));

  const std::string awake = ReadFile(awake_path);
  const std::string sleeping = ReadFile(sleeping_path);
  ASSERT_EQ(awake.size(), sleeping.size());
  std::size_t first_difference = 0;
  while (first_difference < awake.size() && awake[first_difference] == sleeping[first_difference]) {
    ++first_difference;
  }
  EXPECT_EQ(first_difference, awake.size()) << "first difference at frame " << (first_difference - 44) / 4;
}

TEST(OplSleep, TheHighPassTailPlaysOutWhileTheChipSleeps) {
  // Channel 0 stops with its operators' phases held; the high-pass is still
  // answering the last of the note then. The chip is asleep while that tail
  // decays, so the byte-for-byte comparison above covers the filter's decay
  // across a sleep.
  TempDir dir;
  const std::string path = dir.File("tail.wav");
  EXPECT_TRUE(Render(path, host::OplSynth::Sleep::kWhenSilent, 770.0).asleep_at_end);
  const auto wav = ReadWav(path);
  ASSERT_TRUE(wav.valid);
  EXPECT_GT(sound_test::PeakAbs(wav, Frame(762), Frame(770)), 0);
}

}  // namespace
