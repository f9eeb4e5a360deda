// The audio timeline. Sample frame n sounds at PC time n / rate seconds, so
// a synthesizer event at PC time t is applied after rendering up to frame
// FrameAt(t): buffer sizes add latency downstream but no jitter. All calls
// come with the CPU lock held (port writes, scheduler events, shutdown).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/pc_time.h"

namespace host {

constexpr int kAudioRate = 48000;

// A synthesizer: writes `frames` interleaved stereo frames.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void Render(std::int16_t* stereo, int frames) = 0;
};

// Where the mix goes (WAV file, audio device ring).
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Write(const std::int16_t* stereo, int frames) = 0;
};

class AudioEngine {
 public:
  static constexpr int kChunkFrames = 1024;

  explicit AudioEngine(int rate = kAudioRate) : rate_(rate) {}

  int rate() const { return rate_; }
  // Not owned; they must outlive the engine's use.
  void AddSource(AudioSource* source) { sources_.push_back(source); }
  void AddOutput(AudioOutput* output) { outputs_.push_back(output); }
  bool HasOutputs() const { return !outputs_.empty(); }

  std::int64_t FrameAt(pc::PcTime when) const;
  // Renders and mixes every frame before FrameAt(when); earlier times do
  // nothing (time never runs back).
  void RenderTo(pc::PcTime when);
  std::int64_t frames_rendered() const { return rendered_; }

 private:
  int rate_;
  std::int64_t rendered_ = 0;
  std::vector<AudioSource*> sources_;
  std::vector<AudioOutput*> outputs_;
  std::vector<std::int32_t> mix_;
  std::vector<std::int16_t> scratch_;
  std::vector<std::int16_t> out_;
};

}  // namespace host
