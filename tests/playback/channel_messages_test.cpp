/*
 * Sets song and module state, calls the playback functions and compares the exact MIDI bytes that
 * come out. Take returns what was sent since the previous Take, so each check sees just its own
 * messages. State has to be set before the call, because the messages are built from it.
 */
#include "playback_fixture.h"

namespace playback_test {
namespace {

class ChannelMessages : public PlaybackTest {};

TEST_F(ChannelMessages, DataSetMessagesCarryTheirChecksum) {
  song::Tune = -5;
  caps_.Mode = MIDI_VQ;
  playback::SendTune();
  // Tune -5 is sent as 40h - 5 = 3Bh. Address and data add up to 40h + 00h + 05h + 3Bh = 80h, a
  // multiple of 128, so the checksum is 0.
  EXPECT_EQ(Take(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x05, 0x3B, 0x00, 0xF7}));
  song::MasterVolume.Value = 60;
  playback::SendMasterVolume();
  EXPECT_EQ(Take(), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x3C, 0x00, 0xF7}));
}

TEST_F(ChannelMessages, GeneralMidiKeyShiftSkipsTheRhythmChannel) {
  song::Tune = 2;
  playback::SendTune();
  const Bytes sent = Take();
  // Fifteen channels of 9 bytes: one status byte and four controller pairs under running status.
  // The shift travels as 64 + 2 = 66.
  EXPECT_EQ(sent.size(), 15u * 9u);
  EXPECT_TRUE(Contains(sent, {0xB0, 0x65, 0x00, 0x64, 0x02, 0x06, 66, 0x26, 0x11}));
  EXPECT_FALSE(Contains(sent, {0xB9, 0x65}));
}

TEST_F(ChannelMessages, ResetFollowsTheModuleMode) {
  playback::VQReset();
  Bytes sent = Take();
  EXPECT_EQ(sent.size(), 16u * 3u + 6u);
  EXPECT_TRUE(Contains(sent, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
  caps_.Mode = MIDI_VQ;
  playback::VQReset();
  sent = Take();
  // 40h + 00h + 7Fh + 00h = BFh, which is 3Fh modulo 128, so the checksum is 80h - 3Fh = 41h.
  EXPECT_TRUE(Contains(sent, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));
}

TEST_F(ChannelMessages, InstrumentsSendProgramZeroForAnUnknownProgram) {
  song::ChannelIns[3].Value = song::NO_PROGRAM;
  song::ChannelBank[3] = 8;
  playback::SendInstruments();
  // The bank goes out before the program change, since a bank select takes effect only with the
  // next program change.
  EXPECT_TRUE(Contains(Take(), {0xB3, 0x00, 0x08, 0x20, 0x11, 0xC3, 0x00}));
}

TEST_F(ChannelMessages, SendMessageLocksTheItemAndSendsAtOnceWhileStopped) {
  // A program change carries one data byte, so the third argument is not sent.
  playback::SendMessage(0xC4, 12, 0);
  EXPECT_EQ(Take(), (Bytes{0xC4, 12}));
  EXPECT_FALSE(song::ChannelIns[4].Allow);
  playback::SendMessage(0xB2, 7, 90);
  EXPECT_EQ(Take(), (Bytes{0xB2, 7, 90}));
  EXPECT_FALSE(song::ChannelVol[2].Allow);
  playback::SendMessage(0xFF, 0x10, 0x00);  // a tempo message never reaches the driver
  EXPECT_TRUE(Take().empty());
}

TEST_F(ChannelMessages, MidiInputIsEchoedAndRechannelled) {
  // Filter 16 keeps the channel of the input; a lower number replaces it, as 90h with filter 5
  // becomes 95h.
  struct Case {
    std::uint8_t filter;
    Bytes in;
    Bytes out;
  } cases[] = {
      {16, {0x90, 60, 64}, {0x90, 60, 64}},
      {16, {0x82, 60, 64}, {0x92, 60, 0}},  // note off becomes velocity 0
      {5, {0x90, 60, 64}, {0x95, 60, 64}},
      {5, {0xC1, 7, 0}, {0xC5, 7}},          // program change: two bytes
      {16, {0xE0, 0, 64}, {0xE0, 0, 64}},
      {16, {0xA0, 60, 10}, {}},              // pressure is dropped
      {16, {0xD0, 10, 0}, {}},
  };
  for (const auto& c : cases) {
    playback::MidiInFilter = c.filter;
    playback::Decode_MIDI_In(c.in[0], c.in[1], c.in[2]);
    EXPECT_EQ(Take(), c.out) << std::hex << int{c.in[0]};
  }
}

}  // namespace
}  // namespace playback_test
