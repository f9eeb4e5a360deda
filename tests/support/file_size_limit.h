// A disk that fills at a chosen size, for the test process: with a file
// size limit, a write that crosses it stores the bytes below the limit and
// then fails, as a write into a disk that fills inside a block does. The
// limit holds for every regular file the process writes, so keep its scope
// to the writes under test.
#pragma once

#include <csignal>

#include <sys/resource.h>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ok_ = getrlimit(RLIMIT_FSIZE, &saved_) == 0 && (saved_.rlim_max == RLIM_INFINITY || bytes <= saved_.rlim_max);
    if (!ok_) return;
    // Crossing the limit would otherwise end the process.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (saved_handler_ == SIG_ERR) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = SIG_ERR;
  bool ok_ = false;
};
