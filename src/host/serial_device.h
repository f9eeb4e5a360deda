// A COM port wired to a host serial device ("serial:/dev/ttyUSB0"), set to
// 38400 bit/s, 8 data bits, no parity, 1 stop bit, raw. Bytes the program
// transmits are written by an I/O thread (so the program never blocks on
// the device); bytes arriving are fed into the UART as they come.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "pc/midi_link.h"

namespace host {

class SerialLink : public pc::MidiOutSink {
 public:
  static constexpr std::size_t kMaxQueued = 64 * 1024;

  static std::shared_ptr<SerialLink> Open(const std::string& device, const std::string& owner, pc::Machine& machine,
                                          pc::MidiPort& port, std::string& error);
  ~SerialLink() override;

  void MidiOut(pc::PcTime when, std::uint8_t byte) override;
  // Stops the I/O thread; writes still queued are given up to a short while.
  void Close();

 private:
  SerialLink(pc::Machine& machine, pc::MidiPort& port) : machine_(machine), port_(port) {}
  void Run();
  void Fail(const std::string& what);

  pc::Machine& machine_;
  pc::MidiPort& port_;
  std::string device_;
  std::string owner_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::deque<std::uint8_t> queue_;
  bool stop_ = false;
  bool failed_ = false;
  bool overflow_reported_ = false;
  std::thread thread_;
};

}  // namespace host
