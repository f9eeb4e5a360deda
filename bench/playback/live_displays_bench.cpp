// What the live displays cost the main loop for one second of a busy song:
// 80 ticks, each with four note-ons and their note-offs on four channels
// (320 notes a second, each lighting a dot and raising a meter), a drum hit
// every second tick, a readout refresh every eighth, and the VU fall every
// second tick (its own recurring job), all queued as the sequencer queues them and run through the
// main loop's dispatcher. The time per iteration is the share of a core.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/congraph.h"
#include "gui/desktop.h"
#include "gui/layers.h"
#include "gui/msg_queue.h"
#include "pc/machine.h"
#include "playback/channel_messages.h"
#include "playback/keyboard_dots.h"
#include "playback/live_displays.h"
#include "playback/readouts.h"
#include "playback/tm_server.h"
#include "playback/transport.h"
#include "playback/vu_meters.h"
#include "shell/platform.h"
#include "song/song.h"

namespace {

struct Screen {
  Screen() {
    pc::MachineConfig config = pc::MachineConfig::Defaults();
    config.audio_device = "none";
    config.mpu401.out = "none";
    machine = std::make_unique<pc::Machine>(config, pc::ClockMode::kSimulated);
    binding = std::make_unique<shell::MachineBinding>(*machine);
    gui::ConGraphAttach(*machine);
    playback::TmServerAttach(*machine);
    gui::CheckMode();
    gui::Init640350();
    gui::SetPalette(1);
    gui::CreateGFXQueue();
    gui::CreateSysQueue(gui::SysQueue);
    playback::ResetLiveDisplaysState();
    song::OMS.fill(song::OMS_ON);
    playback::PLAYING = true;
    playback::Transpose = 24;
    gui::DrawKeyboardOctaves();
    playback::ClearVUMeter();
  }
  ~Screen() {
    playback::ResetLiveDisplaysState();
    playback::ResetTransportState();
    gui::DestroySysQueue(gui::SysQueue);
    gui::DestroyGFXQueue();
    playback::TmServerDetach();
    gui::ConGraphDetach();
  }
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<shell::MachineBinding> binding;
};

void RunQueue() {
  while (gui::GFXMsgsQueued() > 0 && gui::GFXMsgDue()) gui::PeekMsg();
}

void BM_OneSecondOfABusySong(benchmark::State& state) {
  Screen screen;
  int step = 0;
  // One VU chain, as the program queues it at start-up.
  gui::PutGFXMsg(2, &playback::UpDateVU, gui::GFX_KEEP);
  for (auto _ : state) {
    for (int tick = 0; tick < 80; ++tick, ++step) {
      gui::AdvanceSliceTime();
      for (std::uint8_t ch = 0; ch < 4; ++ch) {
        const auto note = static_cast<std::uint8_t>(36 + (step * 7 + ch * 5) % 48);
        playback::KeyDown(ch, note);
        playback::PutVU(ch, 40 + (step * 13 + ch * 29) % 88);
        playback::KeyUp(ch, static_cast<std::uint8_t>(36 + ((step - 1) * 7 + ch * 5) % 48));
      }
      if (tick % 2 == 0) {
        playback::KeyDown(9, 36);
        playback::KeyUp(9, 36);
        playback::PutVU(9, 100);
      }
      if (tick % 8 == 0) playback::PutReadout(static_cast<std::uint8_t>(tick % 16), playback::kReadPan);
      RunQueue();
    }
  }
}
BENCHMARK(BM_OneSecondOfABusySong)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
