#include "host/audio_opl3.h"

#include <adplug/nemuopl.h>

#include <algorithm>

namespace host {

// The chip's level in the mix: the loudest demo song peaks near -1.5 dBFS.
constexpr float kOutputLevel = 0.9f;

OplSynth::OplSynth(AudioEngine& engine)
    : engine_(engine),
      chip_(std::make_unique<CNemuopl>(engine.rate())),
      dc_pole_(1.0f - 2.0f * 3.14159265f * 10.0f / static_cast<float>(engine.rate())) {}

OplSynth::~OplSynth() = default;

void OplSynth::OplWrite(pc::PcTime when, int bank, std::uint8_t reg, std::uint8_t value) {
  engine_.RenderTo(when);
  chip_->setchip(bank);
  chip_->write(reg, value);
}

void OplSynth::Render(std::int16_t* stereo, int frames) {
  chip_->update(stereo, frames);
  for (int i = 0; i < frames * 2; ++i) {
    const int side = i & 1;
    const float in = stereo[i];
    const float out = in - last_in_[side] + dc_pole_ * last_out_[side];
    last_in_[side] = in;
    last_out_[side] = out;
    stereo[i] = static_cast<std::int16_t>(std::clamp(out * kOutputLevel, -32768.0f, 32767.0f));
  }
}

}  // namespace host
