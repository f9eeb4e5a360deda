// Cost of rendering one second of audio: the virtual OPL3 path (port writes,
// PC-time stamps, the mix, the WAV writer) against bare CNemuopl producing
// the same frames from the same register writes, and the FluidSynth path.
#include <adplug/nemuopl.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/audio_engine.h"
#include "host/audio_opl3.h"
#include "host/fluid_module.h"
#include "host/host_session.h"
#include "pc/machine.h"

namespace {

// Both OPL3 note benchmarks play one note per 1/20 s, so 20 notes make up the one second of audio
// in an iteration.
constexpr int kNotesPerSecond = 20;

// A changing tune on all 18 voices: the writes of one note.
struct Write {
  int bank;
  int reg, value;
};

// The note number alone decides voice and pitch, so both OPL3 note benchmarks send the same
// writes. Note 25 gives voice 7, bank 0, channel 7, slots 17 and 20, fnum 343 + 925 % 343 = 582
// and block 2; its last two writes are 0x46 to 0xA7 and 0x2A to 0xB7.
std::vector<Write> NoteWrites(int note) {
  const int voice = note % 18;
  const int bank = voice / 9;
  const int ch = voice % 9;
  static const int kSlot[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  const int mod = kSlot[ch], car = kSlot[ch] + 3;
  // The range 343 to 685 fits the chip's 10-bit frequency number, so fnum >> 8 is 1 or 2 and stays
  // clear of the block bits.
  const int fnum = 343 + (note * 37) % 343;
  const int block = 2 + note % 5;
  // The first write releases the key and the last presses it again, once the operators and the low
  // frequency bits are in place. Without the release a voice still held from 18 notes ago would
  // not restart its envelopes.
  return {{bank, 0xB0 + ch, 0x00},        {bank, 0x20 + mod, 0x21}, {bank, 0x20 + car, 0x21},
          {bank, 0x40 + mod, 0x10},       {bank, 0x40 + car, 0x00}, {bank, 0x60 + mod, 0xF4},
          {bank, 0x60 + car, 0xF4},       {bank, 0x80 + mod, 0x24}, {bank, 0x80 + car, 0x24},
          {bank, 0xC0 + ch, 0x30 | 0x0E}, {bank, 0xA0 + ch, fnum & 0xFF},
          {bank, 0xB0 + ch, 0x20 | (block << 2) | (fnum >> 8)}};
}

void BM_BareNemuopl(benchmark::State& state) {
  CNemuopl chip(host::kAudioRate);
  chip.setchip(1);
  // Register 5 of the second bank switches the chip to OPL3 mode, which the nine voices of bank 1
  // need.
  chip.write(0x05, 0x01);
  std::vector<short> buffer(host::AudioEngine::kChunkFrames * 2);
  int note = 0;
  for (auto _ : state) {
    const int slice = host::kAudioRate / kNotesPerSecond;
    for (int n = 0; n < kNotesPerSecond; ++n, ++note) {
      for (const Write& w : NoteWrites(note)) {
        chip.setchip(w.bank);
        chip.write(w.reg, w.value);
      }
      // The slice is rendered in pieces of at most kChunkFrames, because the buffer holds no more
      // stereo frames than that; the last piece takes what is left.
      for (int done = 0; done < slice;) {
        const int frames = std::min(slice - done, host::AudioEngine::kChunkFrames);
        chip.update(buffer.data(), frames);
        done += frames;
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetLabel("per second of audio");
}
BENCHMARK(BM_BareNemuopl)->Unit(benchmark::kMillisecond);

void BM_VirtualOpl3ToWav(benchmark::State& state) {
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.mpu401.out = "none";
  pc::Machine m(config, pc::ClockMode::kSimulated);
  host::HostOptions options;
  options.headless = true;
  options.clock = pc::ClockMode::kSimulated;
  options.wav_file = "/dev/null";
  host::AttachSoundAndMidi(m, options);
  auto write = [&](const Write& w) {
    // Bank 0 answers at 0x220 and 0x221, bank 1 at 0x222 and 0x223: the address port, then its
    // data port.
    const auto base = static_cast<std::uint16_t>(0x220 + 2 * w.bank);
    m.ports().Out(base, static_cast<std::uint8_t>(w.reg));
    m.ports().In(base);
    m.ports().Out(base + 1, static_cast<std::uint8_t>(w.value));
  };
  write({1, 0x05, 0x01});
  int note = 0;
  for (auto _ : state) {
    for (int n = 0; n < kNotesPerSecond; ++n, ++note) {
      for (const Write& w : NoteWrites(note)) write(w);
      // Twenty delays of 50 ms move PC time on by one second per iteration.
      m.Delay(pc::kNsPerSecond / kNotesPerSecond);
    }
  }
  // Done after the timed loop, while the machine still exists.
  host::DetachSoundAndMidi(m);
  state.SetLabel("per second of audio");
}
BENCHMARK(BM_VirtualOpl3ToWav)->Unit(benchmark::kMillisecond);

// A second of silence from a chip after power-on: asleep (the counters and
// the high-pass run) or rendered sample by sample.
void BM_Opl3Silence(benchmark::State& state) {
  host::AudioEngine engine;
  host::OplSynth synth(engine, state.range(0) ? host::OplSynth::Sleep::kWhenSilent : host::OplSynth::Sleep::kNever);
  engine.AddSource(&synth);
  pc::PcTime now = 0;
  for (auto _ : state) {
    // RenderTo is given a point in PC time and not a length, so the target has to move on by a
    // second for there to be anything to render.
    now += pc::kNsPerSecond;
    engine.RenderTo(now);
  }
  state.SetLabel(state.range(0) ? "asleep, per second" : "awake, per second");
}
BENCHMARK(BM_Opl3Silence)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FluidSynthThroughMpu401ToWav(benchmark::State& state) {
  if (host::ResolveSoundfont("").empty()) {
    state.SkipWithError("no soundfont installed");
    return;
  }
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.mpu401.out = "fluidsynth";
  config.opl3_present = false;
  pc::Machine m(config, pc::ClockMode::kSimulated);
  host::HostOptions options;
  options.headless = true;
  options.clock = pc::ClockMode::kSimulated;
  options.wav_file = "/dev/null";
  host::AttachSoundAndMidi(m, options);
  // Command 0x3F puts the MPU-401 into UART mode; the read that follows takes its acknowledge byte
  // from the data port before the notes go out.
  m.ports().Out(0x331, 0x3F);
  m.ports().In(0x330);
  int note = 0;
  for (auto _ : state) {
    // Four-note chords on two channels, changed every 125 ms.
    for (int step = 0; step < 8; ++step, ++note) {
      for (int v = 0; v < 4; ++v) {
        const int channel = v & 1;
        // Keys stay within 48 to 83. Step 7 plays 83, 51, 55 and 59, as 35 + 4 and up wrap round
        // at 36.
        const auto key = static_cast<std::uint8_t>(48 + (note * 5 + v * 4) % 36);
        for (const std::uint8_t b : {static_cast<std::uint8_t>(0x90 | channel), key, std::uint8_t{0x64}}) {
          m.ports().Out(0x330, b);
        }
      }
      m.Delay(pc::kNsPerSecond / 8);
      for (int v = 0; v < 4; ++v) {
        // Has to be the same formula as for the note-on, with note not yet advanced, or the keys
        // would go on sounding.
        const auto key = static_cast<std::uint8_t>(48 + (note * 5 + v * 4) % 36);
        for (const std::uint8_t b : {static_cast<std::uint8_t>(0x80 | (v & 1)), key, std::uint8_t{0x40}}) {
          m.ports().Out(0x330, b);
        }
      }
    }
  }
  host::DetachSoundAndMidi(m);
  state.SetLabel("per second of audio");
}
BENCHMARK(BM_FluidSynthThroughMpu401ToWav)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
