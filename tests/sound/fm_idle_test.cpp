// The FM synthesizer on the real OPL3: voices with nothing left to sound
// hold F-number 0, so the chip can sleep, and never before their release
// has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "drivers/fm/fm_synth.h"
#include "host/audio_engine.h"
#include "host/audio_opl3.h"

namespace {

// 5681 timer counts at 1 193 180 Hz.
constexpr pc::PcTime kTickNs = 5681LL * pc::kNsPerSecond / 1193180;

class OplPorts : public fm::ChipPortsType {
 public:
  explicit OplPorts(host::OplSynth& opl) : opl_(opl) {}
  void PortOut(std::uint16_t port, std::uint8_t value) override {
    const int offset = port - fm::kDefaultPortBase;
    if (offset < 0 || offset > 3) return;
    if (offset % 2 == 0) {
      address_[offset / 2] = value;
    } else {
      opl_.OplWrite(now, offset / 2, address_[offset / 2], value);
    }
  }
  std::uint8_t PortIn(std::uint16_t) override { return 0; }
  void DisableInterrupts() override {}
  void EnableInterrupts() override {}

  pc::PcTime now = 0;

 private:
  host::OplSynth& opl_;
  std::array<std::uint8_t, 2> address_{};
};

class FmIdle : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.AddSource(&opl_);
    synth_.InitChip();
  }
  void Tick() {
    synth_.Tick();
    ports_.now += kTickNs;
    engine_.RenderTo(ports_.now);
  }
  void Send(std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) synth_.Put(b);
  }

  host::AudioEngine engine_;
  host::OplSynth opl_{engine_};
  OplPorts ports_{opl_};
  fm::FmSynth synth_{ports_};
};

TEST_F(FmIdle, AnOpenedChipWithNothingPlayingSleeps) {
  for (int i = 0; i < 20; ++i) Tick();
  for (int v = 0; v < fm::kVoiceCount; ++v) {
    EXPECT_TRUE(synth_.Held(v)) << "voice " << v;
    EXPECT_EQ(synth_.Shadow(v / 9, 0xA0 + v % 9), 0) << "voice " << v;
    EXPECT_EQ(synth_.Shadow(v / 9, 0xB0 + v % 9), 0) << "voice " << v;
  }
  EXPECT_TRUE(opl_.asleep());
}

// The slower of a patch's two release rates (0x80 low nibble).
int SlowestRelease(const fm::PatchType& patch) {
  return std::min(patch.bytes[fm::kPatchModSustain] & 0x0F, patch.bytes[fm::kPatchModSustain + 1] & 0x0F);
}

TEST_F(FmIdle, AReleasedVoiceIsHeldOnlyAfterItsLongestReleaseAndThenTheChipSleeps) {
  // A release over the whole 96 dB lasts 39.28 s at rate 1, half as long per
  // step: the hold may not come before that, and should come within twice.
  // Rates up to 3 would take minutes to render.
  const int rates[] = {15, 11, 8, 6, 4};
  int tried = 0;
  for (const int rate : rates) {
    int program = -1;
    for (int p = 0; p < 128 && program < 0; ++p) {
      if (SlowestRelease(fm::PatchTable[p]) == rate) program = p;
    }
    if (program < 0) continue;  // the patch table has no program this slow
    ++tried;
    SCOPED_TRACE("release rate " + std::to_string(rate) + ", program " + std::to_string(program));
    Send({0xC0, static_cast<std::uint8_t>(program), 0x90, 60, 127});
    int voice = -1;
    for (int v = 0; v < fm::kVoiceCount; ++v) {
      if (synth_.VoiceEntry(v).Priority != 0) voice = v;
    }
    ASSERT_GE(voice, 0);
    EXPECT_FALSE(synth_.Held(voice));
    for (int i = 0; i < 40; ++i) Tick();
    Send({0x80, 60, 0});
    const std::uint16_t released_at = synth_.VoiceState(voice).FreqReg;
    const double longest_ms = 39280.0 / (1 << (rate - 1));
    int ticks = 0;
    while (!synth_.Held(voice) && ticks < 100000) {
      // Until the hold the release goes on at the note's frequency.
      EXPECT_EQ(synth_.Shadow(voice / 9, 0xB0 + voice % 9), released_at >> 8) << "tick " << ticks;
      Tick();
      ++ticks;
    }
    const double held_ms = ticks * kTickNs / 1e6;
    EXPECT_GE(held_ms, longest_ms);
    EXPECT_LE(held_ms, 2 * longest_ms + 20);
    EXPECT_EQ(synth_.Shadow(voice / 9, 0xA0 + voice % 9), 0);
    EXPECT_EQ(synth_.Shadow(voice / 9, 0xB0 + voice % 9), 0);
    // Every envelope was already off: the chip sleeps at once.
    Tick();
    EXPECT_TRUE(opl_.asleep());
    // Held voices play again at their notes.
    for (int v = 0; v < fm::kVoiceCount; ++v) Send({0x90, static_cast<std::uint8_t>(40 + v), 127});
    for (int v = 0; v < fm::kVoiceCount; ++v) {
      EXPECT_FALSE(synth_.Held(v));
      EXPECT_NE(synth_.VoiceState(v).FreqReg, 0);
      EXPECT_EQ(synth_.Shadow(v / 9, 0xB0 + v % 9), 0x20 | (synth_.VoiceState(v).FreqReg >> 8));
      EXPECT_EQ(synth_.Shadow(v / 9, 0xA0 + v % 9), synth_.VoiceState(v).FreqReg & 0xFF);
    }
    Send({0xB0, 123, 0});
    for (int i = 0; i < 2 * 8250 + 10; ++i) synth_.Tick();  // every voice back to held
  }
  EXPECT_GE(tried, 3) << "too few release rates in the patch table to test";
}

TEST_F(FmIdle, AReleaseThatNeverEndsIsNeverHeld) {
  // A patch whose release rate is 0 would sound on for ever.
  int program = -1;
  for (int p = 0; p < 128 && program < 0; ++p) {
    if (SlowestRelease(fm::PatchTable[p]) == 0) program = p;
  }
  if (program < 0) GTEST_SKIP() << "no program of the patch table has release rate 0";
  Send({0xC0, static_cast<std::uint8_t>(program), 0x90, 60, 127, 0x80, 60, 0});
  for (int i = 0; i < 20000; ++i) synth_.Tick();  // 95 s, no need to render it
  EXPECT_FALSE(synth_.Held(0));
  EXPECT_NE(synth_.Shadow(0, 0xA0) | synth_.Shadow(0, 0xB0), 0);
}

}  // namespace
