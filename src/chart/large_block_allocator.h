#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace inhibition {

// Allocates large arrays in whole huge pages and asks the kernel to back them
// with transparent huge pages, so that a series of millions of points costs a
// few page faults instead of one per 4 KiB. Small arrays come from the heap.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block, std::size_t bytes);

template <typename T>
class LargeBlockAllocator {
 public:
  using value_type = T;

  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLargeBlock(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) { FreeLargeBlock(block, count * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace inhibition
