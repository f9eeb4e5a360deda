#include "pc/pit.h"

#include <algorithm>

#include "pc/pic.h"
#include "pc/port_bus.h"

namespace pc {
namespace {
constexpr std::int64_t kMaxCatchUpClocks = kPitInputHz / 10;  // 100 ms
}  // namespace

Pit::Pit(PortBus& bus, Scheduler& scheduler, Pic& pic) : scheduler_(scheduler), pic_(pic) {
  counter_ports_ = bus.Map(
      kChannel0, 3, [this](std::uint16_t port) { return port == kChannel0 ? ReadCount() : std::uint8_t{0}; },
      [this](std::uint16_t port, std::uint8_t v) {
        if (port == kChannel0) WriteCount(v);
      });
  control_port_ = bus.Map(kControl, 1, nullptr, [this](std::uint16_t, std::uint8_t v) { WriteControl(v); });
  // The BIOS programs the 18.2 Hz clock at power-on.
  last_expiry_clocks_ = NsToClocks(scheduler_.Now());
  Reschedule();
}

Pit::~Pit() { scheduler_.Cancel(event_); }

void Pit::WriteControl(std::uint8_t value) {
  if ((value >> 6) != 0) return;  // channels 1 and 2 are not modelled
  const int access = (value >> 4) & 3;
  if (access == 0) {  // counter latch
    const std::int64_t now = NsToClocks(scheduler_.Now());
    const std::int64_t remaining = std::max<std::int64_t>(0, NextExpiryClocks() - now);
    latched_ = static_cast<std::uint16_t>(remaining);
    latch_valid_ = true;
    read_low_next_ = true;
    return;
  }
  low_byte_next_ = true;
  started_by_control_ = true;
}

void Pit::WriteCount(std::uint8_t value) {
  if (low_byte_next_) {
    pending_low_ = value;
    low_byte_next_ = false;
    return;
  }
  low_byte_next_ = true;
  const std::uint32_t count = pending_low_ | (std::uint32_t{value} << 8);
  count_ = count == 0 ? 65536 : count;
  if (started_by_control_) last_expiry_clocks_ = NsToClocks(scheduler_.Now());
  started_by_control_ = false;
  Reschedule();
}

std::uint8_t Pit::ReadCount() {
  if (!latch_valid_) {
    const std::int64_t now = NsToClocks(scheduler_.Now());
    latched_ = static_cast<std::uint16_t>(std::max<std::int64_t>(0, NextExpiryClocks() - now));
  }
  const bool low = read_low_next_;
  read_low_next_ = !read_low_next_;
  if (!low) latch_valid_ = false;
  return static_cast<std::uint8_t>(low ? latched_ & 0xFF : latched_ >> 8);
}

void Pit::Reschedule() {
  scheduler_.Cancel(event_);
  const PcTime due = std::max(ClocksToNs(NextExpiryClocks()), scheduler_.Now());
  event_ = scheduler_.Schedule(due, [this] { Expire(); });
}

void Pit::Expire() {
  last_expiry_clocks_ = NextExpiryClocks();
  // Deadlines are absolute: after a short stall of the host the missed
  // periods follow at once, so programs that count interrupts keep time.
  // After a long one they are lost as on a PC, rather than arriving in a
  // flood.
  const std::int64_t now = NsToClocks(scheduler_.Now());
  if (now - last_expiry_clocks_ >= kMaxCatchUpClocks) last_expiry_clocks_ = now;
  ++expiries_;
  Reschedule();
  pic_.Raise(kIrq);
}

}  // namespace pc
