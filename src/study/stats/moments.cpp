#include "study/stats/moments.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "study/stats/vector_unit.h"

namespace inhibition::study {
namespace {

// Scaled magnitudes stay below 2^kLargestScaledExponent: a squared deviation
// is below 2^802 and a sum of 2^64 of them below 2^866.
constexpr int kLargestScaledExponent = 400;
// 2^kLargestScaledExponent: magnitudes below it keep the scale of 1.
constexpr double kLargestUnscaledMagnitude =
    std::bit_cast<double>(static_cast<std::uint64_t>(1023 + kLargestScaledExponent) << 52);
// 2^-kLargestScaledExponent: the times summarised by Of() are scaled up when
// their range is below it, so that squared deviations stay far above the
// least double.
constexpr double kSmallestUnscaledRange =
    std::bit_cast<double>(static_cast<std::uint64_t>(1023 - kLargestScaledExponent) << 52);

// The squared deviations of scaled times from their rounded mean, and the
// deviations, each sum with what its roundings left. Each deviation's own
// rounding e (x - mean = d + e exactly) and its square's (d^2 = p + q
// exactly, by Dekker's product) are kept, so that the sum of p is the only
// one whose rounding matters, and it is compensated; in four lanes, times
// i, i + 4, ... in lane i % 4, since one would wait for every addition
// before the next. The lanes are vectors of the compiler's, each element
// computed as a double alone.
using Lanes = double __attribute__((vector_size(4 * sizeof(double))));
using WholeLanes = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
constexpr std::size_t kLanes = 4;

struct DeviationSums {
  CompensatedSum squares;
  double squaresError = 0;  // the roundings of the deviations and their squares
  double deviations = 0;    // about n (exact mean - mean): small
};

struct DeviationLanes {
  Lanes squares{};
  Lanes squaresCompensation{};  // the squares' CompensatedSum::error
  Lanes squaresError{};
  Lanes deviations{};
};

// 2^27 + 1, Veltkamp's factor that splits a double into two halves of 26
// bits whose products are exact.
constexpr double kSplitter = 134217729.0;

template <class Value>
[[gnu::always_inline]] inline void AddDeviation(const Value& value, const Value& mean,
                                                Value& squares, Value& squaresCompensation,
                                                Value& squaresError, Value& deviations) {
  const Value deviation = value - mean;
  const Value taken = deviation - value;
  const Value rounding = (value - (deviation - taken)) - (mean + taken);
  const Value square = deviation * deviation;
  const Value spread = kSplitter * deviation;
  const Value high = spread - (spread - deviation);
  const Value low = deviation - high;
  const Value squareRounding = ((high * high - square) + 2.0 * high * low) + low * low;
  // CompensatedSum::Add, lane by lane.
  const Value total = squares + square;
  const Value squareTaken = total - squares;
  squaresCompensation += (squares - (total - squareTaken)) + (square - squareTaken);
  squares = total;
  squaresError += squareRounding + (2.0 * deviation + rounding) * rounding;
  deviations += deviation + rounding;
}

// The lanes over the whole groups of four, for the widest vector unit the
// processor has, whose instructions each element's arithmetic does not
// change: 2.7 times as fast with AVX2 as with SSE2 on an AMD EPYC
// (BM_PointSummary: 12 ms against 32 ms, with LanesRange).
const bool kRunsAvx2 = RunsAvx2();

[[gnu::always_inline]] inline void AddDeviationLanesOn(DeviationLanes& lanes, const double* scaled,
                                                       std::size_t count, double mean) {
  const Lanes means = Lanes{} + mean;
  // In registers: stored through `lanes`, which the compiler cannot tell
  // apart from the times, they would be written back at every step.
  DeviationLanes sums = lanes;
  for (std::size_t i = 0; i + kLanes <= count; i += kLanes) {
    Lanes values;
    __builtin_memcpy(&values, scaled + i, sizeof values);
    AddDeviation(values, means, sums.squares, sums.squaresCompensation, sums.squaresError,
                 sums.deviations);
  }
  lanes = sums;
}

[[gnu::target("avx2")]] void AddDeviationLanesAvx2(DeviationLanes& lanes, const double* scaled,
                                                   std::size_t count, double mean) {
  AddDeviationLanesOn(lanes, scaled, count, mean);
}

void AddDeviationLanesBaseline(DeviationLanes& lanes, const double* scaled, std::size_t count,
                               double mean) {
  AddDeviationLanesOn(lanes, scaled, count, mean);
}

void AddDeviationLanes(DeviationLanes& lanes, const double* scaled, std::size_t count,
                       double mean) {
  if (kRunsAvx2) return AddDeviationLanesAvx2(lanes, scaled, count, mean);
  AddDeviationLanesBaseline(lanes, scaled, count, mean);
}

DeviationSums DeviationSumsOf(std::span<const double> scaled, double mean) {
  DeviationLanes lanes;
  AddDeviationLanes(lanes, scaled.data(), scaled.size(), mean);
  std::array<DeviationSums, kLanes> sums;
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    sums[lane] = {{lanes.squares[lane], lanes.squaresCompensation[lane]},
                  lanes.squaresError[lane],
                  lanes.deviations[lane]};
  }
  // What is left over the groups of four goes to the first lane.
  for (std::size_t i = scaled.size() / kLanes * kLanes; i < scaled.size(); ++i) {
    AddDeviation(scaled[i], mean, sums[0].squares.sum, sums[0].squares.error, sums[0].squaresError,
                 sums[0].deviations);
  }
  DeviationSums total = sums[0];
  for (std::size_t lane = 1; lane < kLanes; ++lane) {
    total.squares.Add(sums[lane].squares.sum);
    total.squaresError += sums[lane].squares.error + sums[lane].squaresError;
    total.deviations += sums[lane].deviations;
  }
  return total;
}

// The least and greatest of times, as std::min and std::max take them one
// after the other, and whether every magnitude is below 2^400.
struct Range {
  double least = std::numeric_limits<double>::infinity();
  double greatest = -std::numeric_limits<double>::infinity();
  bool belowScaling = true;
};

Range SerialRange(std::span<const double> times) {
  Range range;
  for (const double time : times) {
    range.least = std::min(range.least, time);
    range.greatest = std::max(range.greatest, time);
    range.belowScaling = range.belowScaling && std::fabs(time) < kLargestUnscaledMagnitude;
  }
  return range;
}

// SerialRange over the whole groups of eight, two vectors of four lanes at
// a time, for the widest vector unit the processor has. A lane's x < least
// ? x : least is std::min(least, x), also with a NaN, which it passes over.
[[gnu::always_inline]] inline Range LanesRangeOn(const double* times, std::size_t count) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const Lanes largest = Lanes{} + kLargestUnscaledMagnitude;
  std::array<Lanes, 2> least = {Lanes{} + kInfinity, Lanes{} + kInfinity};
  std::array<Lanes, 2> greatest = {Lanes{} - kInfinity, Lanes{} - kInfinity};
  std::array<WholeLanes, 2> below = {WholeLanes{} - 1, WholeLanes{} - 1};
  for (std::size_t i = 0; i + 2 * kLanes <= count; i += 2 * kLanes) {
    for (std::size_t half = 0; half < 2; ++half) {
      Lanes x;
      __builtin_memcpy(&x, times + i + half * kLanes, sizeof x);
      least[half] = x < least[half] ? x : least[half];
      greatest[half] = greatest[half] < x ? x : greatest[half];
      below[half] &= WholeLanes(x > -largest) & WholeLanes(x < largest);
    }
  }
  Range range;
  for (std::size_t half = 0; half < 2; ++half) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      range.least = std::min(range.least, least[half][lane]);
      range.greatest = std::max(range.greatest, greatest[half][lane]);
      range.belowScaling = range.belowScaling && below[half][lane] != 0;
    }
  }
  return range;
}

[[gnu::target("avx2")]] Range LanesRangeAvx2(const double* times, std::size_t count) {
  return LanesRangeOn(times, count);
}

Range LanesRangeBaseline(const double* times, std::size_t count) {
  return LanesRangeOn(times, count);
}

Range LanesRange(const double* times, std::size_t count) {
  return kRunsAvx2 ? LanesRangeAvx2(times, count) : LanesRangeBaseline(times, count);
}

// SerialRange, found by lanes; only the sign of a least or greatest 0, which
// the lanes may take from another 0 than the first, needs the serial loop.
Range RangeOf(std::span<const double> times) {
  const std::size_t grouped = times.size() / (2 * kLanes) * (2 * kLanes);
  Range range = LanesRange(times.data(), grouped);
  const Range rest = SerialRange(times.subspan(grouped));
  range = {std::min(range.least, rest.least), std::max(range.greatest, rest.greatest),
           range.belowScaling && rest.belowScaling};
  if (range.least == 0 || range.greatest == 0) return SerialRange(times);
  return range;
}

}  // namespace

void ReactionTimeSummary::ScaleTo(int scaleExponent) {
  const int shift = scaleExponent - scaleExponent_;
  scaledRunningMean_ = std::ldexp(scaledRunningMean_, -shift);
  scaledSquaredDeviations_ = std::ldexp(scaledSquaredDeviations_, -2 * shift);
  scaledSquaredDeviationsError_ = std::ldexp(scaledSquaredDeviationsError_, -2 * shift);
  scaledSum_.sum = std::ldexp(scaledSum_.sum, -shift);
  scaledSum_.error = std::ldexp(scaledSum_.error, -shift);
  scaleExponent_ = scaleExponent;
}

double ReactionTimeSummary::ScaledMean() const {
  const long double sum = static_cast<long double>(scaledSum_.sum) + scaledSum_.error;
  return static_cast<double>(sum / static_cast<long double>(count));
}

double ReactionTimeSummary::Mean() const { return count == 0 ? 0 : Unscaled(ScaledMean()); }

void ReactionTimeSummary::ScaleFor(double magnitude) {
  // A scale of at least 1 keeps a smaller magnitude below 2^400.
  if (scaleExponent_ >= 0 && std::fabs(magnitude) < kLargestUnscaledMagnitude) {
    return;
  }
  int exponent = 0;  // magnitude < 2^exponent
  std::frexp(magnitude, &exponent);
  if (exponent - kLargestScaledExponent > scaleExponent_) {
    ScaleTo(exponent - kLargestScaledExponent);
  }
}

// At the scale of 1, which reaction times keep unless they are huge, without
// calling ldexp.
double ReactionTimeSummary::Scaled(double value) const {
  return scaleExponent_ == 0 ? value : std::ldexp(value, -scaleExponent_);
}

double ReactionTimeSummary::Unscaled(double value) const {
  return scaleExponent_ == 0 ? value : std::ldexp(value, scaleExponent_);
}

void ReactionTimeSummary::AddToTotals(double reactionTime) {
  ++count;
  ScaleFor(reactionTime);
  scaledSum_.Add(Scaled(reactionTime));
  minimum = std::min(minimum, reactionTime);
  maximum = std::max(maximum, reactionTime);
}

void ReactionTimeSummary::AddTotals(std::span<const double> times) {
  const Range range = RangeOf(times);
  if (scaleExponent_ != 0 || !range.belowScaling) {
    for (const double time : times) AddToTotals(time);
    return;
  }
  // AddToTotals at the scale of 1, which no magnitude below 2^400 changes:
  // the sum alone is left, one addition after the other.
  CompensatedSum sum = scaledSum_;
  for (const double time : times) sum.Add(time);
  scaledSum_ = sum;
  count += times.size();
  minimum = std::min(minimum, range.least);
  maximum = std::max(maximum, range.greatest);
}

ReactionTimeSummary ReactionTimeSummary::Of(std::span<const double> times, double stationaryMean) {
  ReactionTimeSummary totals;
  totals.AddTotals(times);
  return Of(totals, times, stationaryMean);
}

ReactionTimeSummary ReactionTimeSummary::Of(ReactionTimeSummary totals,
                                            std::span<const double> times, double stationaryMean) {
  ReactionTimeSummary summary = totals;
  summary.stationaryMean = stationaryMean;
  if (summary.count == 0) return summary;
  // Deviations so small that their squares would fall below the least
  // double: scaled up until their range is about 1.
  const double range = summary.Scaled(summary.maximum) - summary.Scaled(summary.minimum);
  if (range > 0 && range < kSmallestUnscaledRange) {
    summary.ScaleTo(summary.scaleExponent_ + std::ilogb(range));
  }
  summary.scaledRunningMean_ = summary.ScaledMean();
  std::vector<double> scaled;
  if (summary.scaleExponent_ != 0) {
    for (const double time : times) scaled.push_back(summary.Scaled(time));
  }
  // Less n (exact mean - mean)^2: the deviations were taken from the mean
  // rounded.
  const DeviationSums sums =
      DeviationSumsOf(summary.scaleExponent_ == 0 ? times : std::span<const double>(scaled),
                      summary.scaledRunningMean_);
  summary.scaledSquaredDeviations_ = sums.squares.sum;
  summary.scaledSquaredDeviationsError_ =
      sums.squares.error + sums.squaresError -
      sums.deviations * sums.deviations / static_cast<double>(summary.count);
  return summary;
}

void ReactionTimeSummary::Add(double reactionTime, double reactionStationaryMean) {
  AddToTotals(reactionTime);
  const double scaledTime = Scaled(reactionTime);
  const double delta = scaledTime - scaledRunningMean_;
  scaledRunningMean_ += delta / static_cast<double>(count);
  scaledSquaredDeviations_ += delta * (scaledTime - scaledRunningMean_);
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
  // At the larger of the two scales, which both values fit.
  const int scaleExponent = std::max(scaleExponent_, later.scaleExponent_);
  ReactionTimeSummary laterScaled = later;
  laterScaled.ScaleTo(scaleExponent);
  ScaleTo(scaleExponent);
  const double total = static_cast<double>(count + later.count);
  const double delta = laterScaled.scaledRunningMean_ - scaledRunningMean_;
  scaledRunningMean_ += delta * static_cast<double>(later.count) / total;
  scaledSquaredDeviations_ +=
      laterScaled.scaledSquaredDeviations_ +
      delta * delta * static_cast<double>(count) * static_cast<double>(later.count) / total;
  scaledSquaredDeviationsError_ += laterScaled.scaledSquaredDeviationsError_;
  scaledSum_.Add(laterScaled.scaledSum_.sum);
  scaledSum_.Add(laterScaled.scaledSum_.error);
  count += later.count;
  minimum = std::min(minimum, later.minimum);
  maximum = std::max(maximum, later.maximum);
  stationaryMean = later.stationaryMean;
}

double ReactionTimeSummary::StandardDeviation() const {
  if (count < 2) {
    return 0.0;
  }
  const long double squares =
      static_cast<long double>(scaledSquaredDeviations_) + scaledSquaredDeviationsError_;
  return Unscaled(static_cast<double>(std::sqrt(squares / static_cast<long double>(count - 1))));
}

}  // namespace inhibition::study
