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
};

}  // namespace host
