#pragma once

#include <cstdint>
#include <limits>

namespace inhibition::cli {

// Count, mean, spread and range of reaction times. Summaries of consecutive
// runs of rows merge in row order, so a run gives the same figures whatever
// the number of jobs.
struct ReactionTimeSummary {
  std::uint64_t count = 0;
  double mean = 0;
  double squaredDeviations = 0;  // sum of squared deviations from the mean
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -std::numeric_limits<double>::infinity();
  double stationaryMean = 0;  // that of the latest reaction

  void Add(double reactionTime, double reactionStationaryMean);
  // Appends the rows summarised by `later`.
  void Merge(const ReactionTimeSummary& later);
  // The sample standard deviation; 0 for fewer than two reactions.
  double StandardDeviation() const;
};

}  // namespace inhibition::cli
