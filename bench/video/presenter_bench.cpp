// Presenter cost per frame, and the CPU an unchanged window uses. Runs on
// $DISPLAY, or on an Xvfb of its own when there is none.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl_presenter.h"
#include "pc/machine.h"
#include "pc/vga.h"

extern char** environ;

namespace {

// Benchmark functions get nothing but their State, so main leaves the machine and the window here
// before it runs them.
pc::Machine* g_machine = nullptr;
std::unique_ptr<host::SdlPresenter> g_window;

// User and system time of the whole process, so work done in other threads counts too.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Changes every 97th byte of each plane. The values move by 31 from one frame to the next, so
// successive frames differ. The bytes are written straight into the planes, which is why
// MarkChanged has to follow.
void Scribble(pc::Vga& vga, int frame) {
  for (int p = 0; p < pc::Vga::kPlanes; ++p) {
    for (int i = 0; i < pc::Vga::kVisibleBytes; i += 97) vga.Plane(p)[i] = static_cast<std::uint8_t>(frame * 31 + i + p);
  }
  vga.MarkChanged();
}

// Snapshot of the planes and the conversion through the palette, no SDL.
void BM_SnapshotAndRender(benchmark::State& state) {
  pc::Vga& vga = *g_machine->FindDevice<pc::Vga>();
  auto snapshot = std::make_unique<pc::Vga::Snapshot>();
  std::vector<std::uint8_t> rgb(pc::Vga::kWidth * pc::Vga::kHeight * 3);
  int frame = 0;
  for (auto _ : state) {
    // The scribbling is inside the timed loop, so its small cost is part of the figure.
    Scribble(vga, ++frame);
    vga.TakeSnapshot(*snapshot);
    pc::Vga::Render(*snapshot, rgb.data());
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_SnapshotAndRender)->Unit(benchmark::kMicrosecond);

// A full frame in the window: snapshot, render, texture upload, scaling,
// present.
void BM_PresentChangedFrame(benchmark::State& state) {
  pc::Vga& vga = *g_machine->FindDevice<pc::Vga>();
  int frame = 0;
  for (auto _ : state) {
    Scribble(vga, ++frame);
    if (!g_window->Present(false)) state.SkipWithError("frame not presented");
  }
}
BENCHMARK(BM_PresentChangedFrame)->Unit(benchmark::kMicrosecond);

// The window's loop for 10 s while nothing changes.
void BM_UnchangedWindowCpu(benchmark::State& state) {
  for (auto _ : state) {
    // Presents once before the counters are read, so that this frame is not taken for one redrawn
    // while idle.
    g_window->Present(true);
    const std::uint64_t frames_before = g_window->FramesPresented();
    const double cpu_before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) g_window->RunOnce(16);
    // The last RunOnce may end past the 10 s, so the share is worked out from the time that really
    // went by: 0.05 s of CPU in 10 s gives 0.5 percent.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_percent_of_a_core"] = 100.0 * (CpuSeconds() - cpu_before) / wall;
    state.counters["frames_redrawn"] = static_cast<double>(g_window->FramesPresented() - frames_before);
  }
}
// One pass already lasts 10 s; a fixed count keeps the library from repeating it to settle the
// timing.
BENCHMARK(BM_UnchangedWindowCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  pid_t xvfb = -1;
  if (!std::getenv("DISPLAY")) {
    // Xvfb chooses a free display and writes its number to fd 3.
    int fds[2];
    if (pipe(fds) == 0) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
      std::vector<std::string> args{"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
      std::vector<char*> argv_x;
      // The pointers lead into the strings of args, which must stay unchanged until the spawn.
      for (auto& a : args) argv_x.push_back(a.data());
      argv_x.push_back(nullptr);
      if (posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, argv_x.data(), environ) != 0) xvfb = -1;
      posix_spawn_file_actions_destroy(&actions);
      // With the parent's write end closed, the read below ends if Xvfb quits without writing a
      // number, instead of waiting forever.
      close(fds[1]);
      std::string number;
      char c = 0;
      while (xvfb > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
      close(fds[0]);
      // The number 99 becomes ":99". With no number DISPLAY stays unset, and opening the window
      // decides what happens.
      if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    }
  }
  int status = 0;
  {
    // The inner block makes the machine go away before Xvfb is stopped.
    pc::Machine machine(pc::MachineConfig::Defaults(), pc::ClockMode::kReal);
    machine.FindDevice<pc::Vga>()->SetMode(pc::Vga::kModeGraphics);
    g_machine = &machine;
    std::string why_not;
    g_window = host::SdlPresenter::Open(machine, why_not);
    if (!g_window) {
      std::fprintf(stderr, "bench_presenter: no window: %s\n", why_not.c_str());
      status = 1;
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    // The window was opened on this machine, so it has to go first; as a global it would otherwise
    // outlive it.
    g_window.reset();
  }
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    // Waits for the child, so that no zombie process is left.
    waitpid(xvfb, nullptr, 0);
  }
  return status;
}
