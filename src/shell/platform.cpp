/*
 * Keeps the current machine in one atomic pointer; Pc() aborts while it is null.
 */
#include "shell/platform.h"

#include <atomic>
#include <cstdlib>

namespace shell {
namespace {

std::atomic<pc::Machine*> bound_machine{nullptr};

}  // namespace

pc::Machine& Pc() {
  pc::Machine* machine = bound_machine.load();
  if (!machine) std::abort();
  return *machine;
}

bool PcBound() { return bound_machine.load() != nullptr; }

void BindMachine(pc::Machine* machine) { bound_machine.store(machine); }

MachineBinding::MachineBinding(pc::Machine& machine) : previous_(bound_machine.exchange(&machine)) {}

// Nested bindings must end in reverse order, or a stale previous machine is restored.
MachineBinding::~MachineBinding() { bound_machine.store(previous_); }

}  // namespace shell
