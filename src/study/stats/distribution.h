#pragma once

// The distribution of a run's reaction times: count, mean, spread, range and
// the quantiles that reaction-time studies compare.

#include <array>
#include <cstddef>
#include <cstdint>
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

// The counts of times in equal buckets over a range that the first few
// thousand of them decide, kept as the times come, so that the quantiles'
// selection need not count them after the last. The range is theirs widened
// by an eighth of its width each side; times outside it count in its first
// or last bucket, whose values are then selected from as QuantilesOf selects
// from all, so the quantiles are exact whatever the later times.
class QuantileHistogram {
 public:
  // Counts the times of `gathered` not yet counted: those from the first
  // not yet given on, `gathered` beginning with the times given before.
  void CountNew(std::span<const double> gathered);
  // Forgets the times and the range; keeps the room of the counts.
  void Clear();

  // QuantilesOf(times, least, greatest) for the finite times counted, all of
  // them, in any order: by the counts when a range was chosen.
  std::array<double, kQuantileLevels.size()> QuantilesOf(std::span<const double> times,
                                                         double least, double greatest) const;

 private:
  // Chooses the range from the times gathered so far, and counts them.
  void ChooseRange(std::span<const double> gathered);

  std::size_t given_ = 0;  // times given so far
  bool ranged_ = false;    // whether a range was chosen and the times counted
  double origin_ = 0;      // where the first bucket begins
  double scale_ = 0;       // the buckets per unit
  std::vector<std::uint32_t> counts_;
};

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
