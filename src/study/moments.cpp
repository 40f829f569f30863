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
    scaledSquaredDeviations_ =
        std::ldexp(scaledSquaredDeviations_, -2 * (scaleExponent - scaleExponent_));
    scaleExponent_ = scaleExponent;
  }
}

void ReactionTimeSummary::ScaleFor(double magnitude) {
  // The scale is never below 1, which a smaller magnitude keeps.
  if (std::fabs(magnitude) < kLargestUnscaledMagnitude) {
    return;
  }
  int exponent = 0;  // magnitude < 2^exponent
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
  const double scaledMean = Scaled(mean);
  const double delta = scaledTime - scaledMean;
  const double newScaledMean = scaledMean + delta / static_cast<double>(count);
  mean = Unscaled(newScaledMean);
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
  laterScaled.ScaleTo(scaleExponent_);
  ScaleTo(laterScaled.scaleExponent_);
  const double total = static_cast<double>(count + later.count);
  const double scaledMean = Scaled(mean);
  const double delta = Scaled(later.mean) - scaledMean;
  mean = Unscaled(scaledMean + delta * static_cast<double>(later.count) / total);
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
  return Unscaled(std::sqrt(scaledSquaredDeviations_ / static_cast<double>(count - 1)));
}

}  // namespace inhibition::study
