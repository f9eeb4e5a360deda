/*
 * Turns PC time into a count of frames and renders the sources up to it in chunks, handing each
 * finished chunk to the outputs.
 */
#include "host/audio_engine.h"

#include <algorithm>

namespace host {

std::int64_t AudioEngine::FrameAt(pc::PcTime when) const {
  if (when <= 0) return 0;
  const std::int64_t seconds = when / pc::kNsPerSecond;
  const std::int64_t rest = when % pc::kNsPerSecond;
  // Seconds and remainder are scaled apart because when * rate_ would overflow 64 bits after about
  // 53 hours at 48000 Hz; 1.5 s gives 48000 + 24000 = 72000.
  return seconds * rate_ + rest * rate_ / pc::kNsPerSecond;
}

void AudioEngine::RenderTo(pc::PcTime when) {
  const std::int64_t target = FrameAt(when);
  while (rendered_ < target) {
    const int frames = static_cast<int>(std::min<std::int64_t>(target - rendered_, kChunkFrames));
    const std::size_t samples = static_cast<std::size_t>(frames) * 2;
    out_.resize(samples);
    if (sources_.size() == 1) {
      sources_[0]->Render(out_.data(), frames);
    } else {
      mix_.assign(samples, 0);
      scratch_.resize(samples);
      for (AudioSource* source : sources_) {
        source->Render(scratch_.data(), frames);
        for (std::size_t i = 0; i < samples; ++i) mix_[i] += scratch_[i];
      }
      for (std::size_t i = 0; i < samples; ++i) {
        // The sum is kept in 32 bits, so 30000 + 10000 clips to 32767 here instead of wrapping
        // negative.
        out_[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mix_[i], -32768, 32767));
      }
    }
    for (AudioOutput* output : outputs_) output->Write(out_.data(), frames);
    rendered_ += frames;
  }
}

}  // namespace host
