#include "host/audio_limiter.h"

#include <algorithm>
#include <cmath>

namespace host {

PeakLimiter::PeakLimiter(int rate)
    : release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(rate)))) {}

void PeakLimiter::Process(float* stereo, int frames) {
  for (int i = 0; i < frames; ++i) {
    float& left = stereo[2 * i];
    float& right = stereo[2 * i + 1];
    // The last step snaps to 1, which the float steps alone would never reach.
    if (gain_ < 1.0f) gain_ = gain_ > 0.999f ? 1.0f : gain_ + (1.0f - gain_) * release_;
    const float peak = std::max(std::fabs(left), std::fabs(right));
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    if (gain_ < 1.0f) {
      left *= gain_;
      right *= gain_;
    }
  }
}

}  // namespace host
