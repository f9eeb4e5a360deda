#include "pc/port_bus.h"

#include "pc/cpu.h"

namespace pc {

void PortBus::Map(std::uint16_t first, std::uint16_t count, ReadHandler read, WriteHandler write) {
  InterruptsOff off(cpu_);
  for (std::uint32_t p = first; p < std::uint32_t{first} + count; ++p) {
    ports_[static_cast<std::uint16_t>(p)] = Handlers{read, write};
  }
}

void PortBus::Unmap(std::uint16_t first, std::uint16_t count) {
  InterruptsOff off(cpu_);
  for (std::uint32_t p = first; p < std::uint32_t{first} + count; ++p) {
    ports_.erase(static_cast<std::uint16_t>(p));
  }
}

std::uint8_t PortBus::In(std::uint16_t port) {
  InterruptsOff off(cpu_);
  const auto it = ports_.find(port);
  if (it == ports_.end() || !it->second.read) return 0xFF;
  return it->second.read(port);
}

void PortBus::Out(std::uint16_t port, std::uint8_t value) {
  InterruptsOff off(cpu_);
  const auto it = ports_.find(port);
  if (it != ports_.end() && it->second.write) it->second.write(port, value);
}

std::uint16_t PortBus::InWord(std::uint16_t port) {
  InterruptsOff off(cpu_);
  const std::uint16_t low = In(port);
  const std::uint16_t high = In(static_cast<std::uint16_t>(port + 1));
  return static_cast<std::uint16_t>(low | (high << 8));
}

void PortBus::OutWord(std::uint16_t port, std::uint16_t value) {
  InterruptsOff off(cpu_);
  Out(port, static_cast<std::uint8_t>(value & 0xFF));
  Out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

}  // namespace pc
