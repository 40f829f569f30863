/*
 * Checks the score that compares simulated sessions with observed ones, and the simulation that
 * supplies them. A FitTarget takes its cuts and its dependence statistics from the data once;
 * Score then bins the simulated times at those cuts for the G², and adds a term for the order of
 * the times within sessions unless the objective is the quantiles alone. The expected values are
 * worked out by hand from small sessions of whole numbers. The last two tests compare
 * SimulateSessions with a series run under the same seed, and double with extended precision.
 */
#include "study/fit/fit_objective.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "study/engine/precision.h"
#include "study/engine/seeds.h"
#include "study/engine/series_runner.h"
#include "study/engine/simulated_sessions.h"

namespace inhibition::study {
namespace {

// The braces fill the first member of ObservedTimes, which has to remain its sessions.
ObservedTimes Sessions(std::vector<std::vector<double>> sessions) { return {std::move(sessions)}; }

// The times 1 to n in rising order: all different, and each close to the one before.
std::vector<double> Count(int n) {
  std::vector<double> times;
  for (int i = 1; i <= n; ++i) times.push_back(i);
  return times;
}

TEST(FitObjective, TheDataThemselvesScoreNothing) {
  const ObservedTimes data = Sessions({Count(100), Count(57)});
  FitTarget target(data);
  // The first pass scores with the weights the target starts with, the second with those
  // WeighDependence derives from the replicates at the end of the first.
  for (const char* weights : {"autocorrelations by Bartlett", "all statistics by replicates"}) {
    const FitScore score = target.Score(data.sessions);
    EXPECT_EQ(score.g2, 0) << weights;
    EXPECT_EQ(score.dependenceTerm, 0) << weights;
    EXPECT_EQ(score.objective, 0) << weights;
    std::vector<std::vector<std::vector<double>>> replicates;
    for (int r = 0; r < 40; ++r) {
      replicates.push_back({Count(100), Count(57)});
      // Each replicate swaps another pair, trial r with trial r + 50, so the replicates differ in
      // order while holding the same times. The largest index is 39 + 50 = 89, within the 100.
      std::swap(replicates.back()[0][r], replicates.back()[0][r + 50]);
    }
    target.WeighDependence(replicates);
  }
}

// Simulated sessions are compared at the places of the data's scored trials
// alone, whatever the times in between.
TEST(FitObjective, UnscoredTrialsAreChainedButNotCompared) {
  std::vector<double> pattern = Count(100);
  for (std::size_t i = 0; i < pattern.size(); i += 3) pattern[i] = kUnscored;
  const FitTarget target(Sessions({pattern, Count(57)}));
  std::vector<std::vector<double>> simulated = {Count(100), Count(57)};
  // Times this large would land in the last bin and change both terms if an unscored place were
  // compared.
  for (std::size_t i = 0; i < pattern.size(); i += 3) simulated[0][i] = 1e6 + i;
  const FitScore score = target.Score(simulated);
  EXPECT_EQ(score.g2, 0);
  EXPECT_EQ(score.dependenceTerm, 0);
  // Every third trial from the first is unscored, 34 of the 100, which leaves 66 scored beside the
  // 57 of the other session.
  EXPECT_EQ(target.Count(), 57u + 66u);
  EXPECT_EQ(target.Trials(), 157u);
}

// The G² alone: the dependence term is reported but not minimised.
TEST(FitObjective, TheQuantilesAloneLeaveTheDependenceOut) {
  const ObservedTimes data = Sessions({Count(100)});
  std::vector<double> shuffled = data.sessions[0];
  // Swapping neighbours keeps the set of times, so the G² stays 0 while the dependence changes.
  for (std::size_t i = 0; i + 1 < shuffled.size(); i += 2) std::swap(shuffled[i], shuffled[i + 1]);
  const FitScore score = FitTarget(data, FitObjective::Quantiles).Score({shuffled});
  EXPECT_EQ(score.g2, 0);
  EXPECT_GT(score.dependenceTerm, 0);
  EXPECT_EQ(score.objective, 0);
  EXPECT_EQ(FitObjectiveNamed("quantiles"), FitObjective::Quantiles);
  EXPECT_EQ(FitObjectiveNamed("quantiles-and-dependence"), FitObjective::QuantilesAndDependence);
  EXPECT_EQ(FitObjectiveNamed("g2"), std::nullopt);
}

TEST(FitObjective, GSquaredComparesBinShares) {
  // Times 1..10: cuts just below 1, then at 1.9, 3.7, 5.5, 7.3 and 9.1.
  const FitTarget target(Sessions({Count(10)}));
  const BinCuts cuts = {1 - 2e-12, 1.9, 3.7, 5.5, 7.3, 9.1};
  for (std::size_t i = 0; i < cuts.size(); ++i) EXPECT_DOUBLE_EQ(target.Cuts()[i], cuts[i]);
  // Bins: data 0,1,2,2,2,2,1; simulated 0,0,2,2,2,2,2 (the second counted as
  // half a time).
  const std::vector<std::vector<double>> simulated = {{2, 3, 4, 5, 6, 7, 8, 9, 10, 10}};
  // The data's count in a bin is weighed by the log of that count over the count the simulated
  // share predicts. The empty second bin has share 0.5 / 10 = 0.05 and gives ln 2, the four middle
  // bins give 0 and the last gives -ln 2, so the sum is 0.
  const double expected = 2 * (1 * std::log(1 / (10 * 0.05)) + 4 * 2 * std::log(2 / (10 * 0.2)) +
                               1 * std::log(1 / (10 * 0.2)));
  EXPECT_NEAR(target.Score(simulated).g2, expected, 1e-12);
  // Times below the shortest observed take their share from the others.
  const std::vector<std::vector<double>> lower = {{0.5, 0.5, 1, 2.5, 2.5, 4, 4, 6, 6, 8, 8, 10}};
  // Bins: simulated 2,1,2,2,2,2,1 of 12.
  const double shifted = 2 * (1 * std::log(1 / (10 * 1 / 12.0)) +
                              4 * 2 * std::log(2 / (10 * 2 / 12.0)) + std::log(1 / (10 / 12.0)));
  // The data have nothing in the lowest bin, so it adds no term of its own. Each of the ten
  // observed times contributes ln 1.2, which makes 20 ln 1.2, about 3.65.
  EXPECT_NEAR(target.Score(lower).g2, shifted, 1e-12);
}

TEST(FitObjective, TimesWithinRoundingOfACutFallInTheBinBelow) {
  // A time equal to a cut belongs to the bin below it, as does one above it by a relative 1e-13;
  // at 1e-11 it is in the bin above. So 1 and 0 share the lowest bin, and the two times near 3 are
  // separated.
  const BinCuts cuts = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(CountInBins({{1, 1.5, 5, 5.5, 0, 3 * (1 + 1e-13), 3 * (1 + 1e-11)}}, cuts),
            (BinCounts{2, 1, 1, 1, 1, 1, 0}));
}

TEST(FitObjective, TheShortestTimeLiesAboveTheLowestCut) {
  std::vector<double> times = {5, 7, 5 * (1 - 1e-15), 9, 6};
  // Because a time at a cut falls below it, a lowest cut at the shortest time itself would push
  // that time out of the data's range. The cut lies slightly lower: only the time shorter by a
  // relative 1e-11 falls beneath it.
  const BinCuts cuts = CutsOf(times);
  EXPECT_EQ(CountInBins({{5, 5 * (1 - 1e-15), 5 * (1 - 1e-11)}}, cuts)[0], 1u);
}

TEST(FitObjective, TheAutocorrelationTermWeighsTheLagsTogether) {
  const ObservedTimes data = Sessions({{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}});
  const FitTarget target(data);
  // The same twelve times as the data in another order, so the two differ in their dependence
  // alone.
  const std::vector<std::vector<double>> simulated = {{1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4}};
  const FitScore score = target.Score(simulated);
  EXPECT_DOUBLE_EQ(score.lag1, AutocorrelationsOf(simulated, 1).correlations[0]);
  EXPECT_DOUBLE_EQ(target.ObservedLag1(), AutocorrelationsOf(data.sessions, 1).correlations[0]);
  EXPECT_GT(score.dependenceTerm, 0);
  EXPECT_DOUBLE_EQ(score.objective, score.g2 + score.dependenceTerm);
}

TEST(FitObjective, TheDesignRepeatsTheSessionsUntilItHoldsEnough) {
  const ObservedTimes data = Sessions({Count(30), Count(20)});
  // Sessions are repeated as whole sets of 30 + 20 = 50 trials: 120 needs three sets, 150 trials
  // in all, and 10 still gets one full set.
  EXPECT_EQ(DesignLike(data, 120), (std::vector<std::int64_t>{30, 20, 30, 20, 30, 20}));
  EXPECT_EQ(DesignLike(data, 10), (std::vector<std::int64_t>{30, 20}));
  // The number of copies is rounded up: 100 is exactly two sets of 50, and 101 needs a third.
  EXPECT_EQ(DesignCopies(50, 100), 2u);
  EXPECT_EQ(DesignCopies(50, 101), 3u);
}

}  // namespace
}  // namespace inhibition::study

namespace inhibition::study {
namespace {

TEST(FitSimulation, SeriesDrawsGiveTheSessionsOfASeriesRun) {
  const ParameterTexts texts;
  std::ostringstream csv;
  const SeriesRunResult run =
      RunSeries(texts, ".", {.seriesCount = 2, .reactionsPerSeries = 150, .draws = SeededDraws(9)},
                {.csv = csv});
  const std::vector<std::int64_t> lengths = {150, 150};
  const SimulatedTimes simulated =
      SimulateSessions(texts, lengths, {.seed = 9, .jobs = 2, .seriesDraws = true});
  // The series run returns one flat list, series after series, so the two sessions are joined in
  // the same order before the exact comparison.
  std::vector<double> times = simulated.sessions[0];
  times.insert(times.end(), simulated.sessions[1].begin(), simulated.sessions[1].end());
  EXPECT_EQ(times, run.reactionTimes);
  // Draws of each reaction's own give other sessions of the same model.
  EXPECT_NE(SimulateSessions(texts, lengths, {.seed = 9}).sessions, simulated.sessions);
}

// Double precision draws what extended precision draws, reaction by
// reaction, whether each series or each reaction has a generator of its own,
// for sessions of different lengths.
TEST(FitSimulation, DoublePrecisionGivesTheSameSessionsToRounding) {
  const ParameterTexts texts;
  const std::vector<std::int64_t> lengths = {150, 40, 1, 90};
  for (const bool seriesDraws : {false, true}) {
    SCOPED_TRACE(seriesDraws ? "series draws" : "reaction draws");
    const SimulationSettings extended{.seed = 31, .jobs = 2, .seriesDraws = seriesDraws};
    // A copy, so that the two runs differ in precision and in nothing else.
    SimulationSettings vectorised = extended;
    vectorised.precision = Precision::Double;
    const SimulatedTimes wide = SimulateSessions(texts, lengths, extended);
    const SimulatedTimes narrow = SimulateSessions(texts, lengths, vectorised);
    ASSERT_EQ(narrow.sessions.size(), lengths.size());
    for (std::size_t session = 0; session < lengths.size(); ++session) {
      // The lengths must agree before the trials are compared by index. The tolerance below is
      // relative, 1e-12 of the time itself, since reaction times differ in size.
      ASSERT_EQ(narrow.sessions[session].size(), wide.sessions[session].size());
      for (std::size_t i = 0; i < wide.sessions[session].size(); ++i) {
        EXPECT_NEAR(narrow.sessions[session][i], wide.sessions[session][i],
                    1e-12 * wide.sessions[session][i])
            << "session " << session << ", reaction " << i + 1;
      }
    }
  }
}

}  // namespace
}  // namespace inhibition::study
