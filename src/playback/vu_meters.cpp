/*
 * Keeps a level and a peak for sixteen channels and draws them as bars with a marker. PutVU only
 * queues ChangeVU, and the drawing happens in RaiseVU when that job runs. UpDateVU is the falling
 * side; it queues itself again, so starting it twice would make the bars fall twice as fast. Both
 * sides share VU, where Peak is never below Level: a raise lifts both as needed, and Decay lowers
 * Level alone.
 */
#include "playback/vu_meters.h"

#include <algorithm>

#include "gui/congraph.h"
#include "gui/gfx.h"
#include "playback/live_displays.h"
#include "playback/vq_play.h"

namespace playback {

VuStateType VU;

namespace {

constexpr int kMeterStride = 23;
constexpr int kMeterX = 3;
constexpr int kMeterY = 42;
constexpr int kMeterWide = 21;
constexpr int kMeterHigh = 49;
constexpr std::uint8_t kMeterBmpWide = 4;
constexpr int kBarX = 7;
constexpr int kBarWide = 13;
constexpr std::uint8_t kLit = 6;
constexpr std::uint8_t kUnlit = 8;
constexpr std::uint8_t kGap = 0;
constexpr std::uint8_t kPeakColour = 13;

int BarX(int n) { return kMeterStride * n + kBarX; }
int SegmentY(int k) { return 88 - 2 * k; }
std::uint16_t Bit(int n) { return static_cast<std::uint16_t>(1u << (15 - n)); }

void DrawSegment(int n, int k, std::uint8_t col) { gui::HoriDrawLine(BarX(n), SegmentY(k), kBarWide, col, gui::F_REPLACE); }

void DrawPeak(int n) {
  const int p = VU.Peak[n];
  gui::DrawFillBox(BarX(n), 86 - 2 * p, kBarWide, 2, kPeakColour);
}

// The marker's upper row is segment p + 1 (above the scale for p = 20,
// where the picture is dark like the gaps); its lower row is a gap.
void ErasePeak(int n) {
  const int p = VU.Peak[n];
  const int above = p + 1;
  std::uint8_t col = kGap;
  // The segment under the marker gets back the colour its place in the bar calls for: with level 5
  // and peak 5, segment 6 on row 76 goes unlit.
  if (above <= kVuSegments) col = above <= VU.Level[n] ? kLit : kUnlit;
  DrawSegment(n, above, col);
  gui::HoriDrawLine(BarX(n), 87 - 2 * p, kBarWide, kGap, gui::F_REPLACE);
}

void Decay() {
  for (int n = 0; n < 16; ++n) {
    if (VU.Level[n] == 0) continue;
    // Peak is at least Level, so the segment darkened here is never under the marker.
    DrawSegment(n, VU.Level[n], kUnlit);
    --VU.Level[n];
  }
}

void PeaksToLevels() {
  for (int n = 0; n < 16; ++n) {
    if (!(VU.PeakMask & Bit(n))) continue;
    // Erasing must come before Peak changes, because the marker's rows are worked out from it.
    ErasePeak(n);
    VU.Peak[n] = VU.Level[n];
    DrawPeak(n);
    // Level was just copied into Peak, so 0 means the bar is empty too and both bits can go.
    if (VU.Peak[n] == 0) {
      VU.PeakMask &= static_cast<std::uint16_t>(~Bit(n));
      VU.DecayMask &= static_cast<std::uint16_t>(~Bit(n));
    }
  }
}

}  // namespace

void PutVU(std::uint8_t channel, std::int32_t level) {
  if (Freeze || level <= 0 || channel > 15) return;
  gui::MsgPtrType msg = gui::PutGFXMsg(0, &ChangeVU, gui::GFX_DISPLAY);
  msg->ID = channel;
  msg->X = static_cast<std::int16_t>(std::min<std::int32_t>(level, 127));
}

void ChangeVU(gui::MsgPtrType msg) { RaiseVU(msg->ID, msg->X); }

void RaiseVU(int channel, int level) {
  if (!LiveDisplaysShown() || channel < 0 || channel > 15) return;
  const int n = channel;
  VU.DecayMask |= Bit(n);
  VU.PeakMask |= Bit(n);
  ErasePeak(n);
  // The division rounds down: level 100 gives 2000 / 127 = 15 segments, and levels 1 to 6 give
  // none.
  const int e = std::clamp(level, 0, 127) * kVuSegments / 127;
  if (VU.Level[n] < e) {
    for (int k = VU.Level[n] + 1; k <= e; ++k) DrawSegment(n, k, kLit);
    VU.Level[n] = static_cast<std::uint8_t>(e);
    if (VU.Peak[n] < e) VU.Peak[n] = static_cast<std::uint8_t>(e);
  }
  DrawPeak(n);
}

void UpDateVU(gui::MsgPtrType /*msg*/) {
  if (LiveDisplaysShown()) {
    if (VU.DecayMask && ++VU.DecayCounter >= kVuDecayCalls) {
      VU.DecayCounter = 0;
      Decay();
    }
    if (VU.PeakMask && ++VU.PeakCounter >= kVuPeakCalls) {
      VU.PeakCounter = 0;
      PeaksToLevels();
    }
  }
  // Kept work: a refused or evicted job would end the chain for good.
  gui::PutGFXMsg(kVuSlice, &UpDateVU, gui::GFX_KEEP);
}

void ClearVUMeter() {
  VU = VuStateType{};
  // VU is already zero here, so each marker is drawn at its lowest place, rows 86 and 87.
  for (int n = 0; n < 16; ++n) {
    gui::SetBoxSprite(kMeterStride * n + kMeterX, kMeterY, kMeterWide, kMeterHigh, 0, 0, kMeterBmpWide,
                      gui::GFX_Lib[gui::GFX_VU_Meter]);
    DrawPeak(n);
  }
}

void ResetVuState() { VU = VuStateType{}; }

}  // namespace playback
