// The OPL3 behind the virtual chip: Nuked OPL3 (as built into libadplug),
// each register write applied at the sample position of its PC time.
//
// A silent chip sleeps: once every operator's envelope is off, no frequency
// is set and the chip's state no longer changes from sample to sample, only
// its counters (noise, tremolo, vibrato, envelope clock, resampler) are kept
// running; the next register write wakes it where it would have been.
#pragma once

#include <cstdint>
#include <memory>

#include "host/audio_engine.h"
#include "pc/opl3.h"

struct _opl3_chip;

namespace host {

class OplSynth : public pc::Opl3Sink, public AudioSource {
 public:
  enum class Sleep { kWhenSilent, kNever };  // kNever: for comparing against
  explicit OplSynth(AudioEngine& engine, Sleep sleep = Sleep::kWhenSilent);
  ~OplSynth() override;

  void OplWrite(pc::PcTime when, int bank, std::uint8_t reg, std::uint8_t value) override;
  void Render(std::int16_t* stereo, int frames) override;

  bool asleep() const { return asleep_; }
  std::int64_t frames_asleep() const { return frames_asleep_; }

 private:
  bool SettledInSilence(std::int16_t* frame);
  void RenderAsleep(std::int16_t* frame);
  void HighPass(std::int16_t* stereo, int frames);

  AudioEngine& engine_;
  Sleep sleep_;
  std::unique_ptr<_opl3_chip> chip_;
  bool asleep_ = false;
  std::int64_t frames_asleep_ = 0;
  // The sound card's output capacitors: a high-pass near 10 Hz takes out the
  // DC that the chip's half-wave waveforms leave, which would clip.
  float dc_pole_ = 0.0f;
  float last_in_[2] = {0.0f, 0.0f};
  float last_out_[2] = {0.0f, 0.0f};
};

}  // namespace host
