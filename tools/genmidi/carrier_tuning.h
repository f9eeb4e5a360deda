// The carrier's level and envelope of a patch record, as `fmtune balance`
// measured them against the loudness reference. Shared by the converter,
// which writes them into the table, and the tuning tool, which tries them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace genmidi {

using Record = std::array<std::uint8_t, 32>;

struct CarrierTuning {
  int record;
  int level;    // total level, 0 = loudest
  int scaling;  // key scale level: how much quieter it grows up the keyboard
  int hold;     // 1: the envelope holds its sustain level while the key is down
  int sustain;  // sustain level, 0 = full .. 15 = -93 dB
  int attack;   // attack rate
  int decay;    // decay rate
};

inline CarrierTuning CarrierOf(int record, const Record& r) {
  return {record, r[3] & 0x3F, r[3] >> 6, (r[1] >> 5) & 1, r[7] >> 4, r[5] >> 4, r[5] & 0x0F};
}

// Where both operators sound, the modulator is heard too: it keeps its
// distance in level to the carrier and holds the same way.
inline void ApplyCarrierTuning(Record& r, const CarrierTuning& t) {
  const bool additive = (r[8] & 1) != 0;
  const int delta = t.level - (r[3] & 0x3F);
  r[3] = static_cast<std::uint8_t>((t.scaling << 6) | t.level);
  r[1] = static_cast<std::uint8_t>((r[1] & ~0x20) | (t.hold << 5));
  r[7] = static_cast<std::uint8_t>((t.sustain << 4) | (r[7] & 0x0F));
  r[5] = static_cast<std::uint8_t>((t.attack << 4) | t.decay);
  if (additive) {
    const int mod_level = std::clamp((r[2] & 0x3F) + delta, 0, 63);
    r[2] = static_cast<std::uint8_t>((r[2] & 0xC0) | mod_level);
    r[0] = static_cast<std::uint8_t>((r[0] & ~0x20) | (t.hold << 5));
    if (t.hold) r[6] = static_cast<std::uint8_t>((std::min(r[6] >> 4, t.sustain) << 4) | (r[6] & 0x0F));
  }
}

}  // namespace genmidi
