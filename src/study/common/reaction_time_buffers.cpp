/*
 * Sizes the buffer for a run's reaction times and asks the system to back it with huge pages.
 */
#include "study/common/reaction_time_buffers.h"

#include <cstdint>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace inhibition::study {

std::size_t ReactionTimesCount(std::uint64_t series, std::int64_t reactions) {
  std::uint64_t count = 0;
  // The sign is tested before the cast, which would turn -1 into 2^64 - 1.
  if (reactions < 0 ||
      __builtin_mul_overflow(series, static_cast<std::uint64_t>(reactions), &count) ||
      count > std::vector<double>().max_size()) {
    throw std::bad_alloc();
  }
  return static_cast<std::size_t>(count);
}

void PreferHugePages(const void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  // Rounds the start up and the end down to 2 MiB: a buffer from 3 to 9 MiB gives 4 to 8 MiB,
  // while one from 1 to 3 MiB gives 2 to 2 and is skipped.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace inhibition::study
