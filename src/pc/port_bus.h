// The I/O port bus. Devices register handlers for the ports they decode;
// reads of a port nobody decodes give 0xFF, as on an ISA bus with no card.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace pc {

class Cpu;

class PortBus {
 public:
  using ReadHandler = std::function<std::uint8_t(std::uint16_t port)>;
  using WriteHandler = std::function<void(std::uint16_t port, std::uint8_t value)>;

  explicit PortBus(Cpu& cpu) : cpu_(cpu) {}

  // Claims ports [first, first + count). A later claim of the same port wins;
  // Unmap gives it back.
  void Map(std::uint16_t first, std::uint16_t count, ReadHandler read, WriteHandler write);
  void Unmap(std::uint16_t first, std::uint16_t count);

  // Each access is atomic with respect to interrupt handlers, like one CPU
  // instruction.
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);
  std::uint16_t InWord(std::uint16_t port);  // low byte from port, high from port+1
  void OutWord(std::uint16_t port, std::uint16_t value);

 private:
  struct Handlers {
    ReadHandler read;
    WriteHandler write;
  };
  Cpu& cpu_;
  std::map<std::uint16_t, Handlers> ports_;
};

}  // namespace pc
