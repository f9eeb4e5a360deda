// The built-in General MIDI sound module: FluidSynth with a soundfont. One
// synthesizer serves every port connected to it; each port has its own
// byte-stream parser, and each message is applied at the sample position of
// its PC time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio_engine.h"
#include "host/audio_limiter.h"
#include "pc/midi_link.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace host {

// The General MIDI soundfont of the timgm6mb-soundfont package.
constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The soundfont to use: the configured one, else the default when installed;
// empty when there is none.
std::string ResolveSoundfont(const std::string& configured);

class FluidModule : public AudioSource {
 public:
  // nullptr and `error` set when the synthesizer or the soundfont fails.
  static std::unique_ptr<FluidModule> Create(const std::string& soundfont, double gain, AudioEngine& engine,
                                             std::string& error);
  ~FluidModule() override;

  // A sink for one port's byte stream.
  std::shared_ptr<pc::MidiOutSink> NewPortSink();

  void Message(pc::PcTime when, const pc::MidiAssembler::Message& message);
  void Render(std::int16_t* stereo, int frames) override;

 private:
  FluidModule(AudioEngine& engine) : engine_(engine), limiter_(engine.rate()) {}

  AudioEngine& engine_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  std::vector<float> float_;
  // Songs differ in loudness by more than the headroom a fixed gain leaves.
  PeakLimiter limiter_;
};

}  // namespace host
