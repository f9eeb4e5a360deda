// Time inside the virtual PC. Everything timed (PIT expiries, device events,
// scripts, audio positions) is kept in PC time: nanoseconds since power-on.
#pragma once

#include <cstdint>

namespace pc {

using PcTime = std::int64_t;  // nanoseconds since power-on

constexpr std::int64_t kPitInputHz = 1193180;
constexpr PcTime kNsPerSecond = 1'000'000'000;
constexpr PcTime kNsPerMs = 1'000'000;
constexpr PcTime kNsPerUs = 1'000;

// PIT clocks to PC time, rounded down. Split into whole seconds and a
// remainder so that no product overflows for centuries of uptime.
constexpr PcTime ClocksToNs(std::int64_t clocks) {
  const std::int64_t seconds = clocks / kPitInputHz;
  const std::int64_t rest = clocks % kPitInputHz;
  return seconds * kNsPerSecond + rest * kNsPerSecond / kPitInputHz;
}

// PC time to PIT clocks, rounded up, so ClocksToNs(NsToClocks(t)) >= t and
// NsToClocks(ClocksToNs(c)) == c.
constexpr std::int64_t NsToClocks(PcTime ns) {
  const std::int64_t seconds = ns / kNsPerSecond;
  const std::int64_t rest = ns % kNsPerSecond;
  return seconds * kPitInputHz + (rest * kPitInputHz + kNsPerSecond - 1) / kNsPerSecond;
}

constexpr PcTime MsToNs(std::int64_t ms) { return ms * kNsPerMs; }

}  // namespace pc
