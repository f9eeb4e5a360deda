#include "pc/heap.h"

#include <cstdlib>

namespace pc {

Heap::~Heap() {
  for (auto& [block, size] : blocks_) std::free(block);
}

void* Heap::Allocate(std::size_t size) {
  std::lock_guard lock(mutex_);
  if (size > budget_ - used_) return nullptr;
  void* block = std::calloc(1, size == 0 ? 1 : size);
  if (!block) return nullptr;
  blocks_[block] = size;
  used_ += size;
  return block;
}

void Heap::Free(void* block) {
  if (!block) return;
  std::lock_guard lock(mutex_);
  const auto it = blocks_.find(block);
  if (it == blocks_.end()) return;
  used_ -= it->second;
  blocks_.erase(it);
  std::free(block);
}

std::size_t Heap::TotalFree() const {
  std::lock_guard lock(mutex_);
  return budget_ - used_;
}

// Blocks come from the host allocator, which does not fragment the budget,
// so the largest block is all that is left.
std::size_t Heap::LargestFree() const { return TotalFree(); }

std::size_t Heap::Used() const {
  std::lock_guard lock(mutex_);
  return used_;
}

}  // namespace pc
