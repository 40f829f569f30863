#include "cli/run_summary.h"

#include <algorithm>
#include <cmath>

namespace inhibition::cli {

void ReactionTimeSummary::Add(double reactionTime, double reactionStationaryMean) {
  ++count;
  const double delta = reactionTime - mean;
  mean += delta / static_cast<double>(count);
  squaredDeviations += delta * (reactionTime - mean);
  minimum = std::min(minimum, reactionTime);
  maximum = std::max(maximum, reactionTime);
  stationaryMean = reactionStationaryMean;
}

void ReactionTimeSummary::Merge(const ReactionTimeSummary& later) {
  if (later.count == 0) {
    return;
  }
  if (count == 0) {
    *this = later;
    return;
  }
  const double total = static_cast<double>(count + later.count);
  const double delta = later.mean - mean;
  mean += delta * static_cast<double>(later.count) / total;
  squaredDeviations += later.squaredDeviations + delta * delta * static_cast<double>(count) *
                                                     static_cast<double>(later.count) / total;
  count += later.count;
  minimum = std::min(minimum, later.minimum);
  maximum = std::max(maximum, later.maximum);
  stationaryMean = later.stationaryMean;
}

double ReactionTimeSummary::StandardDeviation() const {
  return count < 2 ? 0.0 : std::sqrt(squaredDeviations / static_cast<double>(count - 1));
}

}  // namespace inhibition::cli
