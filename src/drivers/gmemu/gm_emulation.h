// The 32-voice module's General MIDI emulation: the patch memory messages
// written at open, the channel map and the controller substitution.
#pragma once

#include <array>
#include <cstdint>

namespace gmemu {

// GM channel (0-based) -> module channel.
constexpr std::array<std::uint8_t, 16> kChannelMap{1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 0, 0, 0, 0, 0, 0};

struct Timbre {
  std::uint8_t group, number;
};

// GM program -> the module's timbre group and number.
constexpr std::array<Timbre, 128> kPatchMap{{
    {0, 0},  {0, 1},  {0, 3},  {0, 7},  {0, 5},  {0, 6},  {0, 17}, {0, 21}, {0, 22}, {1, 37}, {1, 37}, {1, 34}, {1, 40},
    {1, 39}, {1, 38}, {1, 41}, {0, 12}, {0, 9},  {0, 10}, {0, 13}, {0, 14}, {0, 15}, {1, 23}, {0, 15}, {0, 59}, {0, 60},
    {0, 59}, {0, 62}, {0, 61}, {0, 59}, {0, 62}, {0, 62}, {1, 0},  {1, 3},  {1, 2},  {1, 7},  {1, 4},  {1, 5},  {1, 2},
    {1, 6},  {0, 53}, {0, 52}, {0, 54}, {0, 56}, {0, 53}, {0, 51}, {0, 57}, {1, 48}, {0, 48}, {0, 50}, {0, 48}, {0, 50},
    {0, 34}, {0, 42}, {0, 33}, {1, 58}, {1, 24}, {1, 26}, {1, 30}, {1, 25}, {1, 28}, {1, 31}, {1, 25}, {1, 27}, {1, 14},
    {1, 15}, {1, 16}, {1, 17}, {1, 20}, {1, 21}, {1, 22}, {1, 19}, {1, 11}, {1, 9},  {1, 12}, {1, 13}, {1, 46}, {1, 43},
    {1, 44}, {1, 8},  {0, 47}, {1, 3},  {1, 11}, {0, 51}, {0, 61}, {1, 8},  {0, 52}, {1, 3},  {0, 32}, {0, 33}, {1, 3},
    {0, 34}, {0, 32}, {0, 32}, {0, 33}, {0, 33}, {0, 41}, {0, 36}, {0, 35}, {0, 37}, {0, 45}, {0, 33}, {0, 43}, {0, 32},
    {0, 63}, {1, 41}, {1, 41}, {1, 41}, {0, 51}, {1, 17}, {0, 52}, {1, 17}, {0, 23}, {1, 39}, {1, 39}, {1, 49}, {1, 53},
    {1, 49}, {1, 52}, {1, 55}, {1, 60}, {1, 56}, {3, 60}, {1, 60}, {1, 59}, {3, 48}, {3, 36}, {3, 50},
}};

constexpr int kPatchMessageSize = 15;

// Writes patch memory `program`: its timbre, key shift 0x18, fine tune 0x32,
// bender range 2.
constexpr std::array<std::uint8_t, kPatchMessageSize> PatchMessage(int program) {
  const auto hh = static_cast<std::uint8_t>(program / 16);
  const auto ll = static_cast<std::uint8_t>((program % 16) * 8);
  const Timbre t = kPatchMap[static_cast<std::size_t>(program)];
  const int sum = 0x05 + hh + ll + t.group + t.number + 0x18 + 0x32 + 0x02;
  const auto cs = static_cast<std::uint8_t>((128 - sum % 128) % 128);
  return {0xF0, 0x41, 0x10, 0x16, 0x12, 0x05, hh, ll, t.group, t.number, 0x18, 0x32, 0x02, cs, 0xF7};
}

// Output filter: channel statuses through the map, controller number 120
// (All Sound Off) as 123 (All Notes Off). Data bytes of a system exclusive
// message pass untouched and do not count as controller positions.
struct OutputFilter {
  std::uint8_t status = 0;
  std::uint8_t parity = 0;
  bool in_sysex = false;

  std::uint8_t Map(std::uint8_t data) {
    if (data == 0xF0) {
      in_sysex = true;
      return data;
    }
    if (data == 0xF7) {
      in_sysex = false;
      return data;
    }
    if (data & 0x80) {
      in_sysex = false;
      status = static_cast<std::uint8_t>((data & 0xF0) + kChannelMap[data & 0x0F]);
      parity = 0;
      return status;
    }
    if (in_sysex) return data;
    parity = static_cast<std::uint8_t>(1 - parity);
    if ((status & 0xF0) == 0xB0 && parity == 1 && data == 120) return 123;
    return data;
  }
};

}  // namespace gmemu
