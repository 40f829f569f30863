/*
 * Serves blocks of 2 MiB or more from aligned_alloc and smaller ones from operator new. The size
 * alone picks the path, so a block must be freed with the byte count it was allocated with.
 */
#include "chart/large_block_allocator.h"

#include <sys/mman.h>

namespace inhibition {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool IsLarge(std::size_t bytes) { return bytes >= kHugePage; }

// Rounds up to a multiple of the alignment: 3 MiB becomes 4 MiB.
std::size_t WholeHugePages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateLargeBlock(std::size_t bytes) {
  if (!IsLarge(bytes)) {
    return ::operator new(bytes);
  }
  void* block = std::aligned_alloc(kHugePage, WholeHugePages(bytes));
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  madvise(block, WholeHugePages(bytes), MADV_HUGEPAGE);  // a hint: failure is harmless
  return block;
}

void FreeLargeBlock(void* block, std::size_t bytes) {
  if (IsLarge(bytes)) {
    std::free(block);
  } else {
    ::operator delete(block);
  }
}

}  // namespace inhibition
