#include "host/audio_opl3.h"

#include <adplug/nemuopl.h>

namespace host {

OplSynth::OplSynth(AudioEngine& engine) : engine_(engine), chip_(std::make_unique<CNemuopl>(engine.rate())) {}

OplSynth::~OplSynth() = default;

void OplSynth::OplWrite(pc::PcTime when, int bank, std::uint8_t reg, std::uint8_t value) {
  engine_.RenderTo(when);
  chip_->setchip(bank);
  chip_->write(reg, value);
}

void OplSynth::Render(std::int16_t* stereo, int frames) { chip_->update(stereo, frames); }

}  // namespace host
