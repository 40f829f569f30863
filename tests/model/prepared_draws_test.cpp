#include "model/prepared_draws.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "model/step_terms.h"
#include "support/draws_across_the_range.h"
#include "support/model_fakes.h"
#include "support/prepared_draws_loops.h"
#include "support/term_library_values.h"

namespace inhibition {
namespace {

using testing::DrawsAcrossTheRange;

// Serves the given draws in blocks of 50, then zeros.
class ListedDraws : public BlockUniformSource {
 public:
  explicit ListedDraws(std::vector<double> draws)
      : BlockUniformSource(block_), draws_(std::move(draws)) {}

 private:
  void MakeDraws(std::span<double> block) override {
    for (double& draw : block) draw = next_ < draws_.size() ? draws_[next_++] : 0;
  }

  std::array<double, 50> block_{};
  std::vector<double> draws_;
  std::size_t next_ = 0;
};

// ---- Taking draws ----------------------------------------------------------

// Whatever is prepared, the draws are the generator's sequence: across
// blocks, across bindings to other values and back, with draws taken from
// the source directly in between, and from a second source.
TEST(PreparedDraws, TakeTheSourcesDrawsInOrder) {
  MersenneUniformSource source(5);
  MersenneUniformSource other(6);
  std::mt19937 standard(5);
  std::mt19937 otherStandard(6);
  auto next = [](std::mt19937& engine) {
    return UniformFromBits(static_cast<std::uint32_t>(engine()));
  };
  PreparedDraws draws;
  const long double exponents[] = {0.2L, 0.2L, 3, 0.2L};
  for (int round = 0; round < 12; ++round) {
    draws.Bind(source, exponents[round % 4], 2, round % 5 != 4);
    for (int i = 0; i < 157; ++i) {
      ASSERT_EQ(draws.Take().draw, next(standard)) << "round " << round << ", draw " << i;
    }
    for (int i = 0; i < round % 3; ++i) ASSERT_EQ(source.NextUniform(), next(standard));
    draws.Bind(other, 0.2L, 2, true);
    ASSERT_EQ(draws.Take().draw, next(otherStandard));
  }
}

// Nothing is prepared where the fast path does not apply: the steps then
// take the scalar path for every draw.
struct UnpreparedCase {
  const char* name;
  bool blockSource;
  long double exponent;
  long double inverseC0;
  bool prepare;
  bool noLoop = false;  // the thread's loop is None
};

class Unprepared : public ::testing::TestWithParam<UnpreparedCase> {};

TEST_P(Unprepared, LeavesEveryDrawToTheScalarPath) {
  const UnpreparedCase& c = GetParam();
  ListedDraws blocks({0.25, 0.5, 0.75});
  testing::ScriptedDraws scripted({0.25, 0.5, 0.75});
  const ScopedPreparationLoop loop(c.noLoop ? PreparationLoop::None : PreparedDraws::CurrentLoop());
  PreparedDraws draws;
  draws.Bind(c.blockSource ? static_cast<UniformSource&>(blocks) : scripted, c.exponent,
             c.inverseC0, c.prepare);
  for (const double expected : {0.25, 0.5, 0.75}) {
    const PreparedDraw draw = draws.Take();
    EXPECT_EQ(draw.draw, expected);
    EXPECT_TRUE(std::isnan(draw.dTerm) && std::isnan(draw.powerHigh) &&
                std::isnan(draw.powerBelow) && std::isnan(draw.powerAbove));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unprepared,
    ::testing::Values(UnpreparedCase{"SourceWithoutBlocks", false, 0.2L, 2, true},
                      UnpreparedCase{"ReferencePath", true, 0.2L, 2, false},
                      // Beyond what a pair of doubles holds exactly.
                      UnpreparedCase{"TinyExponent", true, 0x1.000000000000001p-1000L, 2, true},
                      UnpreparedCase{"HugeInverseC0", true, 0.2L, 0x1p1100L, true},
                      UnpreparedCase{"NoLoop", true, 0.2L, 2, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef INHIBITION_QUADMATH_CHECKS

// ---- What is prepared, against 113-bit powers and logarithms --------------

using testing::LibraryValues;
using testing::Wide;
using testing::WithinAnUlpOf;

std::string Where(double draw, long double value) {
  return std::to_string(draw) + " with " + std::to_string(static_cast<double>(value));
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The draws across the range, taken prepared by the loop for q and 1 / C0;
// each is checked to be the draw its source gave.
std::vector<PreparedDraw> PreparedAcrossTheRange(PreparationLoop loop, long double exponent,
                                                 long double inverseC0) {
  const ScopedPreparationLoop chosen(loop);
  const std::vector<double> drawn = DrawsAcrossTheRange();
  ListedDraws source(drawn);
  PreparedDraws draws;
  draws.Bind(source, exponent, inverseC0, true);
  std::vector<PreparedDraw> prepared;
  for (const double expected : drawn) {
    prepared.push_back(draws.Take());
    EXPECT_EQ(prepared.back().draw, expected);
  }
  return prepared;
}

class PreparedPowers : public ::testing::TestWithParam<std::tuple<PreparationLoop, long double>> {};

// Every power the library may return lies within the prepared ends, as
// the steps add them up in extended precision.
TEST_P(PreparedPowers, BracketEveryPowerTheLibraryMayReturn) {
  const auto [loop, exponent] = GetParam();
  if (!PreparedDraws::Runs(loop)) GTEST_SKIP() << "this processor does not run the loop";
  const std::vector<PreparedDraw> drawn = PreparedAcrossTheRange(loop, exponent, 2);
  int prepared = 0;
  for (const PreparedDraw& draw : drawn) {
    if (std::isnan(draw.powerHigh)) continue;
    ++prepared;
    const __float128 exact = expq(Wide(exponent) * logq(draw.draw));
    if (draw.powerHigh == 0) {
      // Negligible: every value the library may return leaves 1 - power at 1.
      ASSERT_LT(exact, 0x1p-66) << Where(draw.draw, exponent);
      continue;
    }
    const long double below = static_cast<long double>(draw.powerHigh) + draw.powerBelow;
    const long double above = static_cast<long double>(draw.powerHigh) + draw.powerAbove;
    const LibraryValues library = WithinAnUlpOf(exact);
    ASSERT_LE(below, library.lowest) << Where(draw.draw, exponent);
    ASSERT_GE(above, library.highest) << Where(draw.draw, exponent);
  }
  EXPECT_GT(prepared, static_cast<int>(drawn.size()) * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Exponents, PreparedPowers,
                         ::testing::Combine(::testing::ValuesIn(testing::kLoopsThatPrepare),
                                            ::testing::Values(1e-6L, 1e-3L, 0.2L, 0.5L, 1.0L, 2.0L,
                                                              7.3L, 1e3L, 1e6L)),
                         [](const auto& info) {
                           return testing::NameOf(std::get<0>(info.param)) + "_" +
                                  std::to_string(info.index);
                         });

class PreparedDTerms : public ::testing::TestWithParam<PreparationLoop> {};

// A prepared DTerm is what every logarithm the library may return stores.
TEST_P(PreparedDTerms, AreWhatEveryLogarithmTheLibraryMayReturnStores) {
  const PreparationLoop loop = GetParam();
  if (!PreparedDraws::Runs(loop)) GTEST_SKIP() << "this processor does not run the loop";
  for (const long double inverseC0 : {1.0L / 0.5L, 1.0L / 3, 1e-250L, 1e250L}) {
    const std::vector<PreparedDraw> drawn = PreparedAcrossTheRange(loop, 0.2L, inverseC0);
    int prepared = 0;
    for (const PreparedDraw& draw : drawn) {
      if (std::isnan(draw.dTerm)) continue;
      ++prepared;
      const LibraryValues library = WithinAnUlpOf(logq(draw.draw));
      ASSERT_EQ(Bits(draw.dTerm), Bits(DTermFromLogarithm(library.lowest, inverseC0)))
          << Where(draw.draw, inverseC0);
      ASSERT_EQ(Bits(draw.dTerm), Bits(DTermFromLogarithm(library.highest, inverseC0)))
          << Where(draw.draw, inverseC0);
    }
    EXPECT_GT(prepared, static_cast<int>(drawn.size()) * 9 / 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, PreparedDTerms, ::testing::ValuesIn(testing::kLoopsThatPrepare),
                         [](const auto& info) { return testing::NameOf(info.param); });

#endif  // INHIBITION_QUADMATH_CHECKS

}  // namespace
}  // namespace inhibition
