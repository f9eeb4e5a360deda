#include "playback/tm_server.h"

#include <algorithm>
#include <array>

#include "pc/machine.h"

namespace playback {
namespace {

constexpr std::uint16_t kPitChannel0 = 0x40;
constexpr std::uint16_t kPitControl = 0x43;
constexpr std::uint8_t kMode3LowHigh = 0x36;  // channel 0, low then high byte, square wave
constexpr std::uint32_t kMaxInterval = 0xFFFF;
constexpr std::uint32_t kChainSpeed = 0xFFFF;

struct TmState {
  pc::Machine* machine = nullptr;
  std::array<Tm_TimerType, Tm_MaxTimers> slots{};
  int active = 0;
  std::uint32_t current_interval = 0;
  pc::InterruptVector saved{};
  bool initialized = false;
};

TmState tm;

void WriteCount(std::uint32_t count) {
  pc::PortBus& ports = tm.machine->ports();
  ports.Out(kPitChannel0, static_cast<std::uint8_t>(count & 0xFF));
  ports.Out(kPitChannel0, static_cast<std::uint8_t>((count >> 8) & 0xFF));
}

void SetMode3(std::uint32_t count) {
  tm.machine->ports().Out(kPitControl, kMode3LowHigh);
  WriteCount(count);
}

bool ValidSlot(std::uint8_t slot) { return slot >= 1 && slot <= Tm_MaxTimers; }

void TimerInterrupt(void*) {
  if (tm.active > 0) {
    std::int64_t next = kMaxInterval;
    for (Tm_TimerType& s : tm.slots) {
      if (s.Active != TIMERSLOT_ACTIVE) continue;
      std::int64_t r = s.Count - static_cast<std::int64_t>(tm.current_interval);
      if (r <= Tm_MinCount) {
        s.Execute = EXECUTE_TIMER;
        // A run up to 300 clocks early keeps the slot on its own schedule:
        // its next due time is one period after the time it was due, so
        // early runs never add up into a fast clock.
        r = std::max<std::int64_t>(1, static_cast<std::int64_t>(s.Speed) + r);
      }
      s.Count = r;
      next = std::min(next, r);
    }
    // Slots due later than 65535 clocks wait across several interrupts.
    tm.current_interval = static_cast<std::uint32_t>(next);
    WriteCount(tm.current_interval);
    for (Tm_TimerType& s : tm.slots) {
      if (s.Execute != EXECUTE_TIMER) continue;
      if (s.Routine) s.Routine();
      s.Execute = NOT_EXECUTE_TIMER;
    }
  }
  tm.machine->ports().Out(pc::Pic::kMasterCommand, 0x20);
}

// Slot 1 for the program's lifetime: the BIOS clock, called as if the
// hardware had interrupted (it acknowledges the PIC itself).
void ChainRoutine() { tm.saved.Call(); }

void InstallRoutine() {
  const pc::InterruptVector ours{&TimerInterrupt, nullptr};
  const pc::InterruptVector previous = tm.machine->vectors().Set(Tm_Level, ours);
  // A second Restart_Timer without a Stop_Timer must not save our own
  // routine as the system clock: the chain slot would call itself forever.
  if (!(previous == ours)) tm.saved = previous;
}

}  // namespace

void TmServerAttach(pc::Machine& machine) {
  // The previous machine may be gone already (a test that did not detach),
  // so it is forgotten, not touched.
  tm = TmState{};
  tm.machine = &machine;
}

void TmServerDetach() {
  if (tm.machine == nullptr) return;
  Stop_Timer();
  tm = TmState{};
}

void Init_Timer() {
  if (tm.machine == nullptr) return;
  tm.active = 0;
  tm.current_interval = 0;
  for (Tm_TimerType& s : tm.slots) {
    s.Execute = NOT_EXECUTE_TIMER;
    s.Active = TIMERSLOT_INACTIVE;
  }
  {
    pc::InterruptsOff off(tm.machine->cpu());
    InstallRoutine();
    SetMode3(0);
    tm.initialized = true;
  }
  Add_Timer(&ChainRoutine, kChainSpeed);
}

std::uint8_t Add_Timer(TimerRoutine routine, std::uint32_t speed) {
  if (tm.machine == nullptr) return 0;
  if (!tm.initialized) Init_Timer();
  for (int i = 0; i < Tm_MaxTimers; ++i) {
    Tm_TimerType& s = tm.slots[i];
    if (s.Active == TIMERSLOT_ACTIVE) continue;
    pc::InterruptsOff off(tm.machine->cpu());
    ++tm.active;
    s.Routine = routine;
    s.Speed = speed;
    s.Active = TIMERSLOT_ACTIVE;
    s.Count = tm.current_interval;
    return static_cast<std::uint8_t>(i + 1);
  }
  return 0;
}

void Modify_Timer(std::uint8_t slot, std::uint32_t speed) {
  if (tm.machine == nullptr || !ValidSlot(slot)) return;
  pc::InterruptsOff off(tm.machine->cpu());
  Tm_TimerType& s = tm.slots[slot - 1];
  s.Speed = speed;
  s.Count = std::max<std::int64_t>(speed, tm.current_interval);
}

void Remove_Timer(std::uint8_t slot) {
  if (tm.machine == nullptr || !ValidSlot(slot)) return;
  pc::InterruptsOff off(tm.machine->cpu());
  Tm_TimerType& s = tm.slots[slot - 1];
  if (s.Active != TIMERSLOT_ACTIVE) return;
  s.Active = TIMERSLOT_INACTIVE;
  s.Execute = NOT_EXECUTE_TIMER;
  if (--tm.active == 0) {
    tm.current_interval = 0;
    SetMode3(0);
  }
}

void Stop_Timer() {
  if (tm.machine == nullptr || !tm.initialized) return;
  pc::InterruptsOff off(tm.machine->cpu());
  tm.machine->vectors().Set(Tm_Level, tm.saved);
  SetMode3(0);
}

void Restart_Timer() {
  if (tm.machine == nullptr || !tm.initialized) return;
  pc::InterruptsOff off(tm.machine->cpu());
  InstallRoutine();
  SetMode3(tm.current_interval);
}

bool Tm_Initialized() { return tm.initialized; }
int Tm_ActiveCount() { return tm.active; }
std::uint32_t Tm_CurrentInterval() { return tm.current_interval; }
const Tm_TimerType& Tm_Slot(int slot) { return tm.slots[std::clamp(slot, 1, Tm_MaxTimers) - 1]; }

}  // namespace playback
