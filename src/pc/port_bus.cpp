/*
 * Keeps a stack of handlers for each port number and sends an access to the newest entry. Map
 * pushes an entry with a fresh id on each port of the range, and the Claim it returns takes those
 * entries out through Unmap when released or destroyed. Word accesses are built from two byte
 * accesses, so their halves may reach different devices.
 */
#include "pc/port_bus.h"

#include "pc/cpu.h"

namespace pc {

PortBus::Claim& PortBus::Claim::operator=(Claim&& other) noexcept {
  if (this != &other) {
    Release();
    // Clearing the source's bus keeps its destructor from unmapping ports that now belong to this
    // claim.
    bus_ = std::exchange(other.bus_, nullptr);
    id_ = other.id_;
    first_ = other.first_;
    count_ = other.count_;
  }
  return *this;
}

void PortBus::Claim::Release() {
  // The pointer is cleared first, so a second Release does nothing; Unmap needs only the id and
  // range, which stay.
  if (bus_) std::exchange(bus_, nullptr)->Unmap(*this);
}

PortBus::Claim PortBus::Map(std::uint16_t first, std::uint16_t count, ReadHandler read, WriteHandler write) {
  InterruptsOff off(cpu_);
  const std::uint64_t id = ++last_claim_;
  // The counter is wider than a port number: FFF8h with count 8 ends at 10000h, which 16 bits
  // can't hold.
  for (std::uint32_t p = first; p < std::uint32_t{first} + count; ++p) {
    ports_[static_cast<std::uint16_t>(p)].push_back(Handlers{id, read, write});
  }
  return Claim(*this, id, first, count);
}

void PortBus::Unmap(const Claim& claim) {
  InterruptsOff off(cpu_);
  for (std::uint32_t p = claim.first_; p < std::uint32_t{claim.first_} + claim.count_; ++p) {
    const auto it = ports_.find(static_cast<std::uint16_t>(p));
    if (it == ports_.end()) continue;
    std::erase_if(it->second, [&claim](const Handlers& h) { return h.claim == claim.id_; });
    // Decoder calls back() on whatever entry it finds, so an empty stack must not stay in the map.
    if (it->second.empty()) ports_.erase(it);
  }
}

const PortBus::Handlers* PortBus::Decoder(std::uint16_t port) const {
  const auto it = ports_.find(port);
  return it == ports_.end() ? nullptr : &it->second.back();
}

std::uint8_t PortBus::In(std::uint16_t port) {
  InterruptsOff off(cpu_);
  const Handlers* h = Decoder(port);
  if (!h || !h->read) return 0xFF;
  return h->read(port);
}

void PortBus::Out(std::uint16_t port, std::uint8_t value) {
  InterruptsOff off(cpu_);
  const Handlers* h = Decoder(port);
  if (h && h->write) h->write(port, value);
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
