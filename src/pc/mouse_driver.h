// The mouse driver (INT 33h services) with the mouse behind it. The host
// feeds absolute positions and button states; the driver clamps them into
// its ranges and calls the subscribed event routine with the CPU lock held,
// as the driver's interrupt would.
//
// Services (MouseService, INT 33h register conventions):
//   AX=0000h  reset: AX=FFFFh and BX=2 buttons when a mouse is present, else
//             AX=0. Removes the event routine, ranges 0..639 x 0..349,
//             position at the centre.
//   AX=0003h  position and buttons: BX=buttons (bit 0 left, bit 1 right),
//             CX=x, DX=y
//   AX=0004h  set position CX, DX (clamped into the ranges; no event)
//   AX=0007h  horizontal range CX..DX     AX=0008h  vertical range CX..DX
//             (the smaller value is the minimum, as the driver sorts them)
//   AX=000Ch  event routine: CX=event mask, the routine in `routine`/`context`
//   AX=0024h  version and type: BX=0800h (8.00), CH=type (2 serial, 4 PS/2),
//             CL=IRQ (0 = PS/2)
// Without a mouse every service but reset leaves the registers unchanged.
//
// Event mask bits (0Ch and the routine's first argument):
//   01h movement  02h left pressed  04h left released
//   08h right pressed  10h right released
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

constexpr std::uint16_t kMouseMoved = 0x01;
constexpr std::uint16_t kMouseLeftDown = 0x02;
constexpr std::uint16_t kMouseLeftUp = 0x04;
constexpr std::uint16_t kMouseRightDown = 0x08;
constexpr std::uint16_t kMouseRightUp = 0x10;

// The event routine: the conditions that occurred (a subset of the mask),
// the button state and the position.
using MouseEventRoutine = void (*)(void* context, std::uint16_t events, std::uint16_t buttons, std::int16_t x,
                                   std::int16_t y);

struct MouseRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  MouseEventRoutine routine = nullptr;  // ES:DX for 0Ch
  void* context = nullptr;
};

class MouseDriver : public Device {
 public:
  static constexpr int kScreenWidth = 640;
  static constexpr int kScreenHeight = 350;

  // `irq` as in the machine configuration: 0 = PS/2 port.
  MouseDriver(Cpu& cpu, bool present, int irq);

  void MouseService(MouseRegs& regs);

  // The same services by name.
  bool Reset();  // true when a mouse is present
  void SetPosition(int x, int y);
  void SetHorizontalRange(int a, int b);
  void SetVerticalRange(int a, int b);
  void SetEventRoutine(std::uint16_t mask, MouseEventRoutine routine, void* context);
  struct Version {
    std::uint8_t major = 0, minor = 0, type = 0, irq = 0;
  };
  Version GetVersion() const;

  bool Present() const { return present_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  std::uint16_t Buttons() const { return buttons_; }

  // Host side: the mouse moved to screen position (x, y) / the buttons are
  // now in this state. Takes the CPU lock; the routine runs inside it.
  void HostMove(int x, int y);
  void HostButtons(bool left, bool right);

 private:
  void Clamp();
  void Deliver(std::uint16_t events);

  Cpu& cpu_;
  bool present_;
  int irq_;
  int x_ = kScreenWidth / 2, y_ = kScreenHeight / 2;
  int min_x_ = 0, max_x_ = kScreenWidth - 1, min_y_ = 0, max_y_ = kScreenHeight - 1;
  std::uint16_t buttons_ = 0;
  std::uint16_t mask_ = 0;
  MouseEventRoutine routine_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace pc
