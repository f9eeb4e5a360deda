// The OPL3 behind the virtual chip: Nuked OPL3 (libadplug's CNemuopl),
// each register write applied at the sample position of its PC time.
#pragma once

#include <memory>

#include "host/audio_engine.h"
#include "pc/opl3.h"

class CNemuopl;

namespace host {

class OplSynth : public pc::Opl3Sink, public AudioSource {
 public:
  OplSynth(AudioEngine& engine);
  ~OplSynth() override;

  void OplWrite(pc::PcTime when, int bank, std::uint8_t reg, std::uint8_t value) override;
  void Render(std::int16_t* stereo, int frames) override;

 private:
  AudioEngine& engine_;
  std::unique_ptr<CNemuopl> chip_;
  // The sound card's output capacitors: a high-pass near 10 Hz takes out the
  // DC that the chip's half-wave waveforms leave, which would clip.
  float dc_pole_ = 0.0f;
  float last_in_[2] = {0.0f, 0.0f};
  float last_out_[2] = {0.0f, 0.0f};
};

}  // namespace host
