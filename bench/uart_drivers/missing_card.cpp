// How long a UART MIDI port driver holds the program when no card answers,
// on the real clock: MIDI_Open (two resets that time out), MIDI_Close, and
// the settings requester's port and interrupt tests. Prints milliseconds of
// wall time per call (median and maximum of the runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/host/vq_drv.h"
#include "pc/machine.h"
#include "playback/tm_server.h"

namespace {

namespace fs = std::filesystem;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The vector is a copy, so sorting leaves the caller's order alone. It must not be empty; main
// keeps the run count at one or more. For an even count the upper middle is shown: of 20 runs, the
// 11th smallest.
void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %8.3f ms  max %8.3f ms  (%zu runs)\n", what, ms[ms.size() / 2], ms.back(), ms.size());
}

// The clock is read before the result is stored, so the vector's growth is not part of a sample.
template <typename F>
std::vector<double> Time(int runs, F&& f) {
  std::vector<double> out;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    out.push_back(Ms(std::chrono::steady_clock::now() - t0));
  }
  return out;
}

// Acts as a click on one button of a radio group: Status 0 marks the chosen one, 1 the others. The
// callback runs after the whole group is set, so it finds a single choice; an index outside the
// group calls nothing.
void Choose(GadgetType* first, int count, int index) {
  GadgetType* g = first;
  GadgetType* chosen = nullptr;
  for (int i = 0; i < count && g != nullptr; ++i, g = g->NextGadget) {
    static_cast<ThreeStateInfoType*>(g->GadgetInfo)->Status = i == index ? 0 : 1;
    if (i == index) chosen = g;
  }
  if (chosen) chosen->UserData();
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0 and becomes one run.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const fs::path dir = fs::temp_directory_path() / "seqdeck-uart-bench";
  fs::create_directories(dir);
  // The copy in a directory of its own serves as drive D:; overwriting replaces one left by an
  // earlier run.
  fs::copy_file(fs::path(SEQDECK_PROGRAM_DIR) / "midi_ipx.drv", dir / "midi_ipx.drv",
                fs::copy_options::overwrite_existing);
  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.mpu401.present = false;
  config.audio_device = "none";
  config.drives['D' - 'A'] = dir.string();
  pc::Machine machine(config, pc::ClockMode::kReal);
  machine.Start();
  playback::TmServerAttach(machine);
  playback::Init_Timer();
  drivers::VqDrvAttach(machine, "D:");
  // Hooks that do nothing let the driver's requester code run without a screen.
  drivers::SetDriverRequesterHooks({[] {}, [](const ErrorType*, TextType*) {}, [](GadgetType*, std::uint8_t) {}});
  if (drivers::OpenDriver("midi_ipx") != DRVERR_OK) {
    std::fprintf(stderr, "midi_ipx.drv did not load from %s\n", dir.c_str());
    return 1;
  }
  Report("MIDI_Open + MIDI_Close, no card", Time(runs, [] {
           drivers::MIDI_Open(nullptr, 0);
           drivers::MIDI_GetError();
           drivers::MIDI_Close();
         }));
  drivers::MIDI_InitResource();
  GadgetType* gadgets = drivers::MIDI_GetDevCaps()->Res_Gadgets;
  Report("port radio test, no card", Time(runs, [&] { Choose(gadgets, 8, 0); }));
  GadgetType* irqs = gadgets;
  // The eight port buttons come first in the chain, so eight steps lead to the first interrupt
  // button; index 4 below is the fifth of those.
  for (int i = 0; i < 8; ++i) irqs = irqs->NextGadget;
  Report("interrupt radio test, no card", Time(runs, [&] { Choose(irqs, 8, 4); }));
  drivers::CloseDriver();
  drivers::SetDriverRequesterHooks({});
  // The driver host and the timer server are detached in the reverse of the order they were
  // attached, before the machine stops.
  drivers::VqDrvDetach();
  playback::TmServerDetach();
  machine.Stop();
  fs::remove_all(dir);
  return 0;
}
