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
#include "support/term_path_comparison.h"

// The bounds are checked against GCC's 113-bit logarithm and power.
#if defined(INHIBITION_FAST_STEP_TERMS) && defined(__GNUC__) && !defined(__clang__)
#define INHIBITION_QUADMATH_CHECKS 1
#include <quadmath.h>
#endif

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

__float128 Wide(long double value) { return value; }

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

#endif  // INHIBITION_QUADMATH_CHECKS
#endif  // INHIBITION_FAST_STEP_TERMS

}  // namespace
}  // namespace inhibition
