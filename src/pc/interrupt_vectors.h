// The interrupt vector table: 256 entries, each a plain C routine with a
// context pointer so that driver modules can install and chain handlers.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct InterruptVector {
  void (*routine)(void* context) = nullptr;
  void* context = nullptr;

  bool operator==(const InterruptVector&) const = default;
  void Call() const {
    if (routine) routine(context);
  }
};

class InterruptVectors {
 public:
  InterruptVector Get(std::uint8_t number) const { return table_[number]; }
  // Installs a handler and returns the one it replaces.
  InterruptVector Set(std::uint8_t number, InterruptVector handler) {
    const InterruptVector previous = table_[number];
    table_[number] = handler;
    return previous;
  }

 private:
  std::array<InterruptVector, 256> table_{};
};

}  // namespace pc
