#include "pc/machine.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>

#include <chrono>
#include <ctime>

#include "pc/machine_devices.h"

namespace pc {
namespace {

thread_local bool servicing_interrupts = false;

// The BIOS's own timer interrupt: count the tick, acknowledge the PIC.
void BiosTimerInterrupt(void* context) {
  auto* machine = static_cast<Machine*>(context);
  machine->bios().TimerTick();
  machine->ports().Out(Pic::kMasterCommand, 0x20);
}

// The AT BIOS's IRQ 9 handler: cards on the bus's IRQ 2 arrive as IRQ 9 on
// the second controller; the BIOS acknowledges that controller and passes
// the interrupt on to vector 0Ah, where software written for IRQ 2 waits.
void BiosIrq9Redirect(void* context) {
  auto* machine = static_cast<Machine*>(context);
  machine->ports().Out(Pic::kSlaveCommand, 0x20);
  const InterruptVector irq2 = machine->vectors().Get(0x0A);
  if (irq2.routine) {
    irq2.Call();
  } else {
    machine->ports().Out(Pic::kMasterCommand, 0x20);
  }
}

int FloppiesOf(const MachineConfig& config) {
  return int{!config.drives[0].empty()} + int{!config.drives[1].empty()};
}

}  // namespace

Machine::Machine(const MachineConfig& config, ClockMode clock, Console console)
    : config_(config),
      ports_(cpu_),
      scheduler_(clock),
      pic_(ports_),
      pit_(ports_, scheduler_, pic_),
      bios_(FloppiesOf(config), config.bios_serial_ports),
      dos_(drives_),
      heap_(config.heap_bytes),
      console_(std::move(console)),
      process_(console_) {
  for (int i = 0; i < 26; ++i) {
    if (!config_.drives[i].empty()) drives_.Mount(static_cast<char>('A' + i), config_.drives[i]);
  }
  vectors_.Set(kTimerVector, InterruptVector{&BiosTimerInterrupt, this});
  vectors_.Set(0x71, InterruptVector{&BiosIrq9Redirect, this});
  cpu_.SetOnInterruptsEnabled([this] { ServiceInterrupts(); });
  pic_.SetOnRequest([this] { ServiceInterrupts(); });
  AttachConfiguredDevices(*this);
}

Machine::~Machine() {
  Stop();
  devices_.clear();
}

void Machine::Start() {
  if (scheduler_.Mode() != ClockMode::kReal || interrupt_thread_.joinable()) return;
  stop_ = false;
  interrupt_thread_ = std::thread([this] { InterruptThread(); });
}

void Machine::Stop() {
  if (!interrupt_thread_.joinable()) return;
  {
    InterruptsOff off(cpu_);
    stop_ = true;
  }
  scheduler_.Wake();
  interrupt_thread_.join();
}

void Machine::DeliverOne(int vector) {
  const InterruptVector handler = vectors_.Get(static_cast<std::uint8_t>(vector));
  if (handler.routine) {
    handler.Call();
  } else {
    // Nobody claims the vector: acknowledge so the line does not jam.
    if (vector >= 0x70) ports_.Out(Pic::kSlaveCommand, 0x20);
    ports_.Out(Pic::kMasterCommand, 0x20);
  }
  ++delivered_;
}

void Machine::ServiceInterrupts() {
  if (cpu_.InterruptsDisabledHere() || servicing_interrupts) return;
  // Under the real clock interrupts arrive on the interrupt thread only, as
  // they would arrive asynchronously on a PC.
  if (scheduler_.Mode() == ClockMode::kReal && std::this_thread::get_id() != interrupt_thread_id_ &&
      interrupt_thread_.joinable()) {
    // Every outermost enable lands here; only a waiting interrupt is worth
    // waking the interrupt thread for.
    if (InterruptWaiting()) scheduler_.Wake();
    return;
  }
  servicing_interrupts = true;
  bool any = false;
  try {
    for (;;) {
      cpu_.DisableInterrupts();
      const int vector = pic_.Acknowledge();
      if (vector < 0) {
        cpu_.EnableInterrupts();
        break;
      }
      try {
        DeliverOne(vector);
      } catch (...) {
        cpu_.EnableInterrupts();
        throw;
      }
      cpu_.EnableInterrupts();
      any = true;
    }
  } catch (...) {
    servicing_interrupts = false;
    throw;
  }
  servicing_interrupts = false;
  if (any) Activity();
}

bool Machine::InterruptWaiting() {
  // The enable at the end of the scope must not come back here.
  servicing_interrupts = true;
  bool waiting = false;
  {
    InterruptsOff off(cpu_);
    waiting = pic_.HasDeliverable();
  }
  servicing_interrupts = false;
  return waiting;
}

void Machine::RunDueEvents(PcTime limit) {
  for (;;) {
    std::optional<Scheduler::Action> action;
    {
      InterruptsOff off(cpu_);
      action = scheduler_.TakeDue(limit);
      if (action) (*action)();
    }
    if (!action) break;
  }
}

void Machine::Activity() {
  {
    std::lock_guard lock(activity_mutex_);
    ++activity_epoch_;
  }
  activity_.notify_all();
}

void Machine::GetTime(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second,
                      std::uint8_t& hundredths) const {
  std::int64_t centis = 0;
  if (Simulated()) {
    centis = Now() / (kNsPerMs * 10);
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000;
    centis = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 100 + ms / 10;
  }
  centis %= 24LL * 60 * 60 * 100;
  hundredths = static_cast<std::uint8_t>(centis % 100);
  second = static_cast<std::uint8_t>(centis / 100 % 60);
  minute = static_cast<std::uint8_t>(centis / 6000 % 60);
  hour = static_cast<std::uint8_t>(centis / 360000);
}

void Machine::RequestQuit() {
  quit_requested_.store(true);
  NotifyInput();
}

void Machine::NotifyInput() {
  Activity();
  if (scheduler_.Mode() == ClockMode::kReal) scheduler_.Wake();
}

void Machine::RunAsHardware(const std::function<void()>& action) {
  {
    InterruptsOff off(cpu_);
    action();
  }
  NotifyInput();
}

void Machine::InterruptThread() {
  interrupt_thread_id_ = std::this_thread::get_id();
  // The kernel's default 50 us timer slack would be most of the lateness.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  // Where the user may (root, or an rtprio limit), interrupts get a real-time
  // priority so that busy cores do not delay them; otherwise they run as
  // they are. The thread only sleeps and runs short handlers.
  sched_param priority{};
  priority.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
  for (;;) {
    scheduler_.SleepUntilDue(stop_);
    if (stop_) break;
    try {
      RunDueEvents(scheduler_.Now());
      ServiceInterrupts();
    } catch (const ProgramExit& exit) {
      // A handler ended the program: the program's thread unwinds at its
      // next wait.
      std::lock_guard lock(exit_mutex_);
      pending_exit_ = exit;
      Activity();
    }
  }
  interrupt_thread_id_ = std::thread::id{};
}

void Machine::RethrowPendingExit() {
  std::lock_guard lock(exit_mutex_);
  if (pending_exit_) {
    const ProgramExit exit = *pending_exit_;
    pending_exit_.reset();
    throw exit;
  }
}

void Machine::Wait() {
  if (scheduler_.Mode() == ClockMode::kSimulated) {
    const auto next = scheduler_.NextEventTime();
    if (next) {
      scheduler_.AdvanceTo(*next);
      RunDueEvents(*next);
    }
    ServiceInterrupts();
    return;
  }
  RethrowPendingExit();
  std::unique_lock lock(activity_mutex_);
  const std::uint64_t epoch = activity_epoch_;
  activity_.wait_for(lock, std::chrono::milliseconds(50), [&] { return activity_epoch_ != epoch; });
  lock.unlock();
  RethrowPendingExit();
}

void Machine::WaitUntil(PcTime when) {
  if (scheduler_.Mode() == ClockMode::kSimulated) {
    for (;;) {
      const auto next = scheduler_.NextEventTime();
      if (!next || *next > when) break;
      Wait();
    }
    scheduler_.AdvanceTo(when);
    return;
  }
  while (Now() < when) {
    RethrowPendingExit();
    std::unique_lock lock(activity_mutex_);
    const auto host_deadline = scheduler_.HostTimeOf(when);
    activity_.wait_until(lock, host_deadline);
  }
  RethrowPendingExit();
}

int Machine::RunProgram(const std::function<void()>& main) {
  Start();
  return process_.Run(main);
}

}  // namespace pc
