// A disk that fills up, for tests: while a FileSizeLimit lives, no file of
// this process can grow beyond the given size. A write that crosses the
// limit is cut short and the next one fails with "file too large", as a
// write to a full disk is cut short and then fails.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace test_support {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the host refused the limit; the test should skip.
  bool active() const { return active_; }

 private:
  rlimit saved_{};
  void (*saved_signal_)(int) = SIG_DFL;
  bool active_ = false;
};

}  // namespace test_support
