// The BIOS services SEQDECK uses: the equipment word, the keyboard type-ahead
// buffer with its shift flags, and the timer tick count kept by the BIOS's
// own timer interrupt handler.
//
// Equipment word (INT 11h):
//   bit 0      floppy drives present
//   bits 5-4   initial video mode (10 = 80 x 25 colour)
//   bits 7-6   number of floppy drives minus one
//   bits 11-9  number of serial ports
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Shift flags (BIOS data area 0040:0017).
constexpr std::uint8_t kShiftRight = 0x01;
constexpr std::uint8_t kShiftLeft = 0x02;
constexpr std::uint8_t kShiftCtrl = 0x04;
constexpr std::uint8_t kShiftAlt = 0x08;

struct KeyCode {
  std::uint8_t scan = 0;
  std::uint8_t character = 0;
  std::uint16_t Word() const { return static_cast<std::uint16_t>((scan << 8) | character); }
};

class Bios {
 public:
  static constexpr int kKeyBufferSlots = 16;  // holds 15 keys: one slot stays free

  Bios(int floppy_drives, int serial_ports);

  std::uint16_t EquipmentWord() const;
  int SerialPorts() const { return serial_ports_; }

  // Keyboard, fed by the host side (with interrupts disabled, as the
  // keyboard interrupt would). A full buffer drops the key, as the BIOS does.
  bool PushKey(KeyCode key);
  bool KeyWaiting() const { return head_ != tail_; }
  // Takes the next key; false when none waits (the caller does the waiting).
  bool ReadKey(KeyCode& key);
  bool PeekKey(KeyCode& key) const;
  std::uint8_t ShiftFlags() const { return shift_flags_; }
  void SetShiftFlags(std::uint8_t flags) { shift_flags_ = flags; }
  // The buffer's head and tail pointers as slot indices; setting the head to
  // the tail empties the buffer, which is how programs flush it.
  int KeyBufferHead() const { return head_; }
  int KeyBufferTail() const { return tail_; }
  void SetKeyBufferHead(int head) { head_ = head % kKeyBufferSlots; }

  // The BIOS timer tick count (0040:006C), advanced by its INT 8 handler.
  std::uint32_t TickCount() const { return ticks_; }
  void TimerTick();

 private:
  int floppy_drives_;
  int serial_ports_;
  std::array<KeyCode, kKeyBufferSlots> keys_{};
  int head_ = 0;
  int tail_ = 0;
  std::uint8_t shift_flags_ = 0;
  std::uint32_t ticks_ = 0;
};

}  // namespace pc
