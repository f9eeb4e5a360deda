// One run of seqdeck: the machine, the host bindings plugged into it, the
// program on its own thread and the process main thread's loop.
#pragma once

#include "host/host_options.h"
#include "pc/machine.h"

namespace host {

// Runs SEQDECK on a machine built from `config`; returns the exit code.
int RunSession(const HostOptions& options, const pc::MachineConfig& config);

// Binding families, each in its own file.
// SIGINT and SIGTERM from now on ask the program to quit; the main thread's
// loop acts on them (video_bindings.cpp).
void CatchQuitSignals();
// Wakes a headless main thread waiting in RunMainThreadLoop; safe in a signal handler.
void WakeMainThread();
// Screen, keyboard, mouse and scripts (video_bindings.cpp).
void AttachVideoAndInput(pc::Machine& machine, const HostOptions& options);
// Runs on the process main thread until `program_done` is set; owns the
// window when there is one (video_bindings.cpp).
void RunMainThreadLoop(pc::Machine& machine, const HostOptions& options, const std::atomic<bool>& program_done);
// Audio output, recordings, MIDI ports and captures (sound_bindings.cpp).
void AttachSoundAndMidi(pc::Machine& machine, const HostOptions& options);
// Called after the program has ended, before the machine goes away.
void DetachSoundAndMidi(pc::Machine& machine);

}  // namespace host
