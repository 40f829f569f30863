#include "model/step_terms.h"

#include <bit>
#include <cmath>
#include <optional>

#ifdef INHIBITION_FAST_STEP_TERMS
#include <emmintrin.h>

#include "model/step_term_tables.h"
#endif

namespace inhibition {
namespace {

using Extended = long double;

thread_local TermPath tPath = TermPath::Fast;
thread_local FallbackCounts tFallbacks;

double ReferenceWTerm(double draw, Extended exponent, Extended reach) {
  return WTermFromPower(std::pow(static_cast<Extended>(draw), exponent), reach);
}

double ReferenceDTerm(double draw, Extended inverseC0) {
  return DTermFromLogarithm(std::log(static_cast<Extended>(draw)), inverseC0);
}

#ifdef INHIBITION_FAST_STEP_TERMS

// The bounds and safety factors below (kLogRoundings, kExpPairError, ...)
// are explained, with the tests that check each, in the error budget of
// model/step_term_tables.h.
using namespace step_term_tables;

std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

double PowerOfTwo(int exponent) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + exponent) << 52);
}

// ln(draw) with its bound, and a double near it for choosing a table entry.
struct LogEstimate {
  Extended value;
  Extended error;
  double near;
};

// ln(draw) = e ln2 + ln(c) + ln(1 + r), draw = 2^e m, r = m / c - 1, c from
// the table. e ln2High + logHigh is exact (both multiples of 2^-53, the sum
// below 2^10) and so is r (a 32-bit significand times a 32-bit inverse);
// ln(1 + r) - r = tail is a series to r^7 in double, |r| <= 2^-9, whose
// error stays below 2^-49 r^2. Two extended roundings add at most 2^-63 |ln|,
// the double parts of the table and of ln2 far less (|ln| >= 2^-9.5 wherever
// they are not 0).
// Just below 1 (e = -1, c = 2) the sum is r + tail alone, so the relative
// error stays that small however close the draw is to 1.
[[gnu::always_inline]] inline LogEstimate EstimateLog(double draw) {
  const std::uint64_t bits = BitsOf(draw);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  const LogEntry& entry = kLogTable[(bits >> 44) & 0xFF];
  const std::uint64_t significand = ((bits >> 21) & 0x7FFFFFFF) | 0x80000000;  // m * 2^31
  const auto scaledR =
      static_cast<std::int64_t>(significand * entry.inverse - (std::uint64_t{1} << 63));
  const Extended r = static_cast<Extended>(scaledR) * 0x1p-63L;
  const double nearR = static_cast<double>(scaledR) * 0x1p-63;
  const double r2 = nearR * nearR;
  const double tail = r2 * ((-0.5 + nearR * (1.0 / 3)) +
                            r2 * ((-0.25 + nearR * 0.2) + r2 * (-1.0 / 6 + nearR * (1.0 / 7))));
  const double lowParts = (exponent * kLn2Low + entry.logLow) + tail;
  const Extended high = exponent * static_cast<Extended>(kLn2High) + entry.logHigh;
  const Extended value = (high + r) + lowParts;
  const double near = (exponent * kLn2High + entry.logHigh) + nearR * (1 - 0.5 * nearR);
  return {value, std::fabs(value) * kLogRoundings + r2 * kLogSeriesError, near};
}

// An estimate of e^y / 2^scale as high + low, |low| <= ulp(high) / 2, with
// 0.997 < high < 2 and |e^y / 2^scale - (high + low)| <= error.
struct PowerEstimate {
  Extended high;
  Extended low;
  Extended error;
  int scale;
};

// e^y = 2^(n / 256) e^s, s = y - n ln2 / 256, |s| <= 2^-9.38 (n is chosen
// from a double near y). n ln2High is exact (n below 2^15, ln2High / 256 of
// 48 bits). e^s - 1 = p is a series to s^6; p and the products with
// 2^(j / 256) stay within 2^-70 of the exact values, relative. The bound
// adds yError, the error of y itself, which becomes a relative error of e^y.
PowerEstimate EstimateExp(Extended y, Extended yError, double nearY) {
  const int n = _mm_cvtsd_si32(_mm_set_sd(nearY * kExpStepsPerUnit));
  const PowerOfTwoEntry& entry = kExp2Table[n & 0xFF];
  const Extended steps = n;
  const Extended s = (y - steps * kExpStepHigh) - steps * kExpStepLow;
  const Extended s2 = s * s;
  const Extended p = s + (s2 * (0.5L + s * (1.0L / 6)) +
                          (s2 * s2) * ((1.0L / 24 + s * (1.0L / 120)) + s2 * (1.0L / 720)));
  const Extended c = (static_cast<Extended>(entry.high) + entry.low) * p + entry.low;
  const Extended high = entry.high + c;
  const Extended low = c - (high - entry.high);
  return {high, low, high * (yError + kExpError) * kBoundSlack, n >> 8};
}

// y = exponent ln(draw), with its error: that of the logarithm times the
// exponent, and the rounding of the product.
struct PowerExponent {
  Extended y;
  Extended error;
};

PowerExponent ExponentOf(const LogEstimate& log, Extended exponent) {
  const Extended y = exponent * log.value;
  return {y, (exponent * log.error + std::fabs(y) * kProductRounding) * kBoundSlack};
}

// Where the bound is small and high is away from 1, the binade edge in
// [0.997, 2), the powers within 1 ulp of a value the estimate allows are high
// and its neighbour on the side of low, or both neighbours when the value may
// be high itself. Evaluates the formula at high and both neighbours and
// compares the two ends that apply; nothing if they differ.
std::optional<double> DecideAmongNeighbours(const PowerEstimate& power, Extended ulp,
                                            Extended reach) {
  const Extended scale = PowerOfTwo(power.scale);
  const double below = WTermFromPower((power.high - ulp) * scale, reach);
  const double at = WTermFromPower(power.high * scale, reach);
  const double above = WTermFromPower((power.high + ulp) * scale, reach);
  const std::uint64_t lowEnd = power.low - power.error > 0 ? BitsOf(at) : BitsOf(below);
  const std::uint64_t highEnd = power.low + power.error < 0 ? BitsOf(at) : BitsOf(above);
  if (lowEnd != highEnd) return std::nullopt;
  return std::bit_cast<double>(lowEnd);
}

// Otherwise the bracket is widened by the largest ulp, 2^-63, on each side.
std::optional<double> DecideInWideBracket(const PowerEstimate& power, Extended reach) {
  const Extended scale = PowerOfTwo(power.scale);
  const Extended widening = power.error + kLibraryUlpBelowTwo;
  const double atLow = WTermFromPower((power.high + (power.low - widening)) * scale, reach);
  const double atHigh = WTermFromPower((power.high + (power.low + widening)) * scale, reach);
  if (BitsOf(atLow) != BitsOf(atHigh)) return std::nullopt;
  return atLow;
}

std::optional<double> DecidedWTerm(double draw, Extended exponent, Extended reach) {
  const LogEstimate log = EstimateLog(draw);
  const PowerExponent y = ExponentOf(log, exponent);
  if (y.y < kNegligibleExponent) {
    return WTermFromPower(0, reach);
  }
  const PowerEstimate power = EstimateExp(y.y, y.error, static_cast<double>(exponent) * log.near);
  const Extended ulp = power.high >= 1 - 0x1p-62L ? 0x1p-63L : 0x1p-64L;
  if (power.error < ulp * kTightShareOfUlp && std::fabs(power.high - 1) > kDistanceFromOne) {
    return DecideAmongNeighbours(power, ulp, reach);
  }
  return DecideInWideBracket(power, reach);
}

// The library's logarithm lies within 1 ulp, at most |ln| 2^-63, of ln(draw).
std::optional<double> DecidedDTerm(double draw, Extended inverseC0) {
  const LogEstimate log = EstimateLog(draw);
  const Extended widening =
      (log.error + std::fabs(log.value) * kLibraryUlpShare) * kLogWideningSlack;
  const double atLow = DTermFromLogarithm(log.value - widening, inverseC0);
  const double atHigh = DTermFromLogarithm(log.value + widening, inverseC0);
  if (BitsOf(atLow) != BitsOf(atHigh)) return std::nullopt;
  return atLow;
}

#endif

}  // namespace

TermPath CurrentTermPath() { return tPath; }

ScopedTermPath::ScopedTermPath(TermPath path) : previous_(tPath) { tPath = path; }

ScopedTermPath::~ScopedTermPath() { tPath = previous_; }

FallbackCounts& ThreadFallbackCounts() { return tFallbacks; }

double WTermOf(double draw, long double exponent, long double reach, TermPath path) {
#ifdef INHIBITION_FAST_STEP_TERMS
  if (path == TermPath::Fast && IsEstimable(draw)) {
    if (const std::optional<double> decided = DecidedWTerm(draw, exponent, reach)) return *decided;
    ++tFallbacks.power;
  }
#else
  (void)path;
#endif
  return ReferenceWTerm(draw, exponent, reach);
}

double DTermOf(double draw, long double inverseC0, TermPath path) {
#ifdef INHIBITION_FAST_STEP_TERMS
  if (path == TermPath::Fast && IsEstimable(draw)) {
    if (const std::optional<double> decided = DecidedDTerm(draw, inverseC0)) return *decided;
    ++tFallbacks.logarithm;
  }
#else
  (void)path;
#endif
  return ReferenceDTerm(draw, inverseC0);
}

#ifdef INHIBITION_FAST_STEP_TERMS

BoundedEstimate EstimateLogarithm(double draw) {
  const LogEstimate log = EstimateLog(draw);
  return {log.value, 0, log.error};
}

BoundedEstimate EstimatePower(double draw, long double exponent) {
  const LogEstimate log = EstimateLog(draw);
  const PowerExponent y = ExponentOf(log, exponent);
  const PowerEstimate power = EstimateExp(y.y, y.error, static_cast<double>(exponent) * log.near);
  const Extended scale = PowerOfTwo(power.scale);
  return {power.high * scale, power.low * scale, power.error * scale};
}

#endif

}  // namespace inhibition
