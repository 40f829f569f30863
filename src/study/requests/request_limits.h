#pragma once

// What the settings of a request take, whichever front end asks, and the
// words of its refusals that both share: each front end names its options
// its own way ("--max-passes", "max_passes") and quotes what it was given.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "study/engine/run_limits.h"
#include "study/fit/fit.h"

namespace inhibition::study {

// The whole numbers from `least` to `most` that a setting takes.
struct WholeRange {
  std::int64_t least;
  std::int64_t most;
};

inline constexpr WholeRange kSeriesCounts{1, std::numeric_limits<std::uint32_t>::max()};
inline constexpr WholeRange kReactionCounts{1, std::numeric_limits<std::int32_t>::max()};
inline constexpr WholeRange kSeeds{0, std::numeric_limits<std::uint32_t>::max()};
inline constexpr WholeRange kJobCounts{1, kMostJobs};
inline constexpr WholeRange kPassLimits{1, std::numeric_limits<std::int64_t>::max()};
// Of fits: the reactions simulated at an evaluation, the evaluations, the
// starts, and the bootstrap's replicates besides 0 (no bootstrap).
inline constexpr WholeRange kSimulationCounts{1, std::int64_t{1} << 32};
inline constexpr WholeRange kEvaluationCounts{2, std::numeric_limits<std::int32_t>::max()};
inline constexpr WholeRange kStartCounts{1, kMostFitStarts};
inline constexpr WholeRange kBootstrapReplicateCounts{kFewestBootstrapReplicates,
                                                      std::numeric_limits<std::uint32_t>::max()};

// "a whole number from L to M"
std::string WholeRangeText(WholeRange range);

// What the bootstrap's replicates take: "0 (no bootstrap) or a whole number
// from 2 to 4294967295".
std::string BootstrapReplicatesText();

// The threads of a run that names none: one for each core.
unsigned DefaultJobs();

// What a limit of a reaction's seconds takes.
inline constexpr std::string_view kMaxSecondsText = "a number of seconds above 0 such as 90";

// What the shortest time that a fit scores takes.
inline constexpr std::string_view kMinTimeText = "a time above 0 such as 0.15";

// The refusal of a limit of seconds in double precision, with the front
// end's names of the limit of seconds, of double precision and of the limit
// of passes.
std::string MaxSecondsInDoubleRefusal(std::string_view maxSeconds, std::string_view doublePrecision,
                                      std::string_view maxPasses);

// The start of the refusal of a replay in double precision.
inline constexpr std::string_view kReplayExtendedOnly =
    "replay runs the window's reactions in extended precision only";

}  // namespace inhibition::study
