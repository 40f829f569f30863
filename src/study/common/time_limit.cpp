/*
 * Ends a reaction by exception once the steady clock has run past the limit since Start(); without
 * a limit the clock is not read.
 */
#include "study/common/time_limit.h"

#include "model/round_trip_text.h"

namespace inhibition::study {

TimeLimitError::TimeLimitError(double seconds)
    : std::runtime_error("the reaction did not complete within " + RoundTrip(seconds) +
                         " seconds") {}

void ReactionTimeLimit::Check() const {
  if (seconds_ && std::chrono::duration<double>(Clock::now() - start_).count() > *seconds_) {
    throw TimeLimitError(*seconds_);
  }
}

}  // namespace inhibition::study
