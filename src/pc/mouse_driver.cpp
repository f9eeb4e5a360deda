/*
 * Keeps the state of a virtual mouse and serves it from two sides: the program through register
 * services or named methods, the host through movement and button reports. Both sides change the
 * same position, ranges and subscription, so they do it under InterruptsOff. A host report updates
 * the state first and then goes through Deliver, which filters it by the program's mask. Without a
 * mouse the setters and host reports do nothing.
 */
#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

MouseDriver::MouseDriver(Cpu& cpu, bool present, int irq) : cpu_(cpu), present_(present), irq_(irq) {}

void MouseDriver::MouseService(MouseRegs& regs) {
  // Reset comes before the presence test because it must answer even without a mouse; BX is then
  // left as it was.
  if (regs.ax == 0x0000) {
    const bool found = Reset();
    regs.ax = found ? 0xFFFF : 0x0000;
    if (found) regs.bx = 2;
    return;
  }
  if (!present_) return;
  switch (regs.ax) {
    case 0x0003: {
      // Holds off host reports so that buttons and position belong to the same moment.
      InterruptsOff off(cpu_);
      regs.bx = buttons_;
      regs.cx = static_cast<std::uint16_t>(x_);
      regs.dx = static_cast<std::uint16_t>(y_);
      return;
    }
    case 0x0004:
      // The registers carry signed values: CX=FFFFh means -1, which the default range clamps to 0.
      SetPosition(static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      return;
    case 0x0007:
      SetHorizontalRange(static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      return;
    case 0x0008:
      SetVerticalRange(static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      return;
    case 0x000C:
      SetEventRoutine(regs.cx, regs.routine, regs.context);
      return;
    case 0x0024: {
      const Version v = GetVersion();
      regs.bx = static_cast<std::uint16_t>((v.major << 8) | v.minor);
      regs.cx = static_cast<std::uint16_t>((v.type << 8) | v.irq);
      return;
    }
    default:
      return;
  }
}

// The button state is kept, since it mirrors the mouse itself: a button held during a reset still
// reports its release later, if subscribed by then.
bool MouseDriver::Reset() {
  if (!present_) return false;
  InterruptsOff off(cpu_);
  routine_ = nullptr;
  context_ = nullptr;
  mask_ = 0;
  min_x_ = 0;
  max_x_ = kScreenWidth - 1;
  min_y_ = 0;
  max_y_ = kScreenHeight - 1;
  x_ = kScreenWidth / 2;
  y_ = kScreenHeight / 2;
  return true;
}

void MouseDriver::SetPosition(int x, int y) {
  if (!present_) return;
  InterruptsOff off(cpu_);
  x_ = x;
  y_ = y;
  Clamp();
}

void MouseDriver::SetHorizontalRange(int a, int b) {
  if (!present_) return;
  InterruptsOff off(cpu_);
  // Sorting also meets std::clamp's precondition that the low bound does not exceed the high one.
  min_x_ = std::min(a, b);
  max_x_ = std::max(a, b);
  Clamp();
}

void MouseDriver::SetVerticalRange(int a, int b) {
  if (!present_) return;
  InterruptsOff off(cpu_);
  min_y_ = std::min(a, b);
  max_y_ = std::max(a, b);
  Clamp();
}

void MouseDriver::SetEventRoutine(std::uint16_t mask, MouseEventRoutine routine, void* context) {
  if (!present_) return;
  // Mask, routine and context change as a unit, so Deliver cannot pair a new routine with an old
  // context.
  InterruptsOff off(cpu_);
  mask_ = mask;
  routine_ = routine;
  context_ = context;
}

MouseDriver::Version MouseDriver::GetVersion() const {
  if (!present_) return {};
  return Version{8, 0, static_cast<std::uint8_t>(irq_ == 0 ? 4 : 2), static_cast<std::uint8_t>(irq_)};
}

void MouseDriver::Clamp() {
  x_ = std::clamp(x_, min_x_, max_x_);
  y_ = std::clamp(y_, min_y_, max_y_);
}

void MouseDriver::HostMove(int x, int y) {
  if (!present_) return;
  InterruptsOff off(cpu_);
  const int old_x = x_, old_y = y_;
  x_ = x;
  y_ = y;
  Clamp();
  // The comparison uses the clamped position: at x=639 in the default range, a move to x=700 on
  // the same row causes no event.
  if (x_ != old_x || y_ != old_y) Deliver(kMouseMoved);
}

void MouseDriver::HostButtons(bool left, bool right) {
  if (!present_) return;
  InterruptsOff off(cpu_);
  const std::uint16_t now = static_cast<std::uint16_t>((left ? 1 : 0) | (right ? 2 : 0));
  // Going from left held (1) to right held (2) gives changed=3 and events 04h|08h=0Ch, delivered
  // in one call.
  const std::uint16_t changed = now ^ buttons_;
  if (!changed) return;
  buttons_ = now;
  std::uint16_t events = 0;
  if (changed & 1) events |= left ? kMouseLeftDown : kMouseLeftUp;
  if (changed & 2) events |= right ? kMouseRightDown : kMouseRightUp;
  Deliver(events);
}

// Runs inside the caller's InterruptsOff and after the state is stored, so the routine receives
// the new buttons and position.
void MouseDriver::Deliver(std::uint16_t events) {
  const std::uint16_t wanted = events & mask_;
  if (!wanted || !routine_) return;
  routine_(context_, wanted, buttons_, static_cast<std::int16_t>(x_), static_cast<std::int16_t>(y_));
}

}  // namespace pc
