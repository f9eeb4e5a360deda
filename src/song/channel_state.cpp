/*
 * Holds the mixer and tempo state of the 16 channels, with one function that resets values and
 * another that clears locks. Neither touches the other's half: a locked item stays locked through
 * ResetChannelState although its value is reset, and AllowChanges leaves values as they are.
 */
#include "song/channel_state.h"

#include "song/song.h"

namespace song {

std::array<CheckType, 16> ChannelIns{};
std::array<std::uint8_t, 16> ChannelBank{};
std::array<CheckType, 16> ChannelVol{};
std::array<CheckType, 16> ChannelPan{};
std::array<CheckType, 16> ChannelRev{};
std::array<CheckType, 16> ChannelCho{};
std::array<std::uint8_t, 16> ChannelExp{};
std::array<std::int32_t, 16> FixedVol{};
CheckType3 MasterVolume{true, 127};
std::int16_t Tune = 0;
std::int16_t BPM = 100;

bool TempoAllow = true;
// 120 beats per minute (192 ticks per second) until a song says otherwise.
std::uint32_t Calc = 1193180 / 192;
// 1193180 clocks per second over 192 ticks per second gives 6214, fraction dropped.
std::uint32_t Orig_Calc = 1193180 / 192;

std::uint8_t DriverMode = MIDI_GM;

void ResetChannelState() {
  for (int n = 0; n < 16; ++n) {
    ChannelIns[n].Value = NO_PROGRAM;
    ChannelBank[n] = 0;
    ChannelVol[n].Value = 0;
    ChannelPan[n].Value = 64;
    ChannelRev[n].Value = 64;
    ChannelCho[n].Value = 64;
    ChannelExp[n] = 127;
    OMS[n] = OMS_MUTE;
  }
  SoloNum = 0;
  BPM = 100;
  Tune = 0;
  MasterVolume.Value = 127;
}

void AllowChanges() {
  // Bank and expression are plain bytes without a lock.
  for (int n = 0; n < 16; ++n) {
    ChannelIns[n].Allow = true;
    ChannelPan[n].Allow = true;
    ChannelCho[n].Allow = true;
    ChannelRev[n].Allow = true;
    ChannelVol[n].Allow = true;
  }
  TempoAllow = true;
  MasterVolume.Allow = true;
}

}  // namespace song
