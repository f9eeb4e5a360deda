// The I/O port bus. Devices register handlers for the ports they decode;
// reads of a port nobody decodes give 0xFF, as on an ISA bus with no card.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace pc {

class Cpu;

class PortBus {
 public:
  using ReadHandler = std::function<std::uint8_t(std::uint16_t port)>;
  using WriteHandler = std::function<void(std::uint16_t port, std::uint8_t value)>;

  // Ports [first, first + count) claimed by one device until the claim is
  // destroyed or released. Claims stack: the latest claim of a port answers,
  // and releasing it uncovers the one beneath, whatever order they go in.
  // The bus must outlive its claims.
  class Claim {
   public:
    Claim() = default;
    Claim(Claim&& other) noexcept { *this = std::move(other); }
    Claim& operator=(Claim&& other) noexcept;
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    ~Claim() { Release(); }

    void Release();

   private:
    friend class PortBus;
    Claim(PortBus& bus, std::uint64_t id, std::uint16_t first, std::uint16_t count)
        : bus_(&bus), id_(id), first_(first), count_(count) {}

    PortBus* bus_ = nullptr;
    std::uint64_t id_ = 0;
    std::uint16_t first_ = 0;
    std::uint16_t count_ = 0;
  };

  explicit PortBus(Cpu& cpu) : cpu_(cpu) {}
  PortBus(const PortBus&) = delete;
  PortBus& operator=(const PortBus&) = delete;

  [[nodiscard]] Claim Map(std::uint16_t first, std::uint16_t count, ReadHandler read, WriteHandler write);

  // Each access is atomic with respect to interrupt handlers, like one CPU
  // instruction.
  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);
  std::uint16_t InWord(std::uint16_t port);  // low byte from port, high from port+1
  void OutWord(std::uint16_t port, std::uint16_t value);

 private:
  struct Handlers {
    std::uint64_t claim;
    ReadHandler read;
    WriteHandler write;
  };
  void Unmap(const Claim& claim);
  const Handlers* Decoder(std::uint16_t port) const;

  Cpu& cpu_;
  std::uint64_t last_claim_ = 0;
  std::map<std::uint16_t, std::vector<Handlers>> ports_;  // latest claim last
};

}  // namespace pc
