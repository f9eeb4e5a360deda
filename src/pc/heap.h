// The program's heap with a budget, so that "total free", "largest block"
// and the out-of-memory paths behave as on a PC with 640 KiB.
#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace pc {

class Heap {
 public:
  explicit Heap(std::size_t budget_bytes) : budget_(budget_bytes) {}
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Zero-filled memory, or nullptr when the budget cannot hold `size` bytes.
  void* Allocate(std::size_t size);
  void Free(void* block);

  std::size_t TotalFree() const;    // MemAvail
  std::size_t LargestFree() const;  // MaxAvail
  std::size_t Used() const;
  std::size_t Budget() const { return budget_; }

 private:
  mutable std::mutex mutex_;
  std::size_t budget_;
  std::size_t used_ = 0;
  std::unordered_map<void*, std::size_t> blocks_;
};

}  // namespace pc
