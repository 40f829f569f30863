/*
 * Keeps a running mean and spread of reaction times without storing the times. The squared
 * deviations are held scaled down by a power of two, so that squares of huge times do not
 * overflow. That power only rises, and Add and Merge bring their operands to it before combining
 * them. StandardDeviation undoes the scaling.
 */
#include "cli/run_summary.h"

#include <algorithm>
#include <cmath>

namespace inhibition::cli {
namespace {

// Scaled magnitudes stay below 2^kLargestScaledExponent: a squared deviation
// is below 2^802 and a sum of 2^64 of them below 2^866.
constexpr int kLargestScaledExponent = 400;

}  // namespace

void ReactionTimeSummary::ScaleTo(int scaleExponent) {
  if (scaleExponent > scaleExponent_) {
    // Squares carry the scale twice: raising the exponent by 3 divides the sum by 2^6.
    scaledSquaredDeviations_ =
        std::ldexp(scaledSquaredDeviations_, -2 * (scaleExponent - scaleExponent_));
    scaleExponent_ = scaleExponent;
  }
}

void ReactionTimeSummary::ScaleFor(double magnitude) {
  int exponent = 0;  // magnitude < 2^exponent
  // A time of 2^1000 has exponent 1001, which asks for scale 601 and makes the scaled time 2^399.
  std::frexp(magnitude, &exponent);
  ScaleTo(exponent - kLargestScaledExponent);
}

double ReactionTimeSummary::Scaled(double value) const {
  return std::ldexp(value, -scaleExponent_);
}

void ReactionTimeSummary::Add(double reactionTime, double reactionStationaryMean) {
  ++count;
  ScaleFor(reactionTime);
  const double scaledTime = Scaled(reactionTime);
  const double scaledMean = Scaled(mean);
  const double delta = scaledTime - scaledMean;
  const double newScaledMean = scaledMean + delta / static_cast<double>(count);
  mean = std::ldexp(newScaledMean, scaleExponent_);
  // One factor uses the old mean, the other the new: after a first time of 2, a time of 4 adds 2 *
  // (4 - 3) = 2.
  scaledSquaredDeviations_ += delta * (scaledTime - newScaledMean);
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
  // After these two calls both sums stand at the larger of the two scales.
  laterScaled.ScaleTo(scaleExponent_);
  ScaleTo(laterScaled.scaleExponent_);
  const double total = static_cast<double>(count + later.count);
  const double scaledMean = Scaled(mean);
  const double delta = Scaled(later.mean) - scaledMean;
  mean = std::ldexp(scaledMean + delta * static_cast<double>(later.count) / total, scaleExponent_);
  // Needs the count from before the merge: {2, 4} with {9} gives 2 + 0 + 6 * 6 * 2 * 1 / 3 = 26.
  scaledSquaredDeviations_ +=
      laterScaled.scaledSquaredDeviations_ +
      delta * delta * static_cast<double>(count) * static_cast<double>(later.count) / total;
  count += later.count;
  minimum = std::min(minimum, later.minimum);
  maximum = std::max(maximum, later.maximum);
  stationaryMean = later.stationaryMean;
}

double ReactionTimeSummary::StandardDeviation() const {
  if (count < 2) {
    return 0.0;
  }
  // The root is taken before scaling back, so the scale applies once and the variance itself
  // cannot overflow.
  return std::ldexp(std::sqrt(scaledSquaredDeviations_ / static_cast<double>(count - 1)),
                    scaleExponent_);
}

}  // namespace inhibition::cli
