#include "host/audio_opl3.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// The chip's level in the mix: the loudest demo song peaks near -1.5 dBFS.
constexpr float kOutputLevel = 0.9f;

// The emulator's resampler steps in 1/1024 of an output frame.
constexpr Bit32s kResampleStep = 1 << 10;

// A silent operator still outputs -1 on the negative half of its wave, so
// the chip is only steady when no phase moves (no frequency set), no
// envelope is running or keyed, the rhythm section (whose phases follow the
// noise generator) is off and no write waits in the chip's buffer.
bool RegistersSilent(const opl3_chip& chip) {
  if (chip.rhy & 0x20) return false;
  if (chip.writebuf[chip.writebuf_cur].reg & 0x200) return false;
  for (const opl3_channel& channel : chip.channel) {
    if (channel.f_num != 0) return false;
  }
  for (const opl3_slot& slot : chip.slot) {
    if (slot.key != 0 || slot.eg_rout != 0x1FF) return false;
  }
  return true;
}

// What one OPL3_Generate changes in a steady chip: the noise generator, the
// tremolo and vibrato positions, the envelope clock and the write buffer's
// clock, in the emulator's own order.
void AdvanceSteadyChip(opl3_chip& chip) {
  if (chip.noise & 1) chip.noise ^= 0x800302;
  chip.noise >>= 1;
  if ((chip.timer & 0x3F) == 0x3F) chip.tremolopos = static_cast<Bit8u>((chip.tremolopos + 1) % 210);
  const int tremolo = chip.tremolopos < 105 ? chip.tremolopos : 210 - chip.tremolopos;
  chip.tremolo = static_cast<Bit8u>(tremolo >> chip.tremoloshift);
  if ((chip.timer & 0x3FF) == 0x3FF) chip.vibpos = static_cast<Bit8u>((chip.vibpos + 1) & 7);
  ++chip.timer;
  ++chip.writebuf_samplecnt;
}

}  // namespace

OplSynth::OplSynth(AudioEngine& engine, Sleep sleep)
    : engine_(engine),
      sleep_(sleep),
      chip_(std::make_unique<opl3_chip>()),
      dc_pole_(1.0f - 2.0f * 3.14159265f * 10.0f / static_cast<float>(engine.rate())) {
  OPL3_Reset(chip_.get(), static_cast<Bit32u>(engine.rate()));
}

OplSynth::~OplSynth() = default;

void OplSynth::OplWrite(pc::PcTime when, int bank, std::uint8_t reg, std::uint8_t value) {
  engine_.RenderTo(when);
  asleep_ = false;
  OPL3_WriteRegBuffered(chip_.get(), static_cast<Bit16u>(((bank & 1) << 8) | reg), value);
}

void OplSynth::Render(std::int16_t* stereo, int frames) {
  // Awake, the chip is looked at every few frames, so it falls asleep soon
  // after the write that silenced it.
  constexpr int kAwakeBlock = 64;
  int done = 0;
  while (done < frames) {
    if (asleep_) {
      frames_asleep_ += frames - done;
      for (; done < frames; ++done) RenderAsleep(stereo + 2 * done);
      break;
    }
    if (sleep_ == Sleep::kWhenSilent && RegistersSilent(*chip_)) {
      asleep_ = SettledInSilence(stereo + 2 * done);
      ++done;
      if (asleep_) continue;
    }
    const int block = std::min(frames - done, kAwakeBlock);
    OPL3_GenerateStream(chip_.get(), stereo + 2 * done, static_cast<Bit32u>(block));
    done += block;
  }
  HighPass(stereo, frames);
}

bool OplSynth::SettledInSilence(std::int16_t* frame) {
  // Settled when one generated sample leaves every operator, the mix and
  // the output as they were; feedback can keep a silent chip toggling.
  opl3_chip& chip = *chip_;
  opl3_slot slots[36];
  std::memcpy(slots, chip.slot, sizeof slots);
  const Bit32s mix[2] = {chip.mixbuff[0], chip.mixbuff[1]};
  const Bit16s out[2] = {chip.samples[0], chip.samples[1]};
  const Bit16u timer = chip.timer;
  OPL3_GenerateResampled(&chip, frame);
  return static_cast<Bit16u>(chip.timer - timer) == 1 && std::memcmp(slots, chip.slot, sizeof slots) == 0 &&
         mix[0] == chip.mixbuff[0] && mix[1] == chip.mixbuff[1] && out[0] == chip.samples[0] &&
         out[1] == chip.samples[1] && chip.oldsamples[0] == out[0] && chip.oldsamples[1] == out[1];
}

void OplSynth::RenderAsleep(std::int16_t* frame) {
  // The emulator's resampler over a constant output, without the synthesis.
  opl3_chip& chip = *chip_;
  while (chip.samplecnt >= chip.rateratio) {
    AdvanceSteadyChip(chip);
    chip.samplecnt -= chip.rateratio;
  }
  frame[0] = chip.samples[0];
  frame[1] = chip.samples[1];
  chip.samplecnt += kResampleStep;
}

void OplSynth::HighPass(std::int16_t* stereo, int frames) {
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
