#pragma once

// The variance of doubles in 113 bits, and whether a standard deviation is
// its root rounded to the nearest double.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

namespace inhibition::testing {

// The sample variance, with the mean and every square in 113 bits: their
// roundings lie far below a double's last place.
inline __float128 ExactVariance(std::span<const double> values) {
  __float128 sum = 0;
  for (const double value : values) sum += value;
  const __float128 mean = sum / static_cast<__float128>(values.size());
  __float128 squares = 0;
  for (const double value : values) squares += (value - mean) * (value - mean);
  return squares / static_cast<__float128>(values.size() - 1);
}

// Whether `sd` is the square root of `variance` rounded to the nearest
// double: the variance lies between the squares of the midpoints to its
// neighbours, exact in 113 bits.
inline ::testing::AssertionResult IsRoundedRoot(double sd, __float128 variance) {
  if (variance == 0) {
    return sd == 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << sd;
  }
  const auto midpoint = [sd](double towards) {
    return (static_cast<__float128>(sd) + std::nextafter(sd, towards)) / 2;
  };
  const __float128 below = midpoint(0);
  const __float128 above = midpoint(std::numeric_limits<double>::infinity());
  if (below * below <= variance && variance <= above * above) return ::testing::AssertionSuccess();
  const long double root = std::sqrt(static_cast<long double>(variance));
  return ::testing::AssertionFailure()
         << sd << " is " << (sd - root) / (std::nextafter(sd, 2 * sd) - sd)
         << " units in the last place from the root of the variance";
}

}  // namespace inhibition::testing
