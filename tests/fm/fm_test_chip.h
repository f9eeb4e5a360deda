// A register-level stand-in for the OPL3's ports: decodes the address/data
// port pairs of both banks into logged register writes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "drivers/fm/fm_synth.h"

namespace fm_test {

struct RegWrite {
  int bank;
  int reg;
  int value;
  bool operator==(const RegWrite&) const = default;
};

// Besides decoding, it enforces how the chip must be driven: interrupts off during a write, and a
// read of the address port between the address and the data. A breach fails the running test at
// the offending write.
class LoggingChip : public fm::ChipPortsType {
 public:
  explicit LoggingChip(std::uint16_t base = 0x220) : base_(base) {}

  void PortOut(std::uint16_t port, std::uint8_t value) override {
    EXPECT_GT(interrupts_off_, 0) << "port written with interrupts enabled";
    const int offset = port - base_;
    ASSERT_TRUE(offset >= 0 && offset < 4) << "port " << port << " outside the chip";
    const int bank = offset / 2;
    // Even offsets latch a register number, odd ones store data into the latched register. The
    // latch stays, and each bank has its own.
    if (offset % 2 == 0) {
      address_[bank] = value;
      // A new address cancels the earlier read, so every address write needs its own delay before
      // data follows.
      address_read_[bank] = false;
    } else {
      EXPECT_TRUE(address_read_[bank]) << "data written without the delay read";
      regs_[bank][address_[bank]] = value;
      log_.push_back({bank, address_[bank], value});
    }
  }
  std::uint8_t PortIn(std::uint16_t port) override {
    const int offset = port - base_;
    // Only a read of an address port counts as the delay.
    if (offset == 0 || offset == 2) address_read_[offset / 2] = true;
    return 0;
  }
  // A counter, not a flag, so nested sections work and tests can check that it returns to 0.
  void DisableInterrupts() override { ++interrupts_off_; }
  void EnableInterrupts() override { --interrupts_off_; }

  void SetBase(std::uint16_t base) { base_ = base; }
  std::vector<RegWrite>& log() { return log_; }
  // Registers never written read as 0.
  int Reg(int bank, int reg) const { return regs_[bank][reg]; }
  int interrupts_off() const { return interrupts_off_; }

 private:
  std::uint16_t base_;
  std::array<int, 2> address_{};
  std::array<bool, 2> address_read_{};
  std::array<std::array<int, 256>, 2> regs_{};
  std::vector<RegWrite> log_;
  int interrupts_off_ = 0;
};

inline void PutBytes(fm::FmSynth& synth, std::initializer_list<int> bytes) {
  for (int b : bytes) synth.Put(static_cast<std::uint8_t>(b));
}

// Chip register layout of a voice: bank, channel within the bank, operator slots.
struct VoiceRegs {
  int bank;
  int channel;
  int mod;
  int car;
};
inline VoiceRegs RegsOf(int voice) {
  static constexpr int kMod[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  // The carrier sits three slots above its modulator. Voice 13 is bank 1, channel 4, slots 9 and
  // 12.
  return {voice / 9, voice % 9, kMod[voice % 9], kMod[voice % 9] + 3};
}

// Block and F-number that a voice's frequency registers hold.
struct Freq {
  int block;
  int fnum;
  bool key_on;
  bool operator==(const Freq&) const = default;
};
inline Freq FreqOf(const LoggingChip& chip, int voice) {
  const VoiceRegs r = RegsOf(voice);
  const int b0 = chip.Reg(r.bank, 0xB0 + r.channel);
  // For example 0xB0 = 0x31 and 0xA0 = 0x57 mean block 4, F-number 0x157 = 343, key on.
  return {(b0 >> 2) & 7, ((b0 & 3) << 8) | chip.Reg(r.bank, 0xA0 + r.channel), (b0 & 0x20) != 0};
}

inline std::ostream& operator<<(std::ostream& os, const Freq& f) {
  return os << "block " << f.block << " fnum " << f.fnum << (f.key_on ? " on" : " off");
}
inline std::ostream& operator<<(std::ostream& os, const RegWrite& w) {
  return os << "bank " << w.bank << " reg " << std::hex << w.reg << " = " << w.value << std::dec;
}

}  // namespace fm_test
