// Screen, keyboard, mouse and scripts: the window (or headless), the script
// engine and the signals that ask the program to quit.
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "host/host_session.h"
#include "host/script.h"
#include "host/sdl_presenter.h"

namespace host {
namespace {

struct VideoSession {
  std::unique_ptr<Script> script;
};

std::mutex sessions_mutex;
std::map<const pc::Machine*, VideoSession> sessions;

volatile sig_atomic_t quit_signals = 0;  // how many arrived
volatile sig_atomic_t last_quit_signal = 0;

// Without a window the main thread has nothing to do but wait for a quit
// signal or the program's end; both post this (sem_post is safe in a signal
// handler), so an idle headless run does not wake the thread.
sem_t main_thread_wake;
const bool main_thread_wake_ready = sem_init(&main_thread_wake, 0, 0) == 0;

void OnQuitSignal(int number) {
  last_quit_signal = number;
  quit_signals = quit_signals + 1;
  WakeMainThread();
}

void WaitForWake(int max_ms) {
  if (!main_thread_wake_ready) {
    std::this_thread::sleep_for(std::chrono::milliseconds(max_ms));
    return;
  }
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += max_ms / 1000;
  until.tv_nsec += (max_ms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    ++until.tv_sec;
    until.tv_nsec -= 1000000000L;
  }
  while (sem_clockwait(&main_thread_wake, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
  }
}

void InstallQuitSignals() {
  quit_signals = 0;
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  // Neither handler interrupts the other, so the count stays right.
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// A second signal ends the process the ordinary way, should the program not
// come to an end; but not in the middle of writing a file: a file being
// replaced is finished first, and no new one is started.
[[noreturn]] void EndAtOnce(int number) {
  const pc::FileReplacementHold hold;
  signal(number, SIG_DFL);
  raise(number);
  std::_Exit(128 + number);  // the signal was blocked after all
}

}  // namespace

void CatchQuitSignals() { InstallQuitSignals(); }

void WakeMainThread() {
  if (main_thread_wake_ready) sem_post(&main_thread_wake);
}

void AttachVideoAndInput(pc::Machine& machine, const HostOptions& options) {
  VideoSession session;
  if (!options.script_file.empty()) {
    Script::LoadResult loaded = Script::Load(options.script_file);
    if (!loaded.script) {
      std::fprintf(stderr, "seqdeck: %s\n", loaded.error.c_str());
      std::exit(kUsageExitCode);
    }
    session.script = std::move(loaded.script);
    session.script->Start(machine);
  }
  std::lock_guard lock(sessions_mutex);
  sessions[&machine] = std::move(session);
}

void RunMainThreadLoop(pc::Machine& machine, const HostOptions& options, const std::atomic<bool>& program_done) {
  Script* script = nullptr;
  {
    std::lock_guard lock(sessions_mutex);
    script = sessions[&machine].script.get();
  }
  sig_atomic_t quit_signals_seen = 0;

  std::unique_ptr<SdlPresenter> window;
  if (!options.headless) {
    std::string why_not;
    window = SdlPresenter::Open(machine, why_not);
    if (!window) std::fprintf(stderr, "seqdeck: no display (%s); running headless\n", why_not.c_str());
  }

  // A script keeps the session alive after the program ended, so it can
  // still look at the screen; its end (or quit) ends the run.
  for (;;) {
    if (quit_signals != quit_signals_seen) {
      if (quit_signals_seen > 0 || quit_signals > 1) EndAtOnce(last_quit_signal);
      quit_signals_seen = quit_signals;
      machine.RequestQuit();
    }
    if (program_done.load() && (!script || script->Finished() || machine.QuitRequested())) break;
    if (program_done.load() && machine.Simulated()) {
      // Nobody else moves simulated time now.
      machine.Wait();
      if (window) window->RunOnce(0);
      continue;
    }
    if (window) {
      window->RunOnce(16);
    } else if (program_done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a script's last commands
    } else {
      WaitForWake(1000);
    }
  }

  window.reset();
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  // The script stays until the next session on this machine address: events
  // it scheduled may still be pending until the machine stops.
}

}  // namespace host
