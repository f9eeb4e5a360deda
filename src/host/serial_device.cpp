/*
 * Moves bytes between a MIDI port and a tty, with one thread doing the reads and writes of the
 * device. MidiOut appends to a queue under the mutex and writes to a pipe, which ends that
 * thread's poll; Run then takes the queue over and writes it as the device accepts it. Received
 * bytes go from the same thread straight to the port. The mutex guards the queue and the flags
 * through which Close and Fail change what both sides do next.
 */
#include "host/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

std::shared_ptr<SerialLink> SerialLink::Open(const std::string& device, const std::string& owner, pc::Machine& machine,
                                             pc::MidiPort& port, std::string& error) {
  std::shared_ptr<SerialLink> link(new SerialLink(machine, port));
  link->device_ = device;
  link->owner_ = owner;
  link->fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (link->fd_ < 0) {
    error = device + ": " + std::strerror(errno);
    return nullptr;
  }
  termios tio{};
  if (tcgetattr(link->fd_, &tio) != 0) {
    error = device + ": not a serial device (" + std::strerror(errno) + ")";
    return nullptr;
  }
  // Raw mode switches off echo, line editing and newline translation, which would alter or hold
  // back binary bytes such as 0x0D.
  cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  // CLOCAL ignores the modem control lines, so a cable without carrier detect still works.
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once, with 0 bytes when nothing waits; Run therefore does not
  // treat 0 as an error.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B38400);
  cfsetospeed(&tio, B38400);
  if (tcsetattr(link->fd_, TCSANOW, &tio) != 0) {
    error = device + ": cannot set 38400 8N1 (" + std::strerror(errno) + ")";
    return nullptr;
  }
  // Non-blocking at both ends: a full pipe cannot stall MidiOut, and it already holds a wake-up,
  // so a lost write does no harm. The drain loop in Run also relies on it to end.
  if (pipe2(link->wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  // Started last, when the fields Run uses are set. After an earlier return there is no thread,
  // and the destructor's Close skips the join.
  link->thread_ = std::thread([raw = link.get()] { raw->Run(); });
  return link;
}

SerialLink::~SerialLink() {
  // The join comes before the descriptors are closed, so the thread cannot use a closed or reused
  // number.
  Close();
  if (fd_ >= 0) ::close(fd_);
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

void SerialLink::Close() {
  {
    std::lock_guard lock(mutex_);
    // Set before the wake-up is written, so the woken thread is sure to see it. A repeated Close
    // finds no joinable thread and returns.
    stop_ = true;
  }
  if (wake_[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
}

void SerialLink::MidiOut(pc::PcTime, std::uint8_t byte) {
  {
    std::lock_guard lock(mutex_);
    if (failed_ || stop_) return;
    // A device that takes nothing (flow stopped, cable pulled) must not make
    // the queue grow without bound.
    if (queue_.size() >= kMaxQueued) {
      queue_.pop_front();
      if (!overflow_reported_) {
        overflow_reported_ = true;
        std::fprintf(stderr, "seqdeck: %s: serial device %s takes bytes slower than they are sent; the oldest are dropped\n",
                     owner_.c_str(), device_.c_str());
      }
    }
    queue_.push_back(byte);
  }
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &c, 1);
}

void SerialLink::Fail(const std::string& what) {
  {
    std::lock_guard lock(mutex_);
    // Only the first failure is reported.
    if (failed_) return;
    failed_ = true;
    queue_.clear();
  }
  std::fprintf(stderr, "seqdeck: %s: serial device %s %s; it runs unconnected from now on\n", owner_.c_str(),
               device_.c_str(), what.c_str());
}

void SerialLink::Run() {
  std::vector<std::uint8_t> pending;
  std::chrono::steady_clock::time_point stop_deadline{};
  for (;;) {
    bool stopping = false;
    bool failed = false;
    {
      std::lock_guard lock(mutex_);
      // Taken under the lock but written outside it, so a slow device does not hold up MidiOut.
      pending.insert(pending.end(), queue_.begin(), queue_.end());
      queue_.clear();
      stopping = stop_;
      failed = failed_;
      if (failed) pending.clear();
    }
    if (stopping) {
      const auto now = std::chrono::steady_clock::now();
      // The zero time point means "not set yet", so the 500 ms run from the first pass that sees
      // the stop. At 3840 bytes a second (10 bits each) the line carries about 1920 bytes in that
      // time.
      if (stop_deadline == std::chrono::steady_clock::time_point{}) stop_deadline = now + std::chrono::milliseconds(500);
      if (pending.empty() || now >= stop_deadline) return;
    }
    // POLLOUT is asked for only with bytes to send; an idle device is usually writable, and poll
    // would return at once over and over.
    pollfd fds[2] = {{fd_, static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0}, {wake_[0], POLLIN, 0}};
    if (failed) fds[0].fd = -1;  // only the wake pipe until Close
    // While stopping, the 20 ms timeout brings the loop back to the deadline check even if the
    // device takes nothing.
    const int ready = ::poll(fds, 2, stopping ? 20 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Fail(std::string("cannot be polled: ") + std::strerror(errno));
      return;
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      // A byte queued since the top of the loop is not lost with its wake-up: the queue is read
      // again before the next poll.
      while (::read(wake_[0], drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & (POLLERR | POLLNVAL)) {
      Fail("reported an error");
      continue;
    }
    if (fds[0].revents & POLLIN) {
      std::uint8_t buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        pc::FeedMidiInput(machine_, port_, buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        Fail(std::string("cannot be read: ") + std::strerror(errno));
        continue;
      }
    } else if (fds[0].revents & POLLHUP) {
      Fail("was disconnected");
      continue;
    }
    if (!pending.empty() && (fds[0].revents & POLLOUT)) {
      const ssize_t n = ::write(fd_, pending.data(), pending.size());
      if (n > 0) {
        // A write may take only part; the rest stays in front, which keeps the byte order.
        pending.erase(pending.begin(), pending.begin() + n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        Fail(std::string("cannot be written: ") + std::strerror(errno));
      }
    }
  }
}

}  // namespace host
