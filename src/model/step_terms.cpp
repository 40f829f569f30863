#include "model/step_terms.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <optional>

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
#define INHIBITION_FAST_STEP_TERMS 1
#include <emmintrin.h>
#endif

namespace inhibition {
namespace {

using Extended = long double;

thread_local TermPath tPath = TermPath::Fast;
thread_local FallbackCounts tFallbacks;

// The storing formulas, shared by both paths.
double WTermFromPower(Extended power, Extended reach) {
  return static_cast<double>((1.0L - power) * reach);
}

double DTermFromLogarithm(Extended logarithm, Extended inverseC0) {
  return static_cast<double>(0.0L - logarithm * inverseC0);
}

double ReferenceWTerm(double draw, Extended exponent, Extended reach) {
  return WTermFromPower(std::pow(static_cast<Extended>(draw), exponent), reach);
}

double ReferenceDTerm(double draw, Extended inverseC0) {
  return DTermFromLogarithm(std::log(static_cast<Extended>(draw)), inverseC0);
}

#ifdef INHIBITION_FAST_STEP_TERMS

// ln(c) for c near the draw's significand: inverse / 2^32 = 1 / c, with at
// most 32 bits, and -ln(inverse / 2^32) = logHigh + logLow, logHigh a
// multiple of 2^-53.
struct LogEntry {
  std::uint32_t inverse;
  double logHigh;
  double logLow;
};

// 2^(j / 256) = high + low.
struct PowerOfTwoEntry {
  double high;
  double low;
};

#include "model/step_term_tables.inc"

bool SameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

Extended PowerOfTwo(int exponent) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + exponent) << 52);
}

// Draws the estimates cover: normal, below 1, with at most 32 significant
// bits, as every draw k / 2^32 but 0 is.
bool IsEstimable(double draw) {
  constexpr std::uint64_t kLow21Bits = (std::uint64_t{1} << 21) - 1;
  return draw >= 0x1p-1022 && draw < 1 && (std::bit_cast<std::uint64_t>(draw) & kLow21Bits) == 0;
}

// A value with a bound on its distance from the exact one.
struct Estimate {
  Extended value;
  Extended error;
};

// ln(draw) = e ln2 + ln(c) + ln(1 + r), draw = 2^e m, r = m / c - 1, c from
// the table. e ln2High + logHigh is exact (both multiples of 2^-53, the sum
// below 2^10) and so is r (a 32-bit significand times a 32-bit inverse);
// ln(1 + r) - r = tail is a series to r^7 in double, |r| <= 2^-9, whose
// error stays below 2^-49 r^2. Two extended roundings add at most 2^-63 |ln|.
// Just below 1 (e = -1, c = 2) the sum is r + tail alone, so the relative
// error stays that small however close the draw is to 1.
Estimate EstimateLog(double draw) {
  const auto bits = std::bit_cast<std::uint64_t>(draw);
  const int exponent = static_cast<int>(bits >> 52) - 1023;
  const LogEntry& entry = kLogTable[(bits >> 44) & 0xFF];
  const std::uint64_t significand = ((bits >> 21) & 0x7FFFFFFF) | 0x80000000;  // m * 2^31
  const auto scaledR = static_cast<std::int64_t>(significand * entry.inverse - (std::uint64_t{1} << 63));
  const Extended r = static_cast<Extended>(scaledR) * 0x1p-63L;
  const double nearR = static_cast<double>(scaledR) * 0x1p-63;
  const double r2 = nearR * nearR;
  const double tail = r2 * ((-0.5 + nearR * (1.0 / 3)) + r2 * ((-0.25 + nearR * 0.2) +
                                                            r2 * (-1.0 / 6 + nearR * (1.0 / 7))));
  const double lowParts = (exponent * kLn2Low + entry.logLow) + tail;
  const Extended high = exponent * static_cast<Extended>(kLn2High) + entry.logHigh;
  const Extended value = (high + r) + lowParts;
  return {value, std::fabs(value) * 0x1p-62L + r2 * 0x1p-49};
}

// Extended numbers from low to high: every value the library may return lies
// between them.
struct Bracket {
  Extended low;
  Extended high;
};

// An estimate of draw^q / 2^scale as high + low, |low| <= ulp(high) / 2,
// with 0.997 < high < 2.
struct PowerEstimate {
  Extended high;
  Extended low;
  Extended error;
  int scale;
};

// A power below e^-46 < 2^-66, and anything within 1 ulp of it, leaves
// 1 - power at 1 when rounded to extended precision.
constexpr Extended kNegligibleExponent = -46;

// e^y = 2^(n / 256) e^s, s = y - n ln2 / 256, |s| <= 2^-9.47. n ln2High is
// exact (n below 2^15, ln2High / 256 of 48 bits) and so is y minus it.
// e^s - 1 = p is a series to s^6, the terms from s^3 in double; p and the
// products with 2^(j / 256) stay within 2^-70 of the exact values, relative.
// The bound adds the error of y itself, which becomes a relative error of
// e^y.
PowerEstimate EstimatePower(Extended y, Extended yError) {
  const int n = _mm_cvtsd_si32(_mm_set_sd(static_cast<double>(y) * kExpStepsPerUnit));
  const PowerOfTwoEntry& entry = kExp2Table[n & 0xFF];
  const Extended steps = n;
  const Extended s = (y - steps * kExpStepHigh) - steps * kExpStepLow;
  const double nearS = static_cast<double>(s);
  const double s2 = nearS * nearS;
  const double cubicTail =
      nearS * s2 * ((1.0 / 6 + nearS * (1.0 / 24)) + s2 * (1.0 / 120 + nearS * (1.0 / 720)));
  const Extended p = s + (0.5L * s * s + cubicTail);
  const Extended c = (static_cast<Extended>(entry.high) + entry.low) * p + entry.low;
  const Extended high = entry.high + c;
  const Extended low = c - (high - entry.high);
  return {high, low, high * (yError + 0x1p-69L), n >> 8};
}

// The powers within 1 ulp of a value the estimate allows. Where the bound is
// small and high is away from 1 (the binade edge in [0.997, 2)), these are
// high and the neighbour on the side of low, or both neighbours when the
// value may be high itself. Otherwise the bracket is widened by the largest
// ulp, 2^-63, on each side.
Bracket LibraryPowers(const PowerEstimate& power) {
  const Extended ulp = power.high >= 1 - 0x1p-62L ? 0x1p-63L : 0x1p-64L;
  if (power.error < ulp / 4 && std::fabs(power.high - 1) > 0x1p-60L) {
    return {power.low - power.error > 0 ? power.high : power.high - ulp,
            power.low + power.error < 0 ? power.high : power.high + ulp};
  }
  const Extended reach = power.error + 0x1.01p-63L;
  return {power.high + (power.low - reach), power.high + (power.low + reach)};
}

std::optional<double> DecidedWTerm(double draw, Extended exponent, Extended reach) {
  const Estimate log = EstimateLog(draw);
  const Extended y = exponent * log.value;
  if (y < kNegligibleExponent) {
    return WTermFromPower(0, reach);
  }
  const PowerEstimate power = EstimatePower(y, exponent * log.error + std::fabs(y) * 0x1p-63L);
  const Bracket powers = LibraryPowers(power);
  const Extended scale = PowerOfTwo(power.scale);
  const double atLow = WTermFromPower(powers.low * scale, reach);
  const double atHigh = WTermFromPower(powers.high * scale, reach);
  if (SameDouble(atLow, atHigh)) return atLow;
  return std::nullopt;
}

// The library's logarithm lies within 1 ulp, at most |ln| 2^-63, of ln(draw).
std::optional<double> DecidedDTerm(double draw, Extended inverseC0) {
  const Estimate log = EstimateLog(draw);
  const Extended reach = (log.error + std::fabs(log.value) * 0x1p-63L) * (1 + 0x1p-10L);
  const double atLow = DTermFromLogarithm(log.value - reach, inverseC0);
  const double atHigh = DTermFromLogarithm(log.value + reach, inverseC0);
  if (SameDouble(atLow, atHigh)) return atLow;
  return std::nullopt;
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

}  // namespace inhibition
