// The SDL2 audio device. The mix arrives in PC-time order from the
// rendering side; the device's callback only takes it from a ring, so the
// audio thread never touches program state. It starts playing once a short
// reserve is buffered, plays silence on underrun (and builds the reserve
// again), and drops the oldest frames if the device falls behind.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/audio_engine.h"

namespace host {

class SdlAudioOutput : public AudioOutput {
 public:
  static constexpr int kReserveFrames = 2048;
  static constexpr int kRingFrames = 16384;

  // `device`: "default" or an SDL output device name. nullptr with `error`
  // set when no device can be opened.
  static std::unique_ptr<SdlAudioOutput> Open(const std::string& device, int rate, std::string& error);
  ~SdlAudioOutput() override;

  void Write(const std::int16_t* stereo, int frames) override;

 private:
  SdlAudioOutput() = default;
  void Fill(std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  std::mutex mutex_;
  std::vector<std::int16_t> ring_ = std::vector<std::int16_t>(static_cast<std::size_t>(kRingFrames) * 2);
  std::size_t head_ = 0;   // next frame to play
  std::size_t count_ = 0;  // frames waiting
  bool playing_ = false;
};

}  // namespace host
