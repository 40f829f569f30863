#include "study/stats/moments.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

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
// one whose rounding matters, and it is compensated; four of each at once,
// since one would wait for every addition before the next.
struct DeviationSums {
  CompensatedSum squares;
  double squaresError = 0;  // the roundings of the deviations and their squares
  double deviations = 0;    // about n (exact mean - mean): small
};

class DeviationPass {
 public:
  explicit DeviationPass(double mean) : mean_(mean) {}

  void Add(std::span<const double> scaled) {
    std::size_t i = 0;
    for (; i + kLanes <= scaled.size(); i += kLanes) {
      for (std::size_t lane = 0; lane < kLanes; ++lane) AddTo(lanes_[lane], scaled[i + lane]);
    }
    for (; i < scaled.size(); ++i) AddTo(lanes_[0], scaled[i]);
  }

  DeviationSums Sums() const {
    DeviationSums total = lanes_[0];
    for (std::size_t lane = 1; lane < kLanes; ++lane) {
      total.squares.Add(lanes_[lane].squares.sum);
      total.squaresError += lanes_[lane].squares.error + lanes_[lane].squaresError;
      total.deviations += lanes_[lane].deviations;
    }
    return total;
  }

 private:
  static constexpr std::size_t kLanes = 4;
  // 2^27 + 1, Veltkamp's factor that splits a double into two halves of 26
  // bits whose products are exact.
  static constexpr double kSplitter = 134217729.0;

  void AddTo(DeviationSums& sums, double value) const {
    const double deviation = value - mean_;
    const double taken = deviation - value;
    const double rounding = (value - (deviation - taken)) - (mean_ + taken);
    const double square = deviation * deviation;
    const double spread = kSplitter * deviation;
    const double high = spread - (spread - deviation);
    const double low = deviation - high;
    const double squareRounding = ((high * high - square) + 2 * high * low) + low * low;
    sums.squares.Add(square);
    sums.squaresError += squareRounding + (2 * deviation + rounding) * rounding;
    sums.deviations += deviation + rounding;
  }

  double mean_;
  std::array<DeviationSums, kLanes> lanes_{};
};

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

ReactionTimeSummary ReactionTimeSummary::Of(std::span<const double> times, double stationaryMean) {
  ReactionTimeSummary summary;
  for (const double time : times) summary.AddToTotals(time);
  summary.stationaryMean = stationaryMean;
  if (summary.count == 0) return summary;
  // Deviations so small that their squares would fall below the least
  // double: scaled up until their range is about 1.
  const double range = summary.Scaled(summary.maximum) - summary.Scaled(summary.minimum);
  if (range > 0 && range < kSmallestUnscaledRange) {
    summary.ScaleTo(summary.scaleExponent_ + std::ilogb(range));
  }
  summary.scaledRunningMean_ = summary.ScaledMean();
  DeviationPass pass(summary.scaledRunningMean_);
  if (summary.scaleExponent_ == 0) {
    pass.Add(times);
  } else {
    std::vector<double> scaled;
    for (const double time : times) scaled.push_back(summary.Scaled(time));
    pass.Add(scaled);
  }
  // Less n (exact mean - mean)^2: the deviations were taken from the mean
  // rounded.
  const DeviationSums sums = pass.Sums();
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
