// Starts SEQDECK on the real clock in a copy of the program directory (no
// driver), lets it sit idle, asks it to quit, and reports the process's CPU
// time over the idle period together with the main loop's passes and waits.
//
//   bench_idle_loop [SECONDS]     default 5
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "pc/machine.h"
#include "shell/main_loop.h"
#include "shell/seqdeck_main.h"

namespace {

// User plus system time of all threads in the process, so the machine's own threads count as well
// as the main loop.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  namespace fs = std::filesystem;
  const fs::path program_dir = SEQDECK_PROGRAM_DIR;
  if (!fs::exists(program_dir / "english.txl")) {
    std::fprintf(stderr, "no english.txl in %s: build the program first\n", program_dir.c_str());
    return 1;
  }
  // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
  // literal.
  char pattern[] = "/tmp/seqdeck-idle-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  fs::copy_file(program_dir / "english.txl", dir / "english.txl");
  // Start-up reads its settings from here; naming no driver keeps MIDI hardware out of the
  // measurement.
  std::ofstream(dir / "seqdeck.cfg", std::ios::binary)
      << "[MIDI DRIVER]\r\nnone\r\n[PALETTE]\r\npalette1\r\n[LANGUAGE]\r\nenglish.txl\r\n"
         "[AUTOSHUFFLE]\r\noff,5\r\n[SONG SHOW]\r\nstdm\r\n[SONG LIBRARY]\r\n.\r\n";

  pc::MachineConfig config = pc::MachineConfig::Defaults();
  config.mpu401.out = "none";
  config.audio_device = "none";
  // The real clock makes idle waits take real time, and the console callback discards all text.
  pc::Machine machine(config, pc::ClockMode::kReal, pc::Console([](std::string_view) {}));
  machine.drives().SetCurrentFromHost(dir.string());
  machine.process().SetCommandLine("C:\\SEQDECK.EXE", {});

  // Written by the program thread and read only after join.
  int exit_code = -1;
  std::thread program([&] { exit_code = machine.RunProgram([&] { shell::SeqdeckMain(machine); }); });
  // Let start-up finish before measuring.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Starting values, taken once start-up is over; subtracting them later leaves only the idle
  // period.
  const std::uint64_t passes0 = shell::MainLoopPasses;
  const std::uint64_t waits0 = shell::MainLoopWaits;
  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  const std::uint64_t passes = shell::MainLoopPasses - passes0;
  const std::uint64_t waits = shell::MainLoopWaits - waits0;
  // The order matters: the program is asked to quit, the join waits until it has, and only then is
  // its directory removed.
  machine.RequestQuit();
  program.join();
  machine.Stop();
  fs::remove_all(dir);

  std::printf("idle %.2f s: cpu %.3f s (%.2f %% of one core), %llu loop passes (%.0f/s), %llu waits, exit code %d\n",
              wall, cpu, 100.0 * cpu / wall, static_cast<unsigned long long>(passes), passes / wall,
              static_cast<unsigned long long>(waits), exit_code);
  // A program that did not end cleanly makes the benchmark fail too, whatever the figures say.
  return exit_code == 0 ? 0 : 1;
}
