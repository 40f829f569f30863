#include "study/engine/reaction_draws.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/prepared_draws_loops.h"

namespace inhibition::study {
namespace {

using testing::kEveryLoop;
using testing::NameOf;

std::uint64_t SplitMix(std::uint64_t word) {
  word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9u;
  word = (word ^ (word >> 27)) * 0x94d049bb133111ebu;
  return word ^ (word >> 31);
}

// Draw `number` (from 1) of a reaction, as the header defines it.
double DefinedDraw(std::uint32_t seed, std::uint32_t series, std::int64_t reaction,
                   std::uint64_t number) {
  const std::uint64_t key = SplitMix((std::uint64_t{seed} << 32 | series) ^
                                     SplitMix(static_cast<std::uint64_t>(reaction)));
  return UniformFromBits(static_cast<std::uint32_t>(SplitMix(key + number) >> 32));
}

struct VisitOrder {
  const char* name;
  std::vector<std::pair<std::uint32_t, std::int64_t>> reactions;  // series, reaction
};

// Reactions in turn, past the end of the blocks made ahead, backwards, and
// series taking turns: each gets the draws of its own whatever came before.
const VisitOrder kVisitOrders[] = {
    {"OneSeriesInTurn", {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}},
    {"Backwards", {{3, 12}, {3, 11}, {3, 3}, {3, 2}, {3, 1}}},
    {"SeriesTakingTurns", {{1, 5}, {2, 5}, {1, 6}, {2, 6}, {0, 1'000'000'007}}},
};

TEST(ReactionDraws, EachReactionDrawsItsOwnWhateverCameBeforeOnEveryLoop) {
  constexpr std::uint32_t kSeed = 77;
  constexpr std::uint64_t kDrawsTaken = 3 * ReactionDraws::kDrawsPerBlock + 5;
  for (const PreparationLoop loop : kEveryLoop) {
    if (!PreparedDraws::Runs(loop)) continue;
    const ScopedPreparationLoop chosen(loop);
    for (const VisitOrder& order : kVisitOrders) {
      SCOPED_TRACE(NameOf(loop) + " " + order.name);
      ReactionDraws draws(kSeed);
      for (const auto& [series, reaction] : order.reactions) {
        draws.Begin(series, reaction);
        for (std::uint64_t number = 1; number <= kDrawsTaken; ++number) {
          ASSERT_EQ(draws.NextUniform(), DefinedDraw(kSeed, series, reaction, number))
              << "series " << series << " reaction " << reaction << " draw " << number;
        }
      }
    }
  }
}

// A reader that keeps count itself takes any run of a reaction's draws:
// within the first draws made ahead, across their end, and beyond.
TEST(ReactionDraws, RunsOfDrawsAreTheReactionsWhereverTheyBegin) {
  constexpr std::uint32_t kSeed = 3;
  constexpr std::uint64_t kAhead = ReactionDraws::kDrawsAhead;
  const std::pair<std::uint64_t, std::size_t> kRuns[] = {
      {1, 2}, {1, kAhead + 9}, {kAhead - 1, 4}, {kAhead + 1, 7}, {500, 33}};
  ReactionDraws draws(kSeed);
  for (const std::int64_t reaction : {std::int64_t{4}, std::int64_t{12}}) {
    draws.Begin(6, reaction);
    for (const auto& [first, count] : kRuns) {
      std::vector<double> run(count);
      draws.Draws(first, run);
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(run[i], DefinedDraw(kSeed, 6, reaction, first + i))
            << "reaction " << reaction << " draw " << first + i;
      }
    }
  }
}

// A reaction that takes a few draws and one that takes many leave the next
// reaction's draws alone.
TEST(ReactionDraws, TheNextReactionBeginsAtItsFirstDrawHoweverFewWereTaken) {
  ReactionDraws draws(5);
  for (const std::uint64_t taken : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{40}}) {
    draws.Begin(2, 1);
    for (std::uint64_t i = 0; i < taken; ++i) draws.NextUniform();
    draws.Begin(2, 2);
    EXPECT_EQ(draws.NextUniform(), DefinedDraw(5, 2, 2, 1)) << taken;
  }
}

}  // namespace
}  // namespace inhibition::study
