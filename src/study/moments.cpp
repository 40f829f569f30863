/*
 * Gathers the figures of reaction times one by one in Add, or from whole summaries in Merge,
 * without keeping the times. The running mean serves only the squared deviations, while Mean reads
 * the compensated sum. These share one power-of-two scale that only rises, so a new value's scale
 * must be settled before the value is used. The minimum and maximum stay unscaled.
 */
#include "study/moments.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace inhibition::study {
namespace {

// Scaled magnitudes stay below 2^kLargestScaledExponent: a squared deviation
// is below 2^802 and a sum of 2^64 of them below 2^866.
constexpr int kLargestScaledExponent = 400;
// 2^kLargestScaledExponent: magnitudes below it keep the scale of 1.
constexpr double kLargestUnscaledMagnitude =
    std::bit_cast<double>(static_cast<std::uint64_t>(1023 + kLargestScaledExponent) << 52);

}  // namespace

void ReactionTimeSummary::ScaleTo(int scaleExponent) {
  if (scaleExponent > scaleExponent_) {
    const int shift = scaleExponent - scaleExponent_;
    scaledRunningMean_ = std::ldexp(scaledRunningMean_, -shift);
    // Squares carry the scale twice, hence the doubled shift.
    scaledSquaredDeviations_ = std::ldexp(scaledSquaredDeviations_, -2 * shift);
    scaledSum_ = std::ldexp(scaledSum_, -shift);
    scaledSumError_ = std::ldexp(scaledSumError_, -shift);
    scaleExponent_ = scaleExponent;
  }
}

void ReactionTimeSummary::AddToSum(double scaledValue) {
  const double sum = scaledSum_ + scaledValue;
  // Recovers the digits lost in rounding, starting from the larger operand: adding 1 to 1e16
  // leaves the sum at 1e16, and (1e16 - 1e16) + 1 puts the lost 1 into the error.
  scaledSumError_ += std::fabs(scaledSum_) >= std::fabs(scaledValue)
                         ? (scaledSum_ - sum) + scaledValue
                         : (scaledValue - sum) + scaledSum_;
  scaledSum_ = sum;
}

double ReactionTimeSummary::Mean() const {
  if (count == 0) return 0;
  const long double sum = static_cast<long double>(scaledSum_) + scaledSumError_;
  return Unscaled(static_cast<double>(sum / static_cast<long double>(count)));
}

void ReactionTimeSummary::ScaleFor(double magnitude) {
  // The scale is never below 1, which a smaller magnitude keeps.
  if (std::fabs(magnitude) < kLargestUnscaledMagnitude) {
    return;
  }
  int exponent = 0;  // magnitude < 2^exponent
  // For 2^450 frexp gives the exponent 451, so the scale becomes 2^51 and the scaled value 2^399.
  std::frexp(magnitude, &exponent);
  ScaleTo(exponent - kLargestScaledExponent);
}

// At the scale of 1, which reaction times keep unless they are huge, without
// calling ldexp.
double ReactionTimeSummary::Scaled(double value) const {
  return scaleExponent_ == 0 ? value : std::ldexp(value, -scaleExponent_);
}

double ReactionTimeSummary::Unscaled(double value) const {
  return scaleExponent_ == 0 ? value : std::ldexp(value, scaleExponent_);
}

void ReactionTimeSummary::Add(double reactionTime, double reactionStationaryMean) {
  ++count;
  ScaleFor(reactionTime);
  const double scaledTime = Scaled(reactionTime);
  const double delta = scaledTime - scaledRunningMean_;
  scaledRunningMean_ += delta / static_cast<double>(count);
  // One factor is the deviation from the old mean, the other from the new. After 2, adding 4 moves
  // the mean to 3 and adds 2 * 1 = 2.
  scaledSquaredDeviations_ += delta * (scaledTime - scaledRunningMean_);
  AddToSum(scaledTime);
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
  ReactionTimeSummary laterScaled = later;
  // Raising the copy first and then this summary brings both to the larger of the two scales,
  // whichever side had it.
  laterScaled.ScaleTo(scaleExponent_);
  ScaleTo(laterScaled.scaleExponent_);
  const double total = static_cast<double>(count + later.count);
  const double delta = laterScaled.scaledRunningMean_ - scaledRunningMean_;
  scaledRunningMean_ += delta * static_cast<double>(later.count) / total;
  // The last term accounts for the distance between the two means: merging {2} with {4} adds 4 * 1
  // * 1 / 2 = 2, as adding them singly does. It needs the old count, which is therefore raised
  // only afterwards.
  scaledSquaredDeviations_ +=
      laterScaled.scaledSquaredDeviations_ +
      delta * delta * static_cast<double>(count) * static_cast<double>(later.count) / total;
  AddToSum(laterScaled.scaledSum_);
  AddToSum(laterScaled.scaledSumError_);
  count += later.count;
  minimum = std::min(minimum, later.minimum);
  maximum = std::max(maximum, later.maximum);
  stationaryMean = later.stationaryMean;
}

double ReactionTimeSummary::StandardDeviation() const {
  if (count < 2) {
    return 0.0;
  }
  // The root is taken before unscaling, as the unscaled variance could overflow.
  return Unscaled(std::sqrt(scaledSquaredDeviations_ / static_cast<double>(count - 1)));
}

}  // namespace inhibition::study
