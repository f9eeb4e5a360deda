// The FM synthesizer driven byte by byte as the host drives it, checked on
// the register writes that reach the chip's ports.
#include "drivers/fm/fm_synth.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drivers/fm/fm_tables.h"
#include "fm/fm_test_chip.h"

namespace {

using fm_test::Freq;
using fm_test::FreqOf;
using fm_test::LoggingChip;
using fm_test::PutBytes;
using fm_test::RegsOf;
using fm_test::RegWrite;

// Each test feeds raw MIDI bytes to the synth and reads the result back from the fake chip's
// registers or from the synth's own voice and channel records. Construction initialises the chip
// and then empties the log, so a test sees only the writes it causes itself.
class FmSynthTest : public ::testing::Test {
 protected:
  FmSynthTest() {
    synth.InitChip();
    chip.log().clear();
  }
  // The whole register comes back: the low six bits are the attenuation, where 63 is the quietest,
  // and the top two bits are key scaling. Tests that care only about loudness mask with 0x3F.
  int CarrierLevel(int voice) const {
    const auto r = RegsOf(voice);
    return chip.Reg(r.bank, 0x40 + r.car);
  }
  int ModulatorLevel(int voice) const {
    const auto r = RegsOf(voice);
    return chip.Reg(r.bank, 0x40 + r.mod);
  }
  // A voice counts as used while its Priority is not 0. A released voice drops to 0 at once, even
  // though the chip may still be sounding its release.
  int VoicesInUse() const {
    int n = 0;
    for (int v = 0; v < fm::kVoiceCount; ++v) n += synth.VoiceEntry(v).Priority != 0;
    return n;
  }
  // The voice holding a note of a channel, or -1.
  int VoiceOf(int ch, int note) const {
    // The scan stops at the lowest matching voice, so for a doubled note it reports only the first
    // of the two. Voices with Priority 0 are skipped because a released entry may still carry its
    // old channel and note.
    for (int v = 0; v < fm::kVoiceCount; ++v) {
      const fm::VoiceEntryType& e = synth.VoiceEntry(v);
      if (e.Priority != 0 && e.Channel == ch && e.Note == note) return v;
    }
    return -1;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) synth.Tick();
  }

  // The chip is declared before the synth because the synth is constructed with a reference to it;
  // members are built in declaration order.
  LoggingChip chip;
  fm::FmSynth synth{chip};
};

TEST(FmTables, PitchTableAndVibratoRows) {
  struct PitchCase {
    int note;
    int pitch;
  };
  // An octave is 343 units. Notes 0 to 11 repeat the values of 12 to 23, and 108 repeats 96,
  // because the chip has only blocks 0 to 7: note 60 is 4 * 343 = 1372, note 107 is 7 * 343 + 304
  // = 2705. The table is also checked past MIDI's last note, 127.
  for (const PitchCase& c : {PitchCase{0, 0}, {11, 304}, {12, 0}, {23, 304}, {24, 343}, {60, 1372}, {69, 1606},
                             {107, 2705}, {108, 2401}, {143, 2705}}) {
    EXPECT_EQ(fm::PitchTable[c.note], c.pitch) << "note " << c.note;
  }
  struct RowCase {
    int row;
    std::array<std::int8_t, 16> values;
  };
  // Sixteen steps make one period, in pitch units. The two halves need not mirror each other: row
  // 10 peaks at 3 but dips to -4, so the values are pinned one by one.
  const RowCase rows[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1}},
      {10, {0, 1, 2, 3, 3, 3, 2, 1, 0, -2, -3, -4, -4, -4, -3, -2}},
      {31, {0, 4, 7, 9, 10, 9, 7, 4, 0, -4, -7, -9, -10, -9, -7, -4}},
      {62, {0, 7, 13, 17, 19, 17, 13, 7, 0, -8, -14, -18, -19, -18, -14, -8}},
  };
  for (const RowCase& c : rows) EXPECT_EQ(fm::VibratoTable[c.row], c.values) << "row " << c.row;
  // Every row is one sine-shaped period whose peak never shrinks with depth.
  for (int r = 0; r < 63; ++r) {
    // Steps 0 and 8 are the zero crossings, step 4 is the peak and step 12 the trough. The vibrato
    // delay test below relies on these positions when it computes the full swing as row[4] -
    // row[12].
    const auto& row = fm::VibratoTable[r];
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[8], 0);
    EXPECT_EQ(*std::max_element(row.begin(), row.end()), row[4]) << r;
    EXPECT_EQ(*std::min_element(row.begin(), row.end()), row[12]) << r;
    for (int k = 1; k < 8; ++k) EXPECT_EQ(row[k], row[8 - k]) << r << "," << k;
    if (r > 0) {
      EXPECT_GE(row[4], fm::VibratoTable[r - 1][4]) << r;
      EXPECT_LE(row[12], fm::VibratoTable[r - 1][12]) << r;
    }
  }
  // A modulation or patch depth is mapped to one of the 63 rows; the full depth 127 must land on
  // the last one, 62, and not run past the table.
  EXPECT_EQ(fm::VibratoRow(1), 0);
  EXPECT_EQ(fm::VibratoRow(63), 31);
  EXPECT_EQ(fm::VibratoRow(127), 62);
}

TEST_F(FmSynthTest, ChipInitialisationWritesEveryRegisterPastTheShadow) {
  // The constructor has already initialised this chip, so every shadow value equals what is about
  // to be written. A complete second log shows that initialisation does not skip unchanged values.
  synth.InitChip();
  const auto& log = chip.log();
  // The terms are the two mode writes to bank 1, registers 0x20 to 0xFF of bank 0 (224), registers
  // 0 and 1 of bank 0, registers 0x20 to 0xF5 of bank 1 (214), and the final 0xBD. The indices
  // below follow from this: the bank 0 block fills entries 2 to 225, the bank 1 block 228 to 441.
  ASSERT_EQ(log.size(), 2u + 224 + 2 + 214 + 1);
  EXPECT_EQ(log[0], (RegWrite{1, 0x05, 0x01}));
  EXPECT_EQ(log[1], (RegWrite{1, 0x04, 0x00}));
  EXPECT_EQ(log[2], (RegWrite{0, 0x20, 0}));
  EXPECT_EQ(log[225], (RegWrite{0, 0xFF, 0}));
  EXPECT_EQ(log[226], (RegWrite{0, 0x00, 0}));
  EXPECT_EQ(log[227], (RegWrite{0, 0x01, 0}));
  EXPECT_EQ(log[228], (RegWrite{1, 0x20, 0}));
  EXPECT_EQ(log[441], (RegWrite{1, 0xF5, 0}));
  EXPECT_EQ(log.back(), (RegWrite{0, 0xBD, 0x40}));
  // Register 0x05 of bank 1 now holds 1 and 0xBD of bank 0 holds 0x40, yet their shadows read 0:
  // these writes go past the shadow without updating it.
  for (int reg = 0; reg < 256; ++reg) EXPECT_EQ(synth.Shadow(0, reg) | synth.Shadow(1, reg), 0) << reg;
  // Zero means that each disabling of interrupts during the writes was paired with an enabling.
  EXPECT_EQ(chip.interrupts_off(), 0);
}

TEST_F(FmSynthTest, NotePitchAndBend) {
  struct Case {
    int note;
    int bend_low, bend_high;  // 0, 64 = centre
    int range;
    Freq expected;
  };
  // The pitch sum is split into block = pitch / 343 and F-number = 343 + pitch % 343. Note 69 has
  // pitch 1606, which gives block 4, remainder 234 and so F-number 577. A bend scales the distance
  // to the note that lies the bend range away, in hundredths, rounded down to whole units.
  const Case cases[] = {
      {60, 0, 64, 2, {4, 343, true}},
      {69, 0, 64, 2, {4, 577, true}},
      {60, 0, 96, 2, {4, 343 + 21, true}},    // +50: 50 * (1414 - 1372) / 100
      {60, 0, 0, 2, {3, 611, true}},          // -100: down a whole tone to 58
      {60, 127, 127, 2, {4, 343 + 41, true}}, // +99
      {60, 0, 0, 12, {3, 343, true}},         // an octave down
      {12, 0, 64, 2, {0, 343, true}},         // low notes share block 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // Controllers 101 and 100 select parameter 0, the bend range, and controller 6 sets it. Range
    // and bend are both in place before the note starts, so its very first frequency is already
    // bent.
    PutBytes(synth, {0xB0, 101, 0, 100, 0, 6, c.range, 0xE0, c.bend_low, c.bend_high});
    PutBytes(synth, {0x90, c.note, 100});
    const int v = VoiceOf(0, c.note);
    ASSERT_GE(v, 0);
    EXPECT_EQ(FreqOf(chip, v), c.expected);
    PutBytes(synth, {0x80, c.note, 0});
    // Only the key-on bit may change on release. If the frequency moved as well, the fading tail
    // of the note would jump in pitch.
    EXPECT_EQ(FreqOf(chip, v), (Freq{c.expected.block, c.expected.fnum, false})) << "released at its frequency";
  }
}

TEST_F(FmSynthTest, BendValuesAndMovingBendRetunesSoundingNotes) {
  struct Case {
    int low, high;
    int bend;
  };
  // The two data bytes form a 14-bit value centred on 8192, scaled to -100..99. High byte 32 gives
  // (4096 - 8192) * 100 / 8192 = -50; the top value gives 8191 * 100 / 8192, cut to 99; a single
  // step above centre is cut to 0.
  for (const Case& c : {Case{0, 0, -100}, {0, 64, 0}, {127, 127, 99}, {0, 32, -50}, {1, 64, 0}}) {
    PutBytes(synth, {0xE3, c.low, c.high});
    EXPECT_EQ(synth.Channel(3).ChannelBend, c.bend) << c.low << "/" << c.high;
  }
  // Both channels play the same key, channel 0 on voice 0 and channel 1 on voice 1, so a bend
  // applied by note number instead of by channel would show up on voice 1.
  PutBytes(synth, {0xE0, 0, 64, 0x90, 60, 100, 0x91, 60, 100});
  PutBytes(synth, {0xE0, 0, 96});
  EXPECT_EQ(FreqOf(chip, 0), (Freq{4, 364, true}));
  EXPECT_EQ(FreqOf(chip, 1), (Freq{4, 343, true})) << "other channel untouched";
}

TEST_F(FmSynthTest, RunningStatusForEveryKind) {
  PutBytes(synth, {0x90, 60, 100, 64, 100, 67, 100});  // three notes, one status byte
  EXPECT_EQ(VoicesInUse(), 3);
  // No status byte is sent here: the 0x90 of the earlier call is still in force, since the running
  // status lives in the synth and not in the call.
  PutBytes(synth, {60, 0, 64, 0});  // note-on with velocity 0 releases
  EXPECT_EQ(VoicesInUse(), 1);
  PutBytes(synth, {0x80, 67, 0});
  EXPECT_EQ(VoicesInUse(), 0);
  PutBytes(synth, {0xB2, 7, 100, 11, 64});
  EXPECT_EQ(synth.Channel(2).ChannelVolume, 100);
  EXPECT_EQ(synth.Channel(2).ChannelExpression, 64);
  // Volume and expression multiply in whole numbers: 100 * 64 / 127 = 50.
  EXPECT_EQ(synth.Channel(2).EffectiveVolume, 100 * 64 / 127);
  // A program change has one data byte, so this is two complete messages and the second one wins.
  PutBytes(synth, {0xC2, 5, 6});
  EXPECT_EQ(synth.Channel(2).ChannelProgram, 6);
  // Two bends follow one status byte, first the lowest and then 96 in the high byte, which is +50.
  // The test would read another value if the bytes were paired wrongly.
  PutBytes(synth, {0xE2, 0, 0, 0, 96});
  EXPECT_EQ(synth.Channel(2).ChannelBend, 50);
  // Key pressure takes two data bytes and channel pressure one, so four messages pass here. The
  // program change that ends the test shows that the parser still finds the next message.
  PutBytes(synth, {0xA2, 60, 10, 60, 20, 0xD2, 5, 6});  // pressure is ignored without losing sync
  PutBytes(synth, {0xC9, 40});
  EXPECT_EQ(synth.Channel(9).ChannelProgram, 0) << "program changes on drum channels are ignored";
  PutBytes(synth, {0xC2, 7});
  EXPECT_EQ(synth.Channel(2).ChannelProgram, 7);
}

TEST_F(FmSynthTest, VoiceAllocationDropsAndSteals) {
  // One note for each of the 18 voices, all on channel 0, so that all voices are taken at the same
  // priority.
  for (int i = 0; i < 18; ++i) PutBytes(synth, {0x90, 40 + i, 100});
  EXPECT_EQ(VoicesInUse(), 18);
  for (int v = 0; v < 18; ++v) EXPECT_EQ(synth.VoiceEntry(v).Note, 40 + v) << "free voices taken in order";
  // With the log emptied, an empty log afterwards proves that a refused note touches no register
  // at all, not even to silence something.
  chip.log().clear();
  PutBytes(synth, {0x90, 70, 100});
  EXPECT_TRUE(chip.log().empty()) << "a 19th note on the same channel is dropped";
  PutBytes(synth, {0x9F, 71, 100});
  EXPECT_TRUE(chip.log().empty()) << "a lower-priority channel cannot steal";

  PutBytes(synth, {0x99, 36, 100});  // drums, highest priority
  // All 18 voices have equal priority, so the tie goes to the first in voice order, voice 0.
  EXPECT_EQ(synth.VoiceEntry(0).Channel, 9);
  EXPECT_EQ(synth.VoiceEntry(0).Note, 36);
  EXPECT_EQ(synth.VoiceEntry(0).Priority, 16);
  const auto r0 = RegsOf(0);
  const auto& log = chip.log();
  ASSERT_FALSE(log.empty());
  // Note 40 has pitch 2 * 343 + 89. Its F-number 432 is 0x1B0, so the top two bits are 1; bit
  // 0x20, key on, is clear. Releasing first matters because the chip starts a new note only when
  // key on goes from 0 to 1.
  const RegWrite release{0, 0xB0 + r0.channel, (2 << 2) | 1};  // note 40 at block 2, F-number 432, key off
  EXPECT_EQ(log[0], release) << "the stolen note is released first";
}

TEST_F(FmSynthTest, StealingTakesTheLowestPriorityFirstInVoiceOrder) {
  for (int i = 0; i < 16; ++i) PutBytes(synth, {0x90, 40 + i, 100});
  // The low channels fill the last two voices, so the first voice stolen cannot be explained by
  // plain voice order: voices 0 to 15 come earlier but have a higher priority.
  PutBytes(synth, {0x9E, 60, 100, 0x9D, 61, 100});  // priorities 2 and 3: voices 16 and 17
  // No note sounds on channel 15, so this note-off matches nothing and all 18 voices stay in use.
  PutBytes(synth, {0x8F, 1, 0});
  ASSERT_EQ(VoicesInUse(), 18);
  PutBytes(synth, {0x9C, 62, 100});  // priority 4 steals channel 14's voice (priority 2)
  EXPECT_EQ(synth.VoiceEntry(16).Channel, 12);
  EXPECT_EQ(synth.VoiceEntry(17).Channel, 13);
  PutBytes(synth, {0x9C, 63, 100});  // then channel 13's (3)
  EXPECT_EQ(synth.VoiceEntry(17).Channel, 12);
  PutBytes(synth, {0x9C, 64, 100});  // only its own channel and higher ones are left
  EXPECT_EQ(VoiceOf(12, 64), -1);
  // Channel 12 holds voices 16 and 17 at the lowest priority. Channel 0 takes 16, which leaves 17
  // for channel 1.
  PutBytes(synth, {0x90, 90, 100, 0x91, 91, 100});
  EXPECT_EQ(VoiceOf(0, 90), 16) << "channel 12's voices go first, in voice order";
  EXPECT_EQ(VoiceOf(1, 91), 17);
  // By now channel 0 holds voices 0 to 16 and channel 1 holds voice 17. Channel 2 ranks below
  // both, and channel 1 finds only its own voice or higher ones, so both notes are dropped.
  PutBytes(synth, {0x92, 92, 100, 0x91, 93, 100});
  EXPECT_EQ(VoiceOf(2, 92), -1) << "the lowest left is channel 1, above channel 2";
  EXPECT_EQ(VoiceOf(1, 93), -1) << "a note never takes a voice of its own channel";
  EXPECT_EQ(VoiceOf(1, 91), 17);
}

TEST_F(FmSynthTest, FreeVoiceChosenByLongestSilence) {
  PutBytes(synth, {0x90, 60, 100, 62, 100, 64, 100});  // voices 0, 1, 2
  // The release order is the reverse of the voice order, so the test can tell the longest-free
  // voice from the lowest-numbered one.
  PutBytes(synth, {0x80, 62, 0, 60, 0});               // voice 1 free first, then voice 0
  PutBytes(synth, {0x90, 70, 100});
  EXPECT_EQ(synth.VoiceEntry(3).Note, 70) << "never-used voices have been free longest";
  // These notes use up voices 4 to 17, the last that have never played. Only voices 0 and 1 are
  // left free.
  for (int i = 0; i < 14; ++i) PutBytes(synth, {0x90, 80 + i, 100});
  EXPECT_EQ(VoicesInUse(), 16);
  EXPECT_EQ(synth.VoiceEntry(0).Priority, 0);
  EXPECT_EQ(synth.VoiceEntry(1).Priority, 0);
  // Note 80 was on voice 4, which now is the most recently freed of three free voices: 1, 0 and 4,
  // from longest to shortest silence.
  PutBytes(synth, {0x80, 80, 0});
  PutBytes(synth, {0x90, 99, 100});
  EXPECT_EQ(synth.VoiceEntry(1).Note, 99) << "voice 1 was released before voice 0";
}

TEST_F(FmSynthTest, NoteOffReleasesTheEarlierOfADoubledNote) {
  // A repeated key does not retrigger the sounding voice but takes a second one, so it needs two
  // note-offs to end both.
  PutBytes(synth, {0x90, 60, 100, 60, 90});
  ASSERT_EQ(VoicesInUse(), 2);
  PutBytes(synth, {0x80, 60, 0});
  EXPECT_EQ(synth.VoiceEntry(0).Priority, 0);
  EXPECT_FALSE(FreqOf(chip, 0).key_on);
  EXPECT_NE(synth.VoiceEntry(1).Priority, 0);
  EXPECT_TRUE(FreqOf(chip, 1).key_on);
  PutBytes(synth, {0x81, 60, 0});
  EXPECT_NE(synth.VoiceEntry(1).Priority, 0) << "note-off on another channel does not match";
}

TEST_F(FmSynthTest, RegisteredParameters) {
  struct Case {
    std::vector<int> bytes;
    int range;
  };
  // Each case starts from a range of 2 with no parameter selected. An expected 2 therefore means
  // that the data entry was ignored, and any other number that it reached the bend range.
  const Case cases[] = {
      {{0xB0, 101, 0, 100, 0, 6, 12}, 12},
      {{0xB0, 101, 1, 100, 0, 6, 12}, 2},            // fine tuning, not the bend range
      {{0xB0, 101, 0, 100, 0, 6, 7, 38, 0}, 7},      // the LSB re-applies the MSB
      {{0xB0, 101, 0, 100, 0, 99, 5, 6, 12}, 2},     // an NRPN deselects
      {{0xB0, 101, 0, 100, 0, 121, 0, 6, 12}, 2},    // reset deselects
  };
  for (const Case& c : cases) {
    // Sets the range to 2 and then selects parameter 127/127, the null parameter, so that nothing
    // selected by the previous case can catch this case's data entry.
    PutBytes(synth, {0xB0, 101, 0, 100, 0, 6, 2, 101, 127, 100, 127});
    for (int b : c.bytes) synth.Put(static_cast<std::uint8_t>(b));
    EXPECT_EQ(synth.Channel(0).BendRange, c.range) << c.bytes.size();
  }
}

TEST_F(FmSynthTest, GmAndVqResets) {
  const std::vector<int> gm_on = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  // The byte before 0xF7 is the checksum: 0x40 + 0x00 + 0x7F + 0x00 is 0xBF, whose low seven bits
  // are 0x3F, and 0x80 - 0x3F = 0x41.
  const std::vector<int> vq_reset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  for (const auto* reset : {&gm_on, &vq_reset}) {
    SCOPED_TRACE(reset == &gm_on ? "GM System On" : "VQ reset");
    // The two drum flags are set opposite to their defaults, because this is where the resets
    // differ: GM System On leaves them as they are, the VQ reset restores channel 9 as the only
    // drum channel of the two.
    PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x14, 0x15, 0x01, 0x00, 0xF7});  // channel 3 drums
    PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x15, 0x00, 0x00, 0xF7});  // channel 9 normal
    // Every setting checked below is first moved off its reset value: program 6, volume 90,
    // expression 50, modulation 40, bend range 12 and bend +50.
    PutBytes(synth, {0xC4, 6, 0xB4, 7, 90, 11, 50, 1, 40, 101, 0, 100, 0, 6, 12, 0xE4, 0, 96});
    PutBytes(synth, {0x94, 60, 100, 64, 100});
    ASSERT_EQ(VoicesInUse(), 2);
    for (int b : *reset) synth.Put(static_cast<std::uint8_t>(b));
    EXPECT_EQ(VoicesInUse(), 0);
    for (int v = 0; v < 2; ++v) {
      EXPECT_FALSE(FreqOf(chip, v).key_on);
      EXPECT_EQ(CarrierLevel(v) & 0x3F, 63) << "silenced";
    }
    const fm::ChannelType& c = synth.Channel(4);
    EXPECT_EQ(c.ChannelExpression, 127);
    EXPECT_EQ(c.Modulation, 0);
    EXPECT_EQ(c.ChannelBend, 0);
    EXPECT_EQ(c.BendRange, 2);
    // 127 stands for no parameter selected, so a stray data entry after a reset changes nothing.
    EXPECT_EQ(c.RpnMsb, 127);
    // A fresh synth starts at 127 instead, as the channel mode test shows, so 100 can come only
    // from the reset.
    EXPECT_EQ(c.ChannelVolume, 100) << "back at a module's reset volume";
    EXPECT_EQ(c.ChannelProgram, 6) << "program survives";
    EXPECT_EQ(c.EffectiveVolume, 100);
    EXPECT_EQ(synth.MasterVolume(), 127);
    const bool vq = reset == &vq_reset;
    EXPECT_EQ(synth.Channel(3).DrumChannel, vq ? 0 : 1);
    EXPECT_EQ(synth.Channel(9).DrumChannel, vq ? 1 : 0);
  }
}

TEST_F(FmSynthTest, RhythmPartParameterNamesChannelByBlock) {
  // Block 0 is MIDI channel 10 (index 9), blocks 1..9 channels 1..9
  // (indices 0..8), blocks A..F channels 11..16 (indices 10..15).
  struct Case {
    int block;
    int value;
    int channel;
    int drum;
  };
  // The cases run on one synth and build on each other. Value 2 turns the drum flag on just as 1
  // does, and channel 0 is switched on and then off again.
  for (const Case& c : {Case{0x14, 0, 3, 0}, {0x14, 2, 3, 1}, {0x11, 1, 0, 1}, {0x11, 0, 0, 0}, {0x19, 1, 8, 1},
                        {0x1A, 1, 10, 1}, {0x1F, 1, 15, 1}, {0x10, 0, 9, 0}, {0x10, 1, 9, 1}}) {
    PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, c.block, 0x15, c.value, 0x00, 0xF7});
    EXPECT_EQ(synth.Channel(c.channel).DrumChannel, c.drum) << std::hex << c.block;
  }
  // The flags left standing are those last set to a nonzero value. The other channels must be 0,
  // which shows that no message reached a neighbour.
  for (int ch = 0; ch < fm::kChannelCount; ++ch) {
    EXPECT_EQ(synth.Channel(ch).DrumChannel, ch == 3 || ch == 8 || ch == 9 || ch == 10 || ch == 15) << ch;
  }
}

TEST_F(FmSynthTest, UsualRhythmSetupKeepsMidiChannel10TheDrums) {
  // "Part 10 uses drum map 1, part 9 is normal", as songs send it.
  PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x15, 0x01, 0x1A, 0xF7});
  PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x19, 0x15, 0x00, 0x12, 0xF7});
  for (int ch = 0; ch < fm::kChannelCount; ++ch) EXPECT_EQ(synth.Channel(ch).DrumChannel, ch == 9) << ch;
  // The same key 36 goes to a melodic and a drum channel. The melodic one takes its patch from the
  // program, the drum one from the key, and key 36 is the first drum record.
  PutBytes(synth, {0xC0, 48, 0x90, 36, 100, 0x99, 36, 100});
  EXPECT_EQ(synth.VoiceEntry(0).Patch, 48) << "channel 1 melodic";
  EXPECT_EQ(synth.VoiceState(0).PatchRef, &fm::PatchTable[48]);
  EXPECT_EQ(synth.VoiceState(1).PatchRef, &fm::PatchTable[fm::DrumBase + 0]) << "channel 10 drums";
}

TEST_F(FmSynthTest, DrumChannelSetByTheRhythmPartPlaysDrums) {
  // A drum channel plays drum sounds from its key; the flag is taken with the status byte.
  PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x14, 0x15, 0x01, 0x00, 0xF7});
  // Running status covers the second key, so both notes are drum notes. A key without a drum sound
  // must not occupy a voice.
  PutBytes(synth, {0x93, 36, 100, 39, 100});
  EXPECT_EQ(synth.VoiceEntry(0).Patch, 0);
  EXPECT_EQ(VoicesInUse(), 1) << "key 39 has no drum sound";
}

TEST_F(FmSynthTest, KickDrumSweepsDownFromFixedNote) {
  PutBytes(synth, {0x99, 36, 127});
  const auto r = RegsOf(0);
  EXPECT_EQ(chip.Reg(0, 0x20 + r.mod), 0x80) << "record 128";
  EXPECT_EQ(chip.Reg(0, 0x20 + r.car), 0x80);
  EXPECT_EQ(chip.Reg(0, 0x60 + r.mod), 0xFD);
  EXPECT_EQ(chip.Reg(0, 0xC0 + r.channel), 0x0E | 0x30);
  // The key picks the drum and the record supplies the sounding note, so key 36 plays at note 64.
  EXPECT_EQ(synth.VoiceState(0).SoundNote, 64);
  EXPECT_EQ(FreqOf(chip, 0), (Freq{4, 432, true}));  // note 64 = 1461 units
  int pitch = 1461;
  for (int tick = 1; tick <= 50; ++tick) {
    synth.Tick();
    // 42 steps sweep 1008 units, still under 1024; the 43rd makes 1032 and ends the sweep at 1461
    // - 1032 = 429. The remaining ticks check that the pitch then holds. Block borders are crossed
    // on the way: tick 4 reaches 1365, which is block 3 with F-number 679.
    if (tick <= 43) pitch -= 24;  // 43 steps reach the limit of 1024 units swept
    EXPECT_EQ(FreqOf(chip, 0), (Freq{pitch / 343, 343 + pitch % 343, true})) << "tick " << tick;
  }
  EXPECT_EQ(synth.VoiceState(0).SweepMode, 0);
}

TEST_F(FmSynthTest, LevelsFollowVelocityVolumeExpressionAndMasterVolume) {
  // Program 0: carrier total level 0, modulator not scaled (FM connection).
  // Program 6 would scale both; record 1 has modulator level 0x15 with key scale bits 3.
  struct Case {
    std::vector<int> setup;
    int velocity;
    int carrier;
  };
  // At 64 any one of the four factors gives the same level: 63 * 2 * 64 / 127 = 63, halved to
  // index 31, where the level table holds 11. Velocity 1 gives 126 / 127 = 0, so index 0 and full
  // attenuation.
  const Case cases[] = {
      {{}, 127, 0x00},
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 64, 0x00, 0xF7}, 127, 11},  // index 31
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0, 0x00, 0xF7}, 127, 63},
      {{0xB0, 7, 64}, 127, 11},
      {{0xB0, 11, 64}, 127, 11},
      {{}, 64, 11},
      {{0xB0, 7, 127, 11, 127}, 1, 63},  // index 0
  };
  for (const Case& c : cases) {
    // Puts master volume, volume and expression back to full, so each case measures just the
    // factor it changes.
    PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 127, 0x00, 0xF7, 0xB0, 7, 127, 11, 127});
    for (int b : c.setup) synth.Put(static_cast<std::uint8_t>(b));
    PutBytes(synth, {0x90, 60, c.velocity});
    const int v = VoiceOf(0, 60);
    EXPECT_EQ(CarrierLevel(v), c.carrier) << c.setup.size() << " v" << c.velocity;
    EXPECT_EQ(ModulatorLevel(v), 0x60);
    PutBytes(synth, {0x80, 60, 0});
  }
  // A master volume message rescales the sounding notes of every channel at
  // once; where both operators sound the modulator is scaled as well.
  int additive = 0;
  while (additive < 128 && (fm::PatchTable[additive].bytes[fm::kPatchFeedback] & 1) == 0) ++additive;
  ASSERT_LT(additive, 128);
  const int mod40 = fm::PatchTable[additive].bytes[fm::kPatchModLevel];
  PutBytes(synth, {0x90, 60, 127, 0xC5, additive, 0x95, 60, 127});
  const int fm_voice = VoiceOf(0, 60);
  const int add_voice = VoiceOf(5, 60);
  // The key scale bits pass through unchanged and only the six level bits go through the table.
  // The register holds attenuation, so 63 minus it is the loudness that gets scaled.
  const int full_mod = (mod40 & 0xC0) | fm::LevelTable[63 - (mod40 & 0x3F)];
  EXPECT_EQ(ModulatorLevel(add_voice), full_mod);
  PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 64, 0x00, 0xF7});
  EXPECT_EQ(synth.MasterVolume(), 64);
  EXPECT_EQ(CarrierLevel(fm_voice), 11);
  EXPECT_EQ(ModulatorLevel(fm_voice), 0x60);
  EXPECT_EQ(ModulatorLevel(add_voice), (mod40 & 0xC0) | fm::LevelTable[((63 - (mod40 & 0x3F)) * 2 * 64 / 127) / 2]);
  // Guards the check above: if the patch's modulator were so quiet that both volumes gave the same
  // level, equality would prove nothing.
  EXPECT_NE(ModulatorLevel(add_voice), full_mod);
}

TEST_F(FmSynthTest, SysExIsJudgedOnItsOwnBytesOnly) {
  PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 100, 0x00, 0xF7});
  PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x19, 0x15, 0x02, 0x00, 0xF7});
  // The volume byte is missing. The message before it had 0x02 in that place, so a parser that
  // read on into old buffer contents would set the master volume to 2.
  PutBytes(synth, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0xF7});  // cut short
  EXPECT_EQ(synth.MasterVolume(), 100);
  PutBytes(synth, {0xF0, 0x7E, 0xF7});
  EXPECT_EQ(synth.Channel(9).DrumChannel, 1);
  // Longer than the buffer: evaluated on its first bytes, the parser stays in step.
  synth.Put(0xF0);
  for (int b : {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 50}) synth.Put(static_cast<std::uint8_t>(b));
  // The message runs to 408 bytes between 0xF0 and 0xF7. The volume byte is the eighth, so it is
  // kept while the excess is dropped.
  for (int i = 0; i < 400; ++i) synth.Put(0x11);
  synth.Put(0xF7);
  EXPECT_EQ(synth.MasterVolume(), 50);
  PutBytes(synth, {0x90, 60, 100});
  EXPECT_EQ(VoicesInUse(), 1);
}

TEST_F(FmSynthTest, ChannelModeControllers) {
  PutBytes(synth, {0x90, 60, 100, 64, 100, 0x91, 67, 100});
  // Controller 120 cuts the sound at once by raising the attenuation to 63, while 123 further down
  // only clears key on and lets the notes fade at their own level.
  PutBytes(synth, {0xB0, 120, 0});
  EXPECT_EQ(VoicesInUse(), 1);
  EXPECT_EQ(CarrierLevel(0) & 0x3F, 63);
  EXPECT_EQ(CarrierLevel(1) & 0x3F, 63);
  EXPECT_EQ(synth.Channel(0).EffectiveVolume, 127) << "all sound off keeps the volume";
  EXPECT_TRUE(FreqOf(chip, 2).key_on);
  const int level = CarrierLevel(2);
  EXPECT_NE(level & 0x3F, 63);
  PutBytes(synth, {0xB1, 123, 0});
  EXPECT_EQ(VoicesInUse(), 0);
  EXPECT_FALSE(FreqOf(chip, 2).key_on);
  EXPECT_EQ(CarrierLevel(2), level) << "all notes off only releases";
}

TEST_F(FmSynthTest, ModulationVibratoReturnsToCentre) {
  PutBytes(synth, {0x90, 60, 100, 0xB0, 1, 127});
  bool moved = false;
  // Vibrato moves one step every second tick, so 32 ticks are one full period of 16 steps.
  for (int i = 0; i < 32; ++i) {
    synth.Tick();
    moved |= FreqOf(chip, 0).fnum != 343;
  }
  EXPECT_TRUE(moved);
  PutBytes(synth, {0xB0, 1, 0});
  // Two ticks are enough for one vibrato step, whichever half of the pair the loop stopped on, and
  // that step must remove the last offset.
  Ticks(2);
  EXPECT_EQ(FreqOf(chip, 0), (Freq{4, 343, true}));
  EXPECT_EQ(synth.VoiceState(0).VibOffset, 0);
}

TEST_F(FmSynthTest, PatchVibratoWaitsForItsDelay) {
  // Program 40 has a delayed vibrato of its own in the generated table.
  const fm::PatchType& violin = fm::PatchTable[40];
  const int delay = violin.bytes[fm::kPatchVibDelay];
  const int depth = violin.bytes[fm::kPatchVibDepth];
  ASSERT_GT(depth, 0);
  PutBytes(synth, {0xC0, 40, 0x90, 72, 100});
  const Freq still = FreqOf(chip, 0);
  // The delay is counted in vibrato steps of two ticks each, hence twice the value in ticks.
  Ticks(2 * delay);
  EXPECT_EQ(FreqOf(chip, 0), still) << "still within the delay";
  int lowest = 1 << 20, highest = 0;
  // One whole period, so that both the peak at step 4 and the trough at step 12 are met wherever
  // the vibrato starts.
  for (int i = 0; i < 32; ++i) {
    synth.Tick();
    const Freq f = FreqOf(chip, 0);
    // Block and F-number are joined into one scale because the swing crosses a block border. Note
    // 72 is block 5, F-number 343, which gives 2058; one unit lower is block 4, F-number 685,
    // which gives 2057. The constant 343 too much cancels in the difference.
    lowest = std::min(lowest, f.block * 343 + f.fnum);
    highest = std::max(highest, f.block * 343 + f.fnum);
  }
  const auto& row = fm::VibratoTable[fm::VibratoRow(depth)];
  EXPECT_EQ(highest - lowest, row[4] - row[12]);
}

TEST_F(FmSynthTest, ShadowSkipsUnchangedWrites) {
  PutBytes(synth, {0x90, 60, 100});
  chip.log().clear();
  PutBytes(synth, {0xE0, 0, 64, 0xB0, 7, 127, 11, 127});
  EXPECT_TRUE(chip.log().empty()) << "centre bend and full volume again change nothing";
  PutBytes(synth, {0xE0, 0, 96});
  const auto r = RegsOf(0);
  // 343 is 0x157 and 364 is 0x16C: the top bits are 1 in both, so block, key on and high bits stay
  // the same and only the low byte is written.
  EXPECT_EQ(chip.log(), (std::vector<RegWrite>{{0, 0xA0 + r.channel, (343 + 21) & 0xFF}})) << "only the low F-number moved";
  // One tick runs before the log is emptied, so the silence is required from the second tick on.
  synth.Tick();
  chip.log().clear();
  Ticks(4);
  EXPECT_TRUE(chip.log().empty()) << "idle ticks write nothing";
}

TEST_F(FmSynthTest, SettingsPortAndWritesGoToTheNewPort) {
  // The first pair of the settings sets the port; the later pair, marked false, is ignored.
  synth.ReadConfig(true, 0x240);
  synth.ReadConfig(false, 0x260);
  EXPECT_EQ(synth.PortBase, 0x240);
  EXPECT_EQ(synth.WriteConfigValue(), 0x240);
  // The fake chip has to move too, since it fails the test on a write outside its four ports.
  chip.SetBase(0x240);
  // Voices 0 to 8 live in bank 0, so the tenth note is the first to use the second port pair.
  for (int i = 0; i < 10; ++i) PutBytes(synth, {0x90, 50 + i, 100});
  EXPECT_TRUE(FreqOf(chip, 9).key_on) << "voice 9 is channel 0 of bank 1 at base + 2";
  EXPECT_EQ(RegsOf(9).bank, 1);
}

}  // namespace
