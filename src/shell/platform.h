// The virtual PC the program runs on, reached by every module of the program
// the way the original reached DOS and the BIOS: through one current machine.
// SeqdeckMain binds it for the program's lifetime; tests bind their own.
#pragma once

#include <new>
#include <utility>

#include "pc/machine.h"

namespace shell {

// The bound machine; calling it while none is bound is a programming error.
pc::Machine& Pc();
bool PcBound();
void BindMachine(pc::Machine* machine);

// Binds a machine for a scope (tests, SeqdeckMain) and restores the previous
// binding afterwards.
class MachineBinding {
 public:
  explicit MachineBinding(pc::Machine& machine);
  ~MachineBinding();
  MachineBinding(const MachineBinding&) = delete;
  MachineBinding& operator=(const MachineBinding&) = delete;

 private:
  pc::Machine* previous_;
};

// Records on the program's heap, so that the budget and its out-of-memory
// paths apply to them as on the PC. nullptr when the heap cannot hold one.
template <class T, class... Args>
T* HeapNew(Args&&... args) {
  void* block = Pc().heap().Allocate(sizeof(T));
  if (!block) return nullptr;
  return new (block) T(std::forward<Args>(args)...);
}

template <class T>
void HeapDispose(T* record) {
  if (!record) return;
  record->~T();
  Pc().heap().Free(record);
}

}  // namespace shell
