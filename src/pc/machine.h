// The virtual PC: CPU interrupt flag, port bus, interrupt controllers, timer,
// vector table, BIOS, DOS, heap and console, plus the devices the machine
// configuration plugs in. Program code and drivers reach the hardware only
// through this object.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>

#include "pc/bios.h"
#include "pc/console.h"
#include "pc/cpu.h"
#include "pc/dos.h"
#include "pc/dos_drives.h"
#include "pc/heap.h"
#include "pc/host_mailbox.h"
#include "pc/interrupt_vectors.h"
#include "pc/machine_config.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/process.h"
#include "pc/scheduler.h"

namespace pc {

// What the host was asked to do beyond running the program; the program
// reads these (batch play, the driver listing).
struct HostRequests {
  std::string play_path;     // --play: host path of a song to play, then quit
  std::string open_path;     // a song named on the command line: opened on the desktop after start-up
  bool list_drivers = false;  // --list-drivers: print the driver scan, then quit
  // The host directory the installer proposes as its target; empty: none.
  std::string install_dir;
};

// A device owned by the machine (video adapter, MIDI cards, UARTs, OPL3...).
class Device {
 public:
  virtual ~Device() = default;
};

class Machine {
 public:
  static constexpr std::uint8_t kTimerVector = 0x08;

  Machine(const MachineConfig& config, ClockMode clock, Console console = Console());
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Cpu& cpu() { return cpu_; }
  PortBus& ports() { return ports_; }
  Pic& pic() { return pic_; }
  Pit& pit() { return pit_; }
  InterruptVectors& vectors() { return vectors_; }
  Scheduler& scheduler() { return scheduler_; }
  Bios& bios() { return bios_; }
  DriveTable& drives() { return drives_; }
  Dos& dos() { return dos_; }
  Heap& heap() { return heap_; }
  Console& console() { return console_; }
  Process& process() { return process_; }

  HostRequests& requests() { return requests_; }
  // Drops, media keys and the window title while the program runs. A host
  // thread that posts calls NotifyInput so a waiting main loop wakes.
  HostMailbox& mailbox() { return mailbox_; }

  // The window's close button and SIGINT/SIGTERM ask the program to end the
  // way its own exit command does; the program polls this in its main loop.
  void RequestQuit();
  bool QuitRequested() const { return quit_requested_.load(); }

  PcTime Now() const { return scheduler_.Now(); }
  // Time of day (the DOS clock, the seed of random generators). Under the
  // simulated clock it starts at midnight, so runs repeat exactly.
  void GetTime(std::uint8_t& hour, std::uint8_t& minute, std::uint8_t& second, std::uint8_t& hundredths) const;
  bool Simulated() const { return scheduler_.Mode() == ClockMode::kSimulated; }

  // Devices, found by type.
  template <class T>
  T& AddDevice(std::unique_ptr<T> device) {
    T& ref = *device;
    devices_[std::type_index(typeid(T))] = std::move(device);
    return ref;
  }
  template <class T>
  T* FindDevice() const {
    const auto it = devices_.find(std::type_index(typeid(T)));
    return it == devices_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // The platform wait primitive: returns after the next interrupt or input
  // event. Under the simulated clock it moves PC time straight to the next
  // scheduled event and runs it.
  void Wait();
  // Waits until PC time reaches `when` (interrupts run meanwhile).
  void WaitUntil(PcTime when);
  void Delay(PcTime duration) { WaitUntil(Now() + duration); }

  // Host threads call this after handing input to a device or the BIOS.
  void NotifyInput();
  // Runs `action` as hardware would: with interrupts disabled, then delivers
  // whatever interrupt it raised. For host threads feeding devices.
  void RunAsHardware(const std::function<void()>& action);

  // Delivers every deliverable interrupt now (if interrupts are enabled on
  // the calling thread).
  void ServiceInterrupts();
  std::uint64_t InterruptsDelivered() const { return delivered_.load(); }

  // Starts the interrupt thread under the real clock; idempotent.
  void Start();
  void Stop();

  // Runs a program on the calling thread with its exit chain; returns the
  // exit code.
  int RunProgram(const std::function<void()>& main);

 private:
  void DeliverOne(int vector);
  bool InterruptWaiting();
  void RunDueEvents(PcTime limit);
  void InterruptThread();
  void Activity();
  void RethrowPendingExit();

  MachineConfig config_;
  Cpu cpu_;
  PortBus ports_;
  Scheduler scheduler_;
  Pic pic_;
  Pit pit_;
  InterruptVectors vectors_;
  Bios bios_;
  DriveTable drives_;
  Dos dos_;
  Heap heap_;
  Console console_;
  Process process_;
  std::unordered_map<std::type_index, std::unique_ptr<Device>> devices_;
  HostRequests requests_;
  HostMailbox mailbox_;
  std::atomic<bool> quit_requested_{false};

  std::thread interrupt_thread_;
  std::thread::id interrupt_thread_id_{};
  bool stop_ = false;
  std::atomic<std::uint64_t> delivered_{0};
  std::mutex activity_mutex_;
  std::condition_variable activity_;
  std::uint64_t activity_epoch_ = 0;
  std::mutex exit_mutex_;
  std::optional<ProgramExit> pending_exit_;
};

}  // namespace pc
