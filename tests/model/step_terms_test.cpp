#include "model/step_terms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/draws_across_the_range.h"
#include "support/prepared_draws_loops.h"
#include "support/term_library_values.h"
#include "support/term_path_comparison.h"

namespace inhibition {
namespace {

using testing::ComparedParameterSet;
using testing::ComparedParameterSets;
using testing::CompareSet;
using testing::ComparisonTally;
using testing::DrawsAcrossTheRange;

// ---- Whole reactions: fast path against reference path -------------------

class BothTermPaths
    : public ::testing::TestWithParam<std::tuple<PreparationLoop, ComparedParameterSet>> {};

// About 70,000 passes a set, over a million in all, with the draws prepared
// by each loop and by none: every value stored at every step, and the error
// that ends a reaction, are the same bits.
TEST_P(BothTermPaths, StoreTheSameBitsAndRaiseTheSameErrors) {
  const auto& [loop, set] = GetParam();
  if (!PreparedDraws::Runs(loop)) GTEST_SKIP() << "this processor does not run the loop";
  const ScopedPreparationLoop chosen(loop);
  const ComparisonTally tally = CompareSet(set, 1, 70'000);
  std::string where;
  for (const std::string& mismatch : tally.firstMismatches) where += mismatch + " ";
  EXPECT_EQ(tally.mismatches, 0u) << where;
  EXPECT_GE(tally.passes, 70'000u);
  EXPECT_EQ(tally.errors > 0, set.endsInErrors) << tally.errors << " reactions ended in an error";
}

INSTANTIATE_TEST_SUITE_P(Sets, BothTermPaths,
                         ::testing::Combine(::testing::ValuesIn(testing::kEveryLoop),
                                            ::testing::ValuesIn(ComparedParameterSets())),
                         [](const auto& info) {
                           return testing::NameOf(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// ---- Single terms ------------------------------------------------------------

double Reference(double draw, long double exponent, long double reach) {
  return WTermOf(draw, exponent, reach, TermPath::Reference);
}

struct TermCase {
  const char* name;
  double draw;
  long double exponent;
  long double reach;
};

class WTermCases : public ::testing::TestWithParam<TermCase> {};

TEST_P(WTermCases, FastEqualsReference) {
  const TermCase& c = GetParam();
  const double fast = WTermOf(c.draw, c.exponent, c.reach, TermPath::Fast);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(fast),
            std::bit_cast<std::uint64_t>(Reference(c.draw, c.exponent, c.reach)));
}

INSTANTIATE_TEST_SUITE_P(Cases, WTermCases,
                         ::testing::Values(TermCase{"DrawZero", 0, 0.2L, 5},
                                           TermCase{"ExactHalf", 0.03125, 0.2L, 5},
                                           TermCase{"ExactSquare", 0.75, 2, 3},
                                           TermCase{"ExponentOne", 0.3, 1, 1},
                                           TermCase{"NegligiblePower", 0.5, 1000, 7},
                                           TermCase{"NearOneTinyExponent", 1 - 0x1p-32, 1e-300L, 1},
                                           TermCase{"ZeroReach", 0.25, 0.2L, 0},
                                           TermCase{"NegativeReach", 0.25, 0.2L, -2.5},
                                           TermCase{"OverflowingReach", 0.25, 0.2L, 1e4000L},
                                           TermCase{"SubnormalResult", 0.9, 0.2L, 1e-310L},
                                           TermCase{"DrawNotOfThe32BitGrid", 0.1, 0.2L, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DTermOf, FastEqualsReferenceAtTheEnds) {
  for (const double draw : {0x1p-32, 0.5, 1 - 0x1p-32, 1 - 0x1p-9, 0.25, 0.1}) {
    for (const long double inverseC0 : {2.0L, 1e-310L, 1e300L}) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(DTermOf(draw, inverseC0, TermPath::Fast)),
                std::bit_cast<std::uint64_t>(DTermOf(draw, inverseC0, TermPath::Reference)))
          << draw << " " << static_cast<double>(inverseC0);
    }
  }
}

#ifdef INHIBITION_FAST_STEP_TERMS

// The fast path must decide nearly every term itself, or it is no faster
// than the reference; with the start texts about 2 % of powers and 0.5 % of
// logarithms fall back.
TEST(FastTermPath, FallsBackRarely) {
  const ScopedTermPath fast(TermPath::Fast);
  const FallbackCounts before = ThreadFallbackCounts();
  std::mt19937 engine(7);
  constexpr int kTerms = 100'000;
  for (int i = 0; i < kTerms; ++i) {
    WTermOf(UniformFromBits(engine()), 0.2L, 5.0L - i % 7, TermPath::Fast);
    DTermOf(UniformFromBits(engine() | 1), 2, TermPath::Fast);
  }
  EXPECT_LT(ThreadFallbackCounts().power - before.power, kTerms / 20);
  EXPECT_LT(ThreadFallbackCounts().logarithm - before.logarithm, kTerms / 50);
}

#ifdef INHIBITION_QUADMATH_CHECKS

// ---- The bounds, against 113-bit logarithms and powers -------------------------

using testing::ExtendedUlpOf;
using testing::LibraryValues;
using testing::Wide;
using testing::WithinAnUlpOf;

// The largest distance from the exact value, as a share of the bound.
struct WorstCase {
  double share = 0;
  std::string where;
  void Note(__float128 distance, long double error, const std::string& at) {
    const double ratio = static_cast<double>(distance / Wide(error));
    if (ratio > share) {
      share = ratio;
      where = at;
    }
  }
};

std::string HexText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

TEST(EstimateLogarithm, StaysWithinItsBound) {
  WorstCase worst;
  for (const double draw : DrawsAcrossTheRange()) {
    ASSERT_TRUE(IsEstimable(draw)) << draw;
    const BoundedEstimate log = EstimateLogarithm(draw);
    worst.Note(fabsq(Wide(log.value) - logq(draw)), log.error, HexText(draw));
  }
  EXPECT_LE(worst.share, 1) << worst.where;
}

TEST(EstimatePower, StaysWithinItsBound) {
  WorstCase worst;
  for (const long double exponent : {1e-6L, 1e-3L, 0.2L, 0.5L, 1.0L, 2.0L, 7.3L, 1e3L}) {
    for (const double draw : DrawsAcrossTheRange()) {
      const __float128 exact = expq(Wide(exponent) * logq(draw));
      if (exact < expq(-46)) continue;
      const BoundedEstimate power = EstimatePower(draw, exponent);
      worst.Note(fabsq(Wide(power.value) + Wide(power.tail) - exact), power.error,
                 HexText(draw) + " ^ " + std::to_string(static_cast<double>(exponent)));
    }
  }
  EXPECT_LE(worst.share, 1) << worst.where;
}

// ---- What the fast path decides itself, against 113-bit values -----------------

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// A factor near 1.5 that puts value * factor `offset` ulps of the varying
// part from a rounding boundary of double: terms made with it are where the
// margins of the decisions count, which random terms rarely reach.
long double FactorNearABoundary(__float128 value, __float128 ulp, double offset) {
  const double nearest = static_cast<double>(value * 1.5);
  const __float128 boundary =
      Wide(nearest) + Wide(std::nextafter(nearest, 4 * nearest) - nearest) / 2;
  return static_cast<long double>((boundary + offset * ulp * 1.5) / value);
}

// Where the fast path decides a WTerm itself, every power the library may
// return stores that same double: the decisions' margins cover the library's
// 1 ulp. Powers below 2^-66 leave 1 - power at 1, whatever the library
// returns. The reaches: two plain ones, and for random draws one that puts
// the term near a rounding boundary.
TEST(FastTerms, StoreWhatEveryPowerTheLibraryMayReturnStores) {
  const FallbackCounts& fallbacks = ThreadFallbackCounts();
  std::uint64_t decided = 0;
  std::uint64_t terms = 0;
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> offsets(-1.5, 1.5);
  auto check = [&](double draw, long double exponent, __float128 exact, long double reach) {
    ++terms;
    const std::uint64_t before = fallbacks.power;
    const double fast = WTermOf(draw, exponent, reach, TermPath::Fast);
    if (fallbacks.power != before) return;
    ++decided;
    const std::string where = HexText(draw) + " ^ " +
                              std::to_string(static_cast<double>(exponent)) + " times " +
                              std::to_string(static_cast<double>(reach));
    if (exact < 0x1p-66) {
      ASSERT_EQ(Bits(fast), Bits(WTermFromPower(0, reach))) << where;
      return;
    }
    const LibraryValues library = WithinAnUlpOf(exact);
    ASSERT_EQ(Bits(fast), Bits(WTermFromPower(library.lowest, reach))) << where;
    ASSERT_EQ(Bits(fast), Bits(WTermFromPower(library.highest, reach))) << where;
  };
  for (const long double exponent : {1e-6L, 0.2L, 1.0L, 7.3L, 1e3L}) {
    for (const double draw : DrawsAcrossTheRange()) {
      const __float128 exact = expq(Wide(exponent) * logq(draw));
      for (const long double reach : {5.0L, -7.3L / 3}) check(draw, exponent, exact, reach);
      if (HasFatalFailure()) return;
    }
    for (int i = 0; i < 20'000; ++i) {
      const double draw = UniformFromBits(engine() | 1);
      const __float128 exact = expq(Wide(exponent) * logq(draw));
      if (exact < 0x1p-60) continue;
      check(draw, exponent, exact,
            FactorNearABoundary(1 - exact, ExtendedUlpOf(exact), offsets(engine)));
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(decided, terms * 7 / 10);  // most, though few near a boundary
}

// The same for DTerm and every logarithm the library may return.
TEST(FastTerms, StoreWhatEveryLogarithmTheLibraryMayReturnStores) {
  const FallbackCounts& fallbacks = ThreadFallbackCounts();
  std::uint64_t decided = 0;
  std::uint64_t terms = 0;
  auto check = [&](double draw, long double inverseC0) {
    ++terms;
    const std::uint64_t before = fallbacks.logarithm;
    const double fast = DTermOf(draw, inverseC0, TermPath::Fast);
    if (fallbacks.logarithm != before) return;
    ++decided;
    const LibraryValues library = WithinAnUlpOf(logq(draw));
    const std::string where =
        HexText(draw) + " over " + std::to_string(static_cast<double>(inverseC0));
    ASSERT_EQ(Bits(fast), Bits(DTermFromLogarithm(library.lowest, inverseC0))) << where;
    ASSERT_EQ(Bits(fast), Bits(DTermFromLogarithm(library.highest, inverseC0))) << where;
  };
  for (const long double inverseC0 : {1.0L / 0.5L, 1.0L / 3, 1e-250L, 1e250L}) {
    for (const double draw : DrawsAcrossTheRange()) {
      check(draw, inverseC0);
      if (HasFatalFailure()) return;
    }
  }
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> offsets(-1.5, 1.5);
  for (int i = 0; i < 100'000; ++i) {
    const double draw = UniformFromBits(engine() | 1);
    const __float128 logarithm = -logq(draw);
    check(draw, FactorNearABoundary(logarithm, ExtendedUlpOf(logarithm), offsets(engine)));
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(decided, terms * 3 / 4);
}

#endif  // INHIBITION_QUADMATH_CHECKS
#endif  // INHIBITION_FAST_STEP_TERMS

}  // namespace
}  // namespace inhibition
