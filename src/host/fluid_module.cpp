/*
 * Plays MIDI from the connected ports through one FluidSynth instance. A port's sink assembles
 * bytes into messages, and Message first has the engine render up to the message's time, then
 * changes the synthesizer. The engine in turn calls Render, which limits the float output and
 * converts it to 16 bits.
 */
#include "host/fluid_module.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// The assembler belongs to the sink, so bytes of two ports that arrive interleaved cannot mix
// within one message.
class FluidPortSink : public pc::MidiOutSink {
 public:
  explicit FluidPortSink(FluidModule& module) : module_(module) {}
  void MidiOut(pc::PcTime when, std::uint8_t byte) override {
    if (assembler_.Push(byte, message_)) module_.Message(when, message_);
  }

 private:
  FluidModule& module_;
  pc::MidiAssembler assembler_;
  pc::MidiAssembler::Message message_;
};

bool IsFile(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// A configured path is returned unchecked, so that Create reports a wrong one by name instead of
// the default quietly taking its place.
std::string ResolveSoundfont(const std::string& configured) {
  if (!configured.empty()) return configured;
  return IsFile(kDefaultSoundfont) ? kDefaultSoundfont : "";
}

std::unique_ptr<FluidModule> FluidModule::Create(const std::string& soundfont, double gain, AudioEngine& engine,
                                                 std::string& error) {
  // Our own messages say what failed; FluidSynth's log would repeat it.
  for (const int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  if (soundfont.empty()) {
    error = "no soundfont installed (install timgm6mb-soundfont or set [audio] soundfont)";
    return nullptr;
  }
  if (!IsFile(soundfont)) {
    error = "soundfont " + soundfont + " not found";
    return nullptr;
  }
  // From here an early return destroys the module, and its destructor frees whatever was already
  // made.
  std::unique_ptr<FluidModule> module(new FluidModule(engine));
  module->settings_ = new_fluid_settings();
  if (!module->settings_) {
    error = "FluidSynth could not start";
    return nullptr;
  }
  fluid_settings_setnum(module->settings_, "synth.sample-rate", engine.rate());
  fluid_settings_setint(module->settings_, "synth.cpu-cores", 1);
  fluid_settings_setnum(module->settings_, "synth.gain", gain);
  module->synth_ = new_fluid_synth(module->settings_);
  if (!module->synth_) {
    error = "FluidSynth could not start";
    return nullptr;
  }
  // The 1 resets the presets, so the channels take their programs from the font just loaded.
  if (fluid_synth_sfload(module->synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
    error = "soundfont " + soundfont + " could not be loaded";
    return nullptr;
  }
  return module;
}

FluidModule::~FluidModule() {
  // The synthesizer was built from the settings and still uses them, so it goes first.
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

std::shared_ptr<pc::MidiOutSink> FluidModule::NewPortSink() { return std::make_shared<FluidPortSink>(*this); }

void FluidModule::Message(pc::PcTime when, const pc::MidiAssembler::Message& m) {
  // Frames before the message must be rendered with the old state; without this the change would
  // sound too early.
  engine_.RenderTo(when);
  const int channel = m[0] & 0x0F;
  switch (m[0] & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth_, channel, m[1]);
      break;
    case 0x90:
      // In MIDI a note-on with velocity 0 is a note-off.
      if (m[2] == 0) {
        fluid_synth_noteoff(synth_, channel, m[1]);
      } else {
        fluid_synth_noteon(synth_, channel, m[1], m[2]);
      }
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth_, channel, m[1], m[2]);
      break;
    case 0xB0:
      fluid_synth_cc(synth_, channel, m[1], m[2]);
      break;
    case 0xC0:
      fluid_synth_program_change(synth_, channel, m[1]);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth_, channel, m[1]);
      break;
    case 0xE0:
      // Two 7-bit halves, low one first: data bytes 00 40 give 64 << 7 = 8192, the centre of the
      // wheel.
      fluid_synth_pitch_bend(synth_, channel, m[1] | (m[2] << 7));
      break;
    default:
      if (m[0] == 0xF0 && m.size() >= 2) {
        // FluidSynth wants the body without its F0 and F7, so 6 bytes in all become 4; the size
        // check above keeps the length from going negative.
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(m.data() + 1), static_cast<int>(m.size() - 2), nullptr,
                          nullptr, nullptr, 0);
      } else if (m[0] == 0xFF) {
        fluid_synth_system_reset(synth_);
      }
      break;
  }
}

void FluidModule::Render(std::int16_t* stereo, int frames) {
  // Float output converted here: FluidSynth's own 16-bit output adds dither,
  // which would make silence non-silent.
  float_.resize(static_cast<std::size_t>(frames) * 2);
  // Both sides go into one buffer, left from index 0 and right from index 1 in steps of 2, which
  // interleaves them.
  fluid_synth_write_float(synth_, frames, float_.data(), 0, 2, float_.data(), 1, 2);
  limiter_.Process(float_.data(), frames);
  for (std::size_t i = 0; i < float_.size(); ++i) {
    const float v = std::clamp(float_[i], -1.0f, 1.0f) * 32767.0f;
    stereo[i] = static_cast<std::int16_t>(std::lrintf(v));
  }
}

}  // namespace host
