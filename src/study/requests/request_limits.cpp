/*
 * Builds the wording that front ends share when they state what a setting takes or refuse one, and
 * picks the default number of threads.
 */
#include "study/requests/request_limits.h"

#include <algorithm>
#include <thread>

namespace inhibition::study {

std::string WholeRangeText(WholeRange range) {
  return "a whole number from " + std::to_string(range.least) + " to " + std::to_string(range.most);
}

std::string BootstrapReplicatesText() {
  return "0 (no bootstrap) or " + WholeRangeText(kBootstrapReplicateCounts);
}

// hardware_concurrency() may return 0 when the count is unknown; the floor of 1 still gives a run
// one thread.
unsigned DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

std::string MaxSecondsInDoubleRefusal(std::string_view maxSeconds, std::string_view doublePrecision,
                                      std::string_view maxPasses) {
  return std::string(maxSeconds) +
         " times the window's reactions, in extended precision only: with " +
         std::string(doublePrecision) + ", " + std::string(maxPasses) + " bounds a reaction";
}

}  // namespace inhibition::study
