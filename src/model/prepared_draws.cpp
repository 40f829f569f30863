#include "model/prepared_draws.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "model/step_terms.h"

#ifdef INHIBITION_FAST_STEP_TERMS
#include "model/step_term_tables.h"
#endif

namespace inhibition {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Draws prepared at once, as the steps reach them: enough for the vector
// loops, few enough that a series ending part-way through a block wastes
// little.
constexpr std::size_t kPreparedAtOnce = 64;

#ifdef INHIBITION_FAST_STEP_TERMS

#define INHIBITION_INLINE [[gnu::always_inline]] inline

// The bounds and safety factors below (kLogRoundings, kExpPairError, ...)
// are explained, with the tests that check each, in the error budget of
// model/step_term_tables.h.
using namespace step_term_tables;

INHIBITION_INLINE std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

INHIBITION_INLINE double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

using Pair = DoubleDouble;

// The values the preparation is made for, q and 1 / C0, as the pairs that
// hold them exactly.
struct PairedValues {
  Pair exponent;
  Pair inverseC0;
};

// The tables, one array a field, for the vector loops to gather from.
struct GatheredTables {
  double inverse[256];  // 1 / c
  double logHigh[256];
  double logLow[256];
  double powerHigh[256];  // 2^(j / 256)
  double powerLow[256];
};

constexpr GatheredTables kTables = [] {
  GatheredTables tables{};
  for (int i = 0; i < 256; ++i) {
    tables.inverse[i] = kLogTable[i].inverse * 0x1p-32;
    tables.logHigh[i] = kLogTable[i].logHigh;
    tables.logLow[i] = kLogTable[i].logLow;
    tables.powerHigh[i] = kExp2Table[i].high;
    tables.powerLow[i] = kExp2Table[i].low;
  }
  return tables;
}();

// a where the condition holds, else b: a choice of bits, so that both are
// computed in every lane of the vector loops.
INHIBITION_INLINE double Select(bool condition, double a, double b) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(condition);
  return FromBits((BitsOf(a) & mask) | (BitsOf(b) & ~mask));
}

// Error-free transformations: the pair is the exact sum or product. In
// FastTwoSum, |a| >= |b| or a = 0.
INHIBITION_INLINE Pair TwoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  return {sum, (a - (sum - bPart)) + (b - bPart)};
}

INHIBITION_INLINE Pair FastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

INHIBITION_INLINE Pair TwoProduct(double a, double b) {
  const double product = a * b;
  return {product, __builtin_fma(a, b, -product)};
}

// The exponent field, as a double, without a conversion the vector units
// lack: 2^52 + e + 1023 minus 2^52 + 1023.
INHIBITION_INLINE double ExponentOf(std::uint64_t bits) {
  return FromBits((bits >> 52) | 0x4330'0000'0000'0000) - (0x1p52 + 1023);
}

// One ulp of an extended value near the given double, taken from the binade
// above where the value may lie within 2^-52 of its top.
INHIBITION_INLINE double ExtendedUlp(double near) {
  const double upper = std::fabs(near) * (1 + 0x1p-52);
  return FromBits((BitsOf(upper) & 0x7FF0'0000'0000'0000) - (std::uint64_t{63} << 52));
}

// high + low rounded to double, when everything within margin of it rounds
// to that same double; NaN if a rounding boundary is nearer, or if the
// result is not a normal double above 2^-969 and below 2^1023, where the
// pairs and boundaries above do not hold.
INHIBITION_INLINE double StoredIfClear(double high, double low, double margin) {
  const Pair value = FastTwoSum(high, low);
  const std::uint64_t bits = BitsOf(value.high);
  const std::uint64_t biasedExponent = bits & 0x7FF0'0000'0000'0000;
  const bool inRange = (biasedExponent >= (std::uint64_t{54} << 52)) &
                       (biasedExponent <= (std::uint64_t{2045} << 52));
  // Half the gap to the next double away from zero, and towards zero, which
  // is half of that at a power of two.
  const double halfGap = FromBits(biasedExponent - (std::uint64_t{53} << 52));
  const bool towardsZero = (value.low < 0) != (value.high < 0);
  const bool powerOfTwo = (bits & 0x000F'FFFF'FFFF'FFFF) == 0;
  const double limit = Select(towardsZero & powerOfTwo, halfGap / 2, halfGap);
  return Select(inRange & (std::fabs(value.low) + margin < limit), value.high, kNaN);
}

// ln(draw) = e ln2 + ln(c) + ln(1 + r), draw = 2^e m, r = m / c - 1, c from
// the table. r is exact as a pair: m (at most 32 bits) times 1 / c (32 bits)
// is a fused product and its exact error, and that product minus 1 is exact
// too. ln(1 + r) - r is a series to r^9, |r| <= 2^-9, with r^2 exact and
// the rest in double. Just below 1 (e = -1, c = 2) the table and e ln2
// cancel exactly, so the error stays relative however close the draw is to 1.
struct LogPair {
  Pair value;
  double error;  // |ln(draw) - value| <= error
};

INHIBITION_INLINE LogPair LogOf(double draw) {
  const std::uint64_t bits = BitsOf(draw);
  const double exponent = ExponentOf(bits);
  const std::size_t j = (bits >> 44) & 0xFF;
  const double significand = FromBits((bits & 0x000F'FFFF'FFFF'FFFF) | 0x3FF0'0000'0000'0000);
  const Pair scaled = TwoProduct(significand, kTables.inverse[j]);
  const Pair r = FastTwoSum(scaled.high - 1, scaled.low);
  const Pair square = TwoProduct(r.high, r.high);
  const double cubeAndAbove =
      square.high * r.high *
      (1.0 / 3 +
       r.high *
           (-0.25 + r.high * (0.2 + r.high * (-1.0 / 6 +
                                              r.high * (1.0 / 7 +
                                                        r.high * (-0.125 + r.high * (1.0 / 9)))))));
  const Pair scaledLn2 = TwoProduct(exponent, kLn2High);
  const Pair tableSum = TwoSum(scaledLn2.high, kTables.logHigh[j]);
  const Pair withR = TwoSum(tableSum.high, r.high);
  const Pair withSquare = TwoSum(withR.high, -0.5 * square.high);
  const double rest = (((scaledLn2.low + tableSum.low) + (exponent * kLn2Low + kTables.logLow[j])) +
                       (withR.low + withSquare.low)) +
                      ((r.low - 0.5 * square.low - r.high * r.low) + cubeAndAbove);
  const Pair value = FastTwoSum(withSquare.high, rest);
  return {value, std::fabs(value.high) * kLogPairError};
}

struct PowerPair {
  Pair value;
  double error;  // |draw^exponent - value| <= error
};

// y = exponent ln(draw) as a pair, -46 <= y <= 0; its error is |y| 2^-68
// and less, that of the logarithm. e^y = 2^(n / 256) e^s,
// s = y - n ln2 / 256, |s| <= 2^-9.5; n is rounded by adding 1.5 2^52, and
// n ln2High / 256 is taken off exactly by one fused step. e^s - 1 is a
// series to s^7 with s^2 exact. The error of y becomes a relative error of
// e^y; the rest stays below 2^-75 of it.
INHIBITION_INLINE PowerPair ExpOf(Pair y) {
  constexpr double kRounder = 0x1.8p52;
  const double rounded = y.high * kExpStepsPerUnit + kRounder;
  const auto n = static_cast<std::int64_t>(BitsOf(rounded) - BitsOf(kRounder));
  const double steps = rounded - kRounder;
  const std::size_t j = static_cast<std::size_t>(n) & 0xFF;
  const Pair s = TwoSum(__builtin_fma(-steps, kExpStepHigh, y.high), y.low - steps * kExpStepLow);
  const Pair square = TwoProduct(s.high, s.high);
  const double cubeAndAbove =
      square.high * s.high *
      (1.0 / 6 +
       s.high * (1.0 / 24 + s.high * (1.0 / 120 + s.high * (1.0 / 720 + s.high * (1.0 / 5040)))));
  const Pair sum = FastTwoSum(s.high, 0.5 * square.high);
  const double sumRest = sum.low + s.low + 0.5 * square.low + s.high * s.low + cubeAndAbove;
  const double tableHigh = kTables.powerHigh[j];
  const double tableLow = kTables.powerLow[j];
  const Pair scaledSum = TwoProduct(tableHigh, sum.high);
  const Pair withTable = FastTwoSum(tableHigh, scaledSum.high);
  const double rest =
      withTable.low + scaledSum.low + tableHigh * sumRest + tableLow + tableLow * sum.high;
  const Pair unscaled = FastTwoSum(withTable.high, rest);
  const double scale = FromBits(static_cast<std::uint64_t>(1023 + (n >> 8)) << 52);
  const Pair value{unscaled.high * scale, unscaled.low * scale};
  return {value,
          value.high * (std::fabs(y.high) * kExponentPairError + kExpPairError) + kExpPairFloor};
}

// Two extended values, power.high + below and power.high + above, between
// which lie all extended values within 1 ulp of the power: those the
// library may return. Where the error is far below an ulp u, away from a
// power of two (where the ulp changes), the power lies within error of n,
// the extended value nearest the estimate, plus rest: the values are n and
// its neighbour on the side of rest, or both neighbours where rest is too
// small to tell, and the ends are those values themselves. Elsewhere the
// ends are the estimate widened by the error, 1 ulp of the binade above
// and half an ulp for their own rounding to extended precision.
struct LibraryPowerEnds {
  double below;
  double above;
};

INHIBITION_INLINE LibraryPowerEnds LibraryPowers(const PowerPair& power) {
  constexpr double kRounder = 0x1.8p52;
  const double magnitude = power.value.high;
  const bool nearPowerOfTwo =
      ((BitsOf(magnitude * (1 - 0x1p-52)) ^ BitsOf(magnitude * (1 + 0x1p-52))) >> 52) != 0;
  const double ulp = ExtendedUlp(magnitude);
  const bool tight = !nearPowerOfTwo & (power.error < ulp * kTightShareOfUlp);
  const double nearestLow = ((power.value.low / ulp + kRounder) - kRounder) * ulp;
  const double rest = power.value.low - nearestLow;
  const double widening = (power.error + kLibraryAndEndUlps * ulp) * kBoundSlack;
  return {
      Select(tight, nearestLow - Select(rest <= power.error, ulp, 0), power.value.low - widening),
      Select(tight, nearestLow + Select(rest >= -power.error, ulp, 0), power.value.low + widening)};
}

// Everything a step needs of one draw, for draws that are normal, below 1
// and of at most 32 significant bits (as every draw k / 2^32 but 0 is);
// NaN for the others.
struct DrawWork {
  double dTerm;
  double powerHigh;
  double powerBelow;
  double powerAbove;
};

INHIBITION_INLINE DrawWork PrepareOne(double draw, const PairedValues& values) {
  const bool estimable = IsEstimable(draw);
  const LogPair log = LogOf(Select(estimable, draw, 0.5));

  // DTerm = -ln(draw) / C0: the library's logarithm lies within 1 ulp of
  // ln, and the product rounds once more in extended precision.
  const Pair product = TwoProduct(log.value.high, values.inverseC0.high);
  const double productLow =
      product.low + (log.value.high * values.inverseC0.low + log.value.low * values.inverseC0.high);
  const double margin =
      std::fabs(product.high) * kDTermProductRounding +
      std::fabs(values.inverseC0.high) * (ExtendedUlp(log.value.high) + log.error);
  const double dTerm = StoredIfClear(-product.high, -productLow, margin);

  // draw^q = e^y, y = q ln(draw).
  const Pair y0 = TwoProduct(log.value.high, values.exponent.high);
  const Pair y = FastTwoSum(y0.high, y0.low + (log.value.high * values.exponent.low +
                                               log.value.low * values.exponent.high));
  const bool negligible = y.high < kNegligibleExponent;
  const PowerPair power = ExpOf({Select(negligible, -1, y.high), Select(negligible, 0, y.low)});
  const LibraryPowerEnds ends = LibraryPowers(power);
  const double high = Select(negligible, 0, power.value.high);
  const double below = Select(negligible, 0, ends.below);
  const double above = Select(negligible, 0, ends.above);
  return {Select(estimable, dTerm, kNaN), Select(estimable, high, kNaN),
          Select(estimable, below, kNaN), Select(estimable, above, kNaN)};
}

// The loop the compiler vectorises, built for each instruction set.
INHIBITION_INLINE void PrepareAll(const double* __restrict draws, std::size_t count,
                                  const PairedValues& values, double* __restrict dTerms,
                                  double* __restrict highs, double* __restrict belows,
                                  double* __restrict aboves) {
  for (std::size_t i = 0; i < count; ++i) {
    const DrawWork work = PrepareOne(draws[i], values);
    dTerms[i] = work.dTerm;
    highs[i] = work.powerHigh;
    belows[i] = work.powerBelow;
    aboves[i] = work.powerAbove;
  }
}

[[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma,bmi2")]] void PrepareWide(
    const double* draws, std::size_t count, const PairedValues& values, double* dTerms,
    double* highs, double* belows, double* aboves) {
  PrepareAll(draws, count, values, dTerms, highs, belows, aboves);
}

[[gnu::target("avx2,fma,bmi2")]] void PrepareNarrow(const double* draws, std::size_t count,
                                                    const PairedValues& values, double* dTerms,
                                                    double* highs, double* belows, double* aboves) {
  PrepareAll(draws, count, values, dTerms, highs, belows, aboves);
}

const bool kRunsNarrow = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi2");
}();

const bool kRunsWide = kRunsNarrow && __builtin_cpu_supports("avx512f") &&
                       __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");

#endif

thread_local std::optional<PreparationLoop> tChosenLoop;

}  // namespace

bool PreparedDraws::Runs(PreparationLoop loop) {
#ifdef INHIBITION_FAST_STEP_TERMS
  if (loop == PreparationLoop::Wide) return kRunsWide;
  if (loop == PreparationLoop::Narrow) return kRunsNarrow;
#endif
  return loop == PreparationLoop::None;
}

PreparationLoop PreparedDraws::CurrentLoop() {
  if (tChosenLoop) return *tChosenLoop;
  for (const PreparationLoop loop : {PreparationLoop::Wide, PreparationLoop::Narrow}) {
    if (Runs(loop)) return loop;
  }
  return PreparationLoop::None;
}

ScopedPreparationLoop::ScopedPreparationLoop(PreparationLoop loop) : previous_(tChosenLoop) {
  tChosenLoop = loop;
}

ScopedPreparationLoop::~ScopedPreparationLoop() { tChosenLoop = previous_; }

// None where the low part would not be a normal double.
std::optional<DoubleDouble> PreparedDraws::ExactPair(long double value) {
  const double high = static_cast<double>(value);
  const double low = static_cast<double>(value - high);
  const bool exact = std::isfinite(high) && (low == 0 || std::fabs(low) >= 0x1p-1022) &&
                     static_cast<long double>(high) + low == value;
  if (!exact) return std::nullopt;
  return DoubleDouble{high, low};
}

void PreparedDraws::Bind(UniformSource& source, long double exponent, long double inverseC0,
                         bool prepare) {
  const PreparationLoop loop = CurrentLoop();
  if (exponent != exponent_ || inverseC0 != inverseC0_ || prepare != prepare_ || loop != loop_) {
    SetValues(exponent, inverseC0, prepare, loop);
  }
  source_ = &source;
  blockSource_ = preparing_ ? source.AsBlockSource() : nullptr;
  if (blockSource_ != nullptr && dTerms_.size() < blockSource_->Block().size()) {
    for (std::vector<double>* field : {&dTerms_, &powerHighs_, &powerBelows_, &powerAboves_}) {
      field->resize(blockSource_->Block().size());
    }
  }
}

void PreparedDraws::SetValues(long double exponent, long double inverseC0, bool prepare,
                              PreparationLoop loop) {
  serial_ = 0;  // what was prepared was prepared for other values
  exponent_ = exponent;
  inverseC0_ = inverseC0;
  prepare_ = prepare;
  loop_ = loop;
  const std::optional<DoubleDouble> exponentPair = ExactPair(exponent);
  const std::optional<DoubleDouble> inverseC0Pair = ExactPair(inverseC0);
  preparing_ = prepare && loop != PreparationLoop::None && exponentPair && inverseC0Pair;
  if (preparing_) {
    exponentPair_ = *exponentPair;
    inverseC0Pair_ = *inverseC0Pair;
  }
}

PreparedDraw PreparedDraws::Unprepared(double draw) { return {draw, kNaN, kNaN, kNaN, kNaN}; }

void PreparedDraws::PrepareFrom(std::size_t i) {
  if (blockSource_->Serial() != serial_ || i != preparedEnd_) {
    serial_ = blockSource_->Serial();
    preparedBegin_ = i;
  }
  const std::span<const double> block = blockSource_->Block();
  const std::size_t count = std::min(kPreparedAtOnce, block.size() - i);
#ifdef INHIBITION_FAST_STEP_TERMS
  const auto prepareLoop = loop_ == PreparationLoop::Wide ? PrepareWide : PrepareNarrow;
  prepareLoop(block.data() + i, count, {exponentPair_, inverseC0Pair_}, dTerms_.data() + i,
              powerHighs_.data() + i, powerBelows_.data() + i, powerAboves_.data() + i);
#endif
  preparedEnd_ = i + count;
}

}  // namespace inhibition
