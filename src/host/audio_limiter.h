// A peak limiter for a synthesizer's float output: instant attack, slow
// release, both sides by one gain. Below its ceiling a signal passes
// untouched (the gain stays exactly 1); a peak above it is brought down to
// the ceiling at the sample where it arrives, and the gain then creeps back.
// No look-ahead, so it adds no latency to the audio timeline.
#pragma once

namespace host {

class PeakLimiter {
 public:
  static constexpr float kCeiling = 0.944f;  // -0.5 dBFS
  static constexpr float kReleaseSeconds = 0.25f;

  explicit PeakLimiter(int rate);

  // `stereo`: `frames` interleaved frames, limited in place.
  void Process(float* stereo, int frames);
  float gain() const { return gain_; }

 private:
  float release_;  // share of the way back to 1 per frame
  float gain_ = 1.0f;
};

}  // namespace host
