#pragma once

#include <cstdint>
#include <limits>

namespace inhibition::study {

// Count, mean, spread and range of reaction times. Summaries of consecutive
// runs of rows merge in row order, so a run gives the same figures whatever
// the number of jobs.
//
// The spread by Welford's updates; the mean from a compensated sum
// (Neumaier's), divided once, so that its digits are right to the last
// (Welford's running mean drifts by many units in the last place over a
// million reactions). Both on values scaled by a power of two once a
// magnitude reaches 2^400: squares of deviations then stay far below the
// largest double, so the mean and the standard deviation are finite whenever
// their true values are (reaction times 3e273 and 0 have a spread of
// 2.1e273). Below 2^400 the scale is 1.
class ReactionTimeSummary {
 public:
  void Add(double reactionTime, double reactionStationaryMean);
  // Appends the rows summarised by `later`.
  void Merge(const ReactionTimeSummary& later);
  // The sample standard deviation; 0 for fewer than two reactions.
  double StandardDeviation() const;

  // The sum divided by the count, rounded once; 0 without reactions.
  double Mean() const;

  std::uint64_t count = 0;
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -std::numeric_limits<double>::infinity();
  double stationaryMean = 0;  // that of the latest reaction

 private:
  // Raises the scale so that `magnitude` divided by it stays below 2^400.
  void ScaleFor(double magnitude);
  void ScaleTo(int scaleExponent);
  double Scaled(double value) const;
  double Unscaled(double value) const;

  // Adds a scaled value to the compensated sum.
  void AddToSum(double scaledValue);

  int scaleExponent_ = 0;  // the values are divided by 2^scaleExponent_
  // Welford's running mean and the sum of squared deviations from it, of the
  // scaled values.
  double scaledRunningMean_ = 0;
  double scaledSquaredDeviations_ = 0;
  // The sum of the scaled values: the rounded sum, and what its rounding left.
  double scaledSum_ = 0;
  double scaledSumError_ = 0;
};

}  // namespace inhibition::study
