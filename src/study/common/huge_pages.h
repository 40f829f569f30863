#pragma once

// Large buffers filled once from start to end: the reaction times of a run.
// Their pages are first touched as they fill, one fault each; on Linux,
// transparent huge pages make that one fault per 2 MiB instead of per 4 KiB.

#include <cstddef>

namespace inhibition::study {

// Asks for huge pages for the whole 2 MiB pages that lie in the bytes from
// `start` on; where the system does not give them, nothing changes.
void PreferHugePages(const void* start, std::size_t bytes);

}  // namespace inhibition::study
