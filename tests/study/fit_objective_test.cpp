#include "study/fit_objective.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "study/series_runner.h"

namespace inhibition::study {
namespace {

ObservedTimes Sessions(std::vector<std::vector<double>> sessions) { return {std::move(sessions)}; }

std::vector<double> Count(int n) {
  std::vector<double> times;
  for (int i = 1; i <= n; ++i) times.push_back(i);
  return times;
}

TEST(FitObjective, TheDataThemselvesScoreNothing) {
  const ObservedTimes data = Sessions({Count(100), Count(57)});
  const FitScore score = FitTarget(data).Score(data.sessions);
  EXPECT_EQ(score.g2, 0);
  EXPECT_EQ(score.lag1Term, 0);
  EXPECT_EQ(score.objective, 0);
}

TEST(FitObjective, GSquaredComparesBinShares) {
  // Times 1..10: cuts at 1.9, 3.7, 5.5, 7.3 and 9.1, a time on none.
  const FitTarget target(Sessions({Count(10)}));
  const QuantileCuts cuts = {1.9, 3.7, 5.5, 7.3, 9.1};
  for (std::size_t i = 0; i < cuts.size(); ++i) EXPECT_DOUBLE_EQ(target.Cuts()[i], cuts[i]);
  // The simulated times all in the middle bins but the lowest, which gets half a time.
  const std::vector<std::vector<double>> simulated = {{2, 3, 4, 5, 6, 7, 8, 9, 10, 10}};
  // Bins: data 1,2,2,2,2,1; simulated 0,2,2,2,2,2 (counted as 0.5 of 10).
  const double expected = 2 * (1 * std::log(1 / (10 * 0.05)) + 4 * 2 * std::log(2 / (10 * 0.2)) +
                               1 * std::log(1 / (10 * 0.2)));
  EXPECT_NEAR(target.Score(simulated).g2, expected, 1e-12);
}

TEST(FitObjective, ATimeOnACutFallsInTheBinBelow) {
  const QuantileCuts cuts = {1, 2, 3, 4, 5};
  EXPECT_EQ(CountInBins({{1, 1.5, 5, 5.5, 0}}, cuts), (BinCounts{2, 1, 0, 0, 1, 1}));
}

TEST(FitObjective, Lag1PairsOnlyNeighboursOfASession) {
  // Alternating times correlate -1 within a session; the pair (3, 3) across
  // the sessions' border would make it -5/7.
  const Lag1 alternating = Lag1Autocorrelation({{1, 3, 1, 3}, {3, 1, 3, 1}});
  EXPECT_EQ(alternating.pairs, 6u);
  EXPECT_DOUBLE_EQ(alternating.correlation, -1);
  EXPECT_EQ(Lag1Autocorrelation({{2}, {2}}).correlation, 0);
}

TEST(FitObjective, Lag1TermIsAChiSquareWithBartlettsVariance) {
  const ObservedTimes data = Sessions({{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6}});
  const FitTarget target(data);
  const std::vector<std::vector<double>> simulated = {{1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4}};
  const double observed = target.ObservedLag1().correlation;
  const double model = Lag1Autocorrelation(simulated).correlation;
  const double variance = 2 * (1 - observed * observed) / 11;
  const FitScore score = target.Score(simulated);
  EXPECT_DOUBLE_EQ(score.lag1, model);
  EXPECT_DOUBLE_EQ(score.lag1Term, (model - observed) * (model - observed) / variance);
  EXPECT_DOUBLE_EQ(score.objective, score.g2 + score.lag1Term);
}

TEST(FitObjective, TheDesignRepeatsTheSessionsUntilItHoldsEnough) {
  const ObservedTimes data = Sessions({Count(30), Count(20)});
  EXPECT_EQ(DesignLike(data, 120), (std::vector<std::int64_t>{30, 20, 30, 20, 30, 20}));
  EXPECT_EQ(DesignLike(data, 10), (std::vector<std::int64_t>{30, 20}));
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
  std::vector<double> times = simulated.sessions[0];
  times.insert(times.end(), simulated.sessions[1].begin(), simulated.sessions[1].end());
  EXPECT_EQ(times, run.reactionTimes);
  // Draws of each reaction's own give other sessions of the same model.
  EXPECT_NE(SimulateSessions(texts, lengths, {.seed = 9}).sessions, simulated.sessions);
}

}  // namespace
}  // namespace inhibition::study
