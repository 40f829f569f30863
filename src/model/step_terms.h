#pragma once

// The storing formulas of the W and D steps, the two places where a reaction
// takes a power or a logarithm:
//
//   WTerm := (1 - draw^q) * reach      reach = (1 / A1) * (M - Y)
//   DTerm := 0 - ln(draw) * inverseC0  inverseC0 = 1 / C0
//
// each operation in extended precision, the result rounded to double. The
// reference evaluation calls the C library's powl and logl. The fast one
// first estimates the power or logarithm with a known error bound, widens
// that by the 1 ulp that glibc documents for powl and logl on x86-64, and
// evaluates the formula at both ends: the formula is monotone in the power or
// logarithm, so where both ends store the same double, every value the
// library could return stores that double too. Otherwise it calls the
// library. Either way the stored double is the reference's, to the last bit.
// For a draw prepared ahead (model/prepared_draws.h), the estimate and the
// decision of DTerm were made with the draws around it; the step then
// evaluates WTerm at two ends only, and comes here where that cannot decide.

#include <bit>
#include <cmath>
#include <cstdint>

#include "model/prepared_draws.h"

namespace inhibition {

enum class TermPath { Fast, Reference };

// The path of the steps run on the calling thread: Fast, unless a
// ScopedTermPath chose otherwise. Builds whose long double is not the x87
// 80-bit format always take the reference path.
TermPath CurrentTermPath();

// Sets the path of the calling thread for its lifetime (tests and the
// verification program compare the two).
class ScopedTermPath {
 public:
  explicit ScopedTermPath(TermPath path);
  ~ScopedTermPath();
  ScopedTermPath(const ScopedTermPath&) = delete;
  ScopedTermPath& operator=(const ScopedTermPath&) = delete;

 private:
  TermPath previous_;
};

// How often the fast path on the calling thread had to call the library
// because its bound could not decide the stored double.
struct FallbackCounts {
  std::uint64_t power = 0;
  std::uint64_t logarithm = 0;
};
FallbackCounts& ThreadFallbackCounts();

// WTerm for the draw; exponent is q, exponent > 0. Not checked: the result
// may be infinite or NaN, which the caller raises.
double WTermOf(double draw, long double exponent, long double reach, TermPath path);

// DTerm for the draw; inverseC0 > 0. A draw of 0 is the caller's to raise
// (division by zero). Not checked, like WTermOf.
double DTermOf(double draw, long double inverseC0, TermPath path);

// The storing formulas themselves, at a given power or logarithm.
inline double WTermFromPower(long double power, long double reach) {
  return static_cast<double>((1.0L - power) * reach);
}

inline double DTermFromLogarithm(long double logarithm, long double inverseC0) {
  return static_cast<double>(0.0L - logarithm * inverseC0);
}

// The same terms for a draw prepared ahead, decided from what was prepared
// where that suffices, else as above. WTerm is evaluated at both ends of the
// powers the library may return: the formula is monotone in the power, so
// where both ends store the same double, all of them do.
inline double WTermOf(const PreparedDraw& draw, long double exponent, long double reach,
                      TermPath path) {
  if (!std::isnan(draw.powerHigh)) [[likely]] {
    const long double high = draw.powerHigh;
    const double atBelow = WTermFromPower(high + draw.powerBelow, reach);
    const double atAbove = WTermFromPower(high + draw.powerAbove, reach);
    if (std::bit_cast<std::uint64_t>(atBelow) == std::bit_cast<std::uint64_t>(atAbove))
      return atBelow;
  }
  return WTermOf(draw.draw, exponent, reach, path);
}

inline double DTermOf(const PreparedDraw& draw, long double inverseC0, TermPath path) {
  if (!std::isnan(draw.dTerm)) [[likely]]
    return draw.dTerm;
  return DTermOf(draw.draw, inverseC0, path);
}

#if defined(__x86_64__) && __LDBL_MANT_DIG__ == 64
#define INHIBITION_FAST_STEP_TERMS 1

// The estimates behind the fast path, open to tests of their bounds: the
// exact result lies within error of value + tail (tail 0 for the logarithm).
struct BoundedEstimate {
  long double value;
  long double tail;
  long double error;
};

// Whether the estimates cover the draw: normal, below 1, with at most 32
// significant bits, as every draw k / 2^32 but 0 is. Without branches, for
// the vector loops of the prepared draws.
inline bool IsEstimable(double draw) {
  constexpr std::uint64_t kLow21Bits = (std::uint64_t{1} << 21) - 1;
  return (draw >= 0x1p-1022) & (draw < 1) &
         ((std::bit_cast<std::uint64_t>(draw) & kLow21Bits) == 0);
}

// ln(draw), for an estimable draw.
BoundedEstimate EstimateLogarithm(double draw);

// draw^exponent, for an estimable draw and an exponent > 0, where
// draw^exponent >= e^-46.
BoundedEstimate EstimatePower(double draw, long double exponent);
#endif

}  // namespace inhibition
