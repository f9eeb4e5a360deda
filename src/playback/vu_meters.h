// The 16 VU meters: a bar of 20 segments per channel that a note raises and
// that falls one segment every fourth tick, with a peak marker that follows
// the bar down every two seconds.
//
// Meter n stands at x = 23n + 3, y = 42 (the 21 x 49 picture); its segments
// are 13 pixels wide from x = 23n + 7, segment k (1..20) on row 88 - 2k, and
// the peak marker at segment p covers rows 86 - 2p and 87 - 2p.
#pragma once

#include <array>
#include <cstdint>

#include "gui/msg_queue.h"

namespace playback {

constexpr int kVuSegments = 20;
// Ticks between two runs of UpDateVU, runs per falling segment, runs per
// peak step.
constexpr int kVuSlice = 2;
constexpr int kVuDecayCalls = 2;
constexpr int kVuPeakCalls = 80;

struct VuStateType {
  std::array<std::uint8_t, 16> Level{};
  std::array<std::uint8_t, 16> Peak{};
  // Bit (15 - n) set while channel n has a bar or peak to let fall.
  std::uint16_t DecayMask = 0;
  std::uint16_t PeakMask = 0;
  std::uint16_t DecayCounter = 0;
  std::uint16_t PeakCounter = 0;
};
extern VuStateType VU;

// Interrupt side: queues ChangeVU for a note of `level` (0..127) on channel.
void PutVU(std::uint8_t channel, std::int32_t level);
// Raises the channel's bar to level x 20 div 127 segments (msg->ID is the
// channel, msg->X the level).
void ChangeVU(gui::MsgPtrType msg);
// The same, called directly (the keyboard area's press).
void RaiseVU(int channel, int level);
// The periodic fall; queues itself again every time.
void UpDateVU(gui::MsgPtrType msg);
// Every meter empty, redrawn from its picture.
void ClearVUMeter();

void ResetVuState();

}  // namespace playback
