#pragma once

// What a run may take unless told otherwise: its threads, and the passes of
// a reaction.

#include <cstdint>

namespace inhibition::study {

// The most threads a run takes, whichever front end asks.
inline constexpr unsigned kMostJobs = 1024;

// Passes a reaction may begin unless a run says otherwise: about a minute of
// one reaction on one core at the start texts (0.07 to 0.12 microseconds a
// pass without trace lines; bench/reaction_bench), several minutes at extreme
// values whose passes cost more, so that a reaction that would never end in
// practice ends with an error instead. A count, not a time, so that a seed
// gives the same rows on every machine.
inline constexpr std::int64_t kDefaultMaxPasses = 500'000'000;

}  // namespace inhibition::study
