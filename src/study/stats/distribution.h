#pragma once

// The distribution of a run's reaction times: count, mean, spread, range and
// the quantiles that reaction-time studies compare.

#include <array>
#include <span>
#include <vector>

#include "study/stats/moments.h"

namespace inhibition::study {

inline constexpr std::array<double, 5> kQuantileLevels = {0.1, 0.3, 0.5, 0.7, 0.9};

struct DistributionSummary {
  ReactionTimeSummary moments;
  std::array<double, kQuantileLevels.size()> quantiles{};  // at kQuantileLevels; 0 when empty
};

// The quantiles of times at kQuantileLevels, by linear interpolation between
// order statistics: with the times sorted as x[0] <= ... <= x[n-1] and
// h = (n - 1) * level, x[floor(h)] + (h - floor(h)) * (x[floor(h) + 1] -
// x[floor(h)]), the default of numpy and R (type 7). Times must not be empty.
std::array<double, kQuantileLevels.size()> QuantilesOf(std::span<const double> times);
// The same, for finite times whose least and greatest are known.
std::array<double, kQuantileLevels.size()> QuantilesOf(std::span<const double> times, double least,
                                                       double greatest);

// The summary of finite times whose moments are summarised already, in row
// order.
DistributionSummary WithQuantiles(const ReactionTimeSummary& moments,
                                  std::span<const double> times);

// Summarises finite reaction times given in row order: their moments
// (ReactionTimeSummary::Of), so that the same times in the same order give
// the same figures wherever they come from, and the quantiles. All
// reactions share one stationary mean.
DistributionSummary Summarize(std::span<const double> times, double stationaryMean);

}  // namespace inhibition::study
