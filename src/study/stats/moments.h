#pragma once

#include <cstdint>
#include <limits>
#include <span>

namespace inhibition::study {

// A sum of doubles and what its roundings left, kept exactly by Knuth's
// TwoSum: right to about twice a double's digits.
struct CompensatedSum {
  double sum = 0;
  double error = 0;

  void Add(double value) {
    const double total = sum + value;
    const double taken = total - sum;  // the share of `value` that reached the total
    error += (sum - (total - taken)) + (value - taken);
    sum = total;
  }
};

// Count, mean, spread and range of reaction times.
//
// The mean from a compensated sum, divided once, so that its digits are
// right to the last (Welford's running mean drifts by many units in the
// last place over a million reactions). Of times kept in row order, Of()
// gives the spread by two passes: the squared deviations from that mean,
// each with its roundings kept, summed with compensation, correctly rounded
// in practice. Added one by one, the spread is Welford's running one, which
// loses digits as the mean grows beside it (1e12 + U(0, 500): 1e-7 of it);
// summaries of consecutive runs of rows then merge in row order. Both on
// values scaled by a power of two once a magnitude reaches 2^400: squares
// of deviations then stay far below the largest double, so the mean and the
// standard deviation are finite whenever their true values are (reaction
// times 3e273 and 0 have a spread of 2.1e273). Below 2^400 the scale is 1,
// unless Of() finds the times' range below 2^-400: it then scales them up,
// so that the squares of their deviations do not vanish.
class ReactionTimeSummary {
 public:
  // The summary of `times`, in row order, all with one stationary mean: the
  // count, mean and range that adding them one by one gives, and the
  // two-pass spread.
  static ReactionTimeSummary Of(std::span<const double> times, double stationaryMean);
  // Of(times, stationaryMean) for the times whose totals `totals` holds.
  static ReactionTimeSummary Of(ReactionTimeSummary totals, std::span<const double> times,
                                double stationaryMean);

  // Counts times, in row order, into the count, the sum and the range, as
  // Of() does before it takes the spread: on a summary that holds such
  // totals alone, so that times may be counted as they come.
  void AddTotals(std::span<const double> times);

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
  // Rescales the sums to 2^scaleExponent, exactly.
  void ScaleTo(int scaleExponent);
  double Scaled(double value) const;
  double Unscaled(double value) const;

  // Counts a time into the count, the sum and the range.
  void AddToTotals(double reactionTime);
  // The mean of the scaled values, rounded once.
  double ScaledMean() const;

  int scaleExponent_ = 0;  // the values are divided by 2^scaleExponent_
  // The mean from which the deviations are taken, and the sum of their
  // squares with what its roundings left (0 for Welford's running sum), of
  // the scaled values.
  double scaledRunningMean_ = 0;
  double scaledSquaredDeviations_ = 0;
  double scaledSquaredDeviationsError_ = 0;
  CompensatedSum scaledSum_;  // of the scaled values
};

}  // namespace inhibition::study
