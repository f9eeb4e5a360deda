// The drawing layer's costs on the software planes: a full-screen box, a
// full-screen pattern fill, 1000 strings and one pointer move.
#include <benchmark/benchmark.h>

#include <memory>

#include "gui/congraph.h"
#include "gui/fonts.h"
#include "gui/mouse.h"
#include "pc/machine.h"
#include "playback/tm_server.h"
#include "shell/platform.h"

namespace {

// A drawing screen on a simulated machine with sound and MIDI output off. The drawing layer is
// attached globally, so only one should exist at a time. Each benchmark builds its own before its
// timed loop, which keeps the set-up out of the figures.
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
  }
  ~Screen() {
    // This flag is global and would outlive the screen. The detaching then runs in reverse order,
    // while the machine still exists.
    gui::MouseActive = false;
    playback::TmServerDetach();
    gui::ConGraphDetach();
  }
  std::unique_ptr<pc::Machine> machine;
  // Declared after the machine it refers to, so it is destroyed first.
  std::unique_ptr<shell::MachineBinding> binding;
};

void BM_DrawFillBoxFullScreen(benchmark::State& state) {
  Screen screen;
  std::uint8_t col = 0;
  for (auto _ : state) gui::DrawFillBox(0, 0, 640, 350, col++ & 15);
}
BENCHMARK(BM_DrawFillBoxFullScreen);

void BM_PatternFillFullScreen(benchmark::State& state) {
  Screen screen;
  const ::GFX_Type pattern{gui::GFX_Pattern, 0, 0, 32, 32, 0, 0, 4};
  for (auto _ : state) gui::DrawGFXPatternBox(0, 0, 640, 350, pattern);
}
BENCHMARK(BM_PatternFillFullScreen);

void BM_WriteString1000(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // The columns repeat after 7 and the rows after 20, so 140 positions are used before one
      // recurs. Divide the time per iteration by 1000 for one string.
      gui::WriteString(10 + (i % 7) * 80, 10 + (i % 20) * 16, 1000, static_cast<std::uint8_t>(i & 15),
                       "Fingered Bass", static_cast<std::uint8_t>(1 + i % 5));
    }
  }
}
BENCHMARK(BM_WriteString1000);

void BM_PointerMove(benchmark::State& state) {
  Screen screen;
  gui::MouseInit(639, 350);
  int i = 0;
  for (auto _ : state) {
    ++i;
    // Moves one pixel diagonally per pass and jumps back at the masks, so the position differs
    // each time.
    gui::MouseX = static_cast<std::int16_t>(100 + (i & 63));
    gui::MouseY = static_cast<std::int16_t>(100 + (i & 31));
    gui::Move_Mouse();
  }
}
BENCHMARK(BM_PointerMove);

}  // namespace

BENCHMARK_MAIN();
