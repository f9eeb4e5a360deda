// A disk that fills at a chosen size, for tests: while a FileSizeLimit lives,
// no file of this process can grow beyond the given size. A write that
// crosses the limit stores the bytes below it and is cut short, and the next
// one fails, as a write into a disk that fills inside a block does. The limit
// holds for every regular file the process writes, so keep its scope to the
// writes under test.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace test_support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    const auto wanted = static_cast<rlim_t>(bytes);
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
    if (saved_.rlim_max != RLIM_INFINITY && wanted > saved_.rlim_max) return;
    // Crossing the limit would otherwise end the process.
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = wanted;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (saved_signal_ == SIG_ERR) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the host refused the limit; the test should skip.
  bool active() const { return active_; }

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = SIG_ERR;
  bool active_ = false;
};

}  // namespace test_support
