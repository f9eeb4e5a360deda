// Unit TmServer: shares PIT channel 0 among up to four periodic routines and
// keeps the BIOS clock ticking by chaining the previous vector 8 handler from
// one of them. Routines run inside the timer interrupt, interrupts disabled.
//
// Periods are in PIT input clocks (1 193 180 per second). A period may exceed
// 65535: the PIT is never programmed with more than 65535 and such a slot
// waits across several interrupts. An early run (inside the 300-clock
// tolerance) keeps the slot on its own schedule, so its mean period is its
// Speed exactly.
#pragma once

#include <cstdint>

namespace pc {
class Machine;
}

namespace playback {

using TimerRoutine = void (*)();

constexpr std::uint32_t Tm_SysClock = 1193180;
constexpr std::int32_t Tm_MinCount = 300;
constexpr std::uint8_t Tm_Level = 8;
constexpr int Tm_MaxTimers = 4;
constexpr std::uint8_t EXECUTE_TIMER = 1;
constexpr std::uint8_t NOT_EXECUTE_TIMER = 0;
constexpr std::uint8_t TIMERSLOT_ACTIVE = 1;
constexpr std::uint8_t TIMERSLOT_INACTIVE = 0;

struct Tm_TimerType {
  std::uint32_t Speed = 0;  // period in clocks
  std::int64_t Count = 0;   // clocks from the last interrupt until due
  TimerRoutine Routine = nullptr;
  std::uint8_t Execute = NOT_EXECUTE_TIMER;
  std::uint8_t Active = TIMERSLOT_INACTIVE;
};

// Binds the unit to a machine and resets it to "not initialised". Call once
// before the first Add_Timer (the shell does this at start-up; tests per
// machine). Attaching again forgets the previous machine without touching
// it: detach first from a machine that lives on.
void TmServerAttach(pc::Machine& machine);
// Gives vector 8 and the PIT back (as Stop_Timer) and forgets the machine.
void TmServerDetach();

// Slot 1..4, or 0 when all four are taken (the slot table is unchanged).
std::uint8_t Add_Timer(TimerRoutine routine, std::uint32_t speed);
void Modify_Timer(std::uint8_t slot, std::uint32_t speed);
void Remove_Timer(std::uint8_t slot);
void Init_Timer();
void Stop_Timer();
void Restart_Timer();

// Stops the timer server for a scope and restarts it at the scope's end:
// every file transfer runs so, and no timer routine runs while DOS works on
// the disk.
class TimerStopped {
 public:
  TimerStopped() { Stop_Timer(); }
  ~TimerStopped() { Restart_Timer(); }
  TimerStopped(const TimerStopped&) = delete;
  TimerStopped& operator=(const TimerStopped&) = delete;
};

// Read-only views for the shell's information screens and for tests.
bool Tm_Initialized();
int Tm_ActiveCount();
std::uint32_t Tm_CurrentInterval();  // clocks of the period now running
const Tm_TimerType& Tm_Slot(int slot);  // 1..4

}  // namespace playback
