#pragma once

// Large buffers filled once from start to end: the reaction times of a run,
// their size and their pages.
// Their pages are first touched as they fill, one fault each; on Linux,
// transparent huge pages make that one fault per 2 MiB instead of per 4 KiB.

#include <cstddef>
#include <cstdint>

namespace inhibition::study {

// The number of reaction times that `series` series of `reactions` reactions
// keep; throws std::bad_alloc when their 8 bytes each are beyond what memory
// can address, before anything is multiplied out of range.
std::size_t ReactionTimesCount(std::uint64_t series, std::int64_t reactions);

// Asks for huge pages for the whole 2 MiB pages that lie in the bytes from
// `start` on; where the system does not give them, nothing changes.
void PreferHugePages(const void* start, std::size_t bytes);

}  // namespace inhibition::study
