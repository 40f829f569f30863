#include "study/stats/autocorrelation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace inhibition::study {
namespace {

TEST(Autocorrelation, PairsOnlyReactionsOfOneSession) {
  // Alternating times correlate -1 at odd lags and +1 at even ones within a
  // session; pairs across the sessions' border would pull them towards 0.
  const Autocorrelations alternating = AutocorrelationsOf({{1, 3, 1, 3}, {3, 1, 3, 1}}, 4);
  EXPECT_EQ(alternating.pairs, (std::vector<std::uint64_t>{6, 4, 2, 0}));
  EXPECT_EQ(alternating.correlations, (std::vector<double>{-1, 1, -1, 0}));
  EXPECT_EQ(AutocorrelationsOf({{2, 2, 2}}, 2).correlations, (std::vector<double>{0, 0}));
}

TEST(Autocorrelation, BartlettCovarianceOfAMovingAverage) {
  // An MA(1) series, r_1 = rho and 0 beyond: var r_1 = 1 - 3 rho² + 4 rho⁴,
  // var r_k = 1 + 2 rho² for k > 1, cov(r_1, r_2) = 2 rho (1 - rho²), all
  // times the pairs.
  const double rho = 0.4;
  const std::vector<std::vector<double>> w = BartlettCovariance({rho}, 3);
  EXPECT_NEAR(w[0][0], 1 - 3 * rho * rho + 4 * std::pow(rho, 4), 1e-15);
  EXPECT_NEAR(w[1][1], 1 + 2 * rho * rho, 1e-15);
  EXPECT_NEAR(w[2][2], 1 + 2 * rho * rho, 1e-15);
  EXPECT_NEAR(w[0][1], 2 * rho * (1 - rho * rho), 1e-15);
  EXPECT_EQ(w[0][1], w[1][0]);
  // Without autocorrelation the lags are independent, each of variance 1.
  EXPECT_EQ(BartlettCovariance({0, 0}, 2), (std::vector<std::vector<double>>{{1, 0}, {0, 1}}));
}

TEST(Autocorrelation, TermOfIndependentLagsIsTheirSquaredStandardScores) {
  // Constant data have no autocorrelation: W is the identity, and each lag
  // scores d² / (1 / data pairs + 1 / model pairs).
  const AutocorrelationTarget target({{5, 5, 5, 5}});
  Autocorrelations model{std::vector<double>(kComparedLags), std::vector<std::uint64_t>(3, 6)};
  model.pairs.resize(kComparedLags);
  model.correlations[0] = 0.5;
  model.correlations[1] = -0.25;
  // Lags 1 and 2 have 3 and 2 pairs in the data; lag 3 has none on the
  // model's side and ends the comparison.
  model.pairs[2] = 0;
  const double expected = 0.25 / (1.0 / 3 + 1.0 / 6) + 0.0625 / (1.0 / 2 + 1.0 / 6);
  EXPECT_NEAR(target.Term(model), expected, 1e-15);
}

TEST(Autocorrelation, TermOfDegenerateDataStaysFinite) {
  // Autocorrelations near or at ±1 at every lag, where Bartlett's covariance
  // nearly vanishes.
  std::vector<double> trend, alternating, step;
  for (int i = 0; i < 200; ++i) {
    trend.push_back(i);
    alternating.push_back(i % 2 == 0 ? 1 : 3);
    step.push_back(i < 100 ? 0 : 1);
  }
  const Autocorrelations model = AutocorrelationsOf({{1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4}}, 10);
  for (const std::vector<double>& data : {trend, alternating, step}) {
    const double term = AutocorrelationTarget({data}).Term(model);
    EXPECT_TRUE(std::isfinite(term));
    EXPECT_GT(term, 0);
  }
}

// Sessions of x_t = e_t + b (e_{t-1}² - 1) with standard normal e: a time
// follows the square of the one before it, while no time follows another
// linearly and no square follows a time.
std::vector<std::vector<double>> SquareFollowing(double b, int sessions, int length,
                                                 std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::normal_distribution<double> normal;
  std::vector<std::vector<double>> result(static_cast<std::size_t>(sessions));
  for (std::vector<double>& times : result) {
    double last = normal(generator);
    for (int i = 0; i < length; ++i) {
      const double e = normal(generator);
      times.push_back(e + b * (last * last - 1));
      last = e;
    }
  }
  return result;
}

// The statistics must tell the direction apart.
TEST(Dependence, CrossMomentsTellWhichComesFirst) {
  constexpr double b = 0.5;
  const std::vector<double> statistics = DependenceStatisticsOf(SquareFollowing(b, 1, 200000, 5));
  ASSERT_EQ(statistics.size(), kDependenceLags + 2 * kCrossLags);
  // cov(x_t, x_{t-1}²) = 2 b, var x = 1 + 2 b², var x² = 2 + 8 b² + 56 b⁴.
  const double lag1Before = statistics[kDependenceLags];
  const double lag1After = statistics[kDependenceLags + 1];
  EXPECT_NEAR(lag1Before,
              2 * b / std::sqrt((1 + 2 * b * b) * (2 + 8 * b * b + 56 * std::pow(b, 4))), 0.01);
  EXPECT_NEAR(lag1After, 0, 0.02);
  for (std::size_t i = kDependenceLags + 2; i < statistics.size(); ++i) {
    EXPECT_NEAR(statistics[i], 0, 0.02) << "statistic " << i;
  }
  // The autocorrelation: cov(x_t, x_{t-1}) = b E e³ = 0.
  EXPECT_NEAR(statistics[0], 0, 0.02);
}

TEST(Dependence, TermIsZeroForTheDataAndFiniteWhenNothingVaries) {
  std::mt19937 generator(9);
  std::exponential_distribution<double> exponential;
  const auto session = [&](int length) {
    std::vector<double> times;
    for (int i = 0; i < length; ++i) times.push_back(exponential(generator));
    return times;
  };
  const std::vector<std::vector<double>> data = {session(300), session(300)};
  std::vector<std::vector<std::vector<double>>> replicates;
  for (int r = 0; r < 60; ++r) replicates.push_back({session(300), session(300)});
  const DependenceTarget target(data, replicates);
  EXPECT_EQ(target.Term(data, 1), 0);
  const double term = target.Term({session(3000)}, 0.2);
  EXPECT_GT(term, 0);
  EXPECT_TRUE(std::isfinite(term));
  // Constant replicates give no covariance: the term compares nothing.
  const std::vector<std::vector<std::vector<double>>> constant(50, {{2, 2, 2, 2}});
  EXPECT_EQ(DependenceTarget(data, constant).Term({session(50)}, 1), 0);
}

// Sessions of 8 leave lags 8 and on without pairs; the cross moments after
// them must still count.
TEST(Dependence, LagsLongerThanTheSessionsLeaveTheRestCompared) {
  std::vector<std::vector<std::vector<double>>> replicates;
  for (std::uint32_t r = 0; r < 100; ++r) replicates.push_back(SquareFollowing(0, 50, 8, 100 + r));
  const DependenceTarget target(SquareFollowing(0, 50, 8, 1), replicates);
  const double independent = target.Term(SquareFollowing(0, 500, 8, 2), 0.1);
  const double following = target.Term(SquareFollowing(0.5, 500, 8, 2), 0.1);
  // About 10 against 27 here; with the comparison ended at lag 8, 5 against 7.
  EXPECT_LT(independent, 18);
  EXPECT_GT(following, 18);
}

// d' V^-1 d of small covariances, known exactly: a slip of a sign or an
// index in the Cholesky factor changes them.
TEST(ChiSquare, IsTheQuadraticFormOfTheInverse) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> v;
    std::vector<double> d;
    double expected;
  };
  const Case cases[] = {
      {"diagonal", {{4, 0}, {0, 9}}, {2, 3}, 2},
      {"correlated, along the correlation", {{2, 1}, {1, 2}}, {1, 1}, 2.0 / 3},
      {"correlated, across it", {{2, 1}, {1, 2}}, {1, -1}, 2},
      {"three, banded", {{4, 2, 0}, {2, 5, 1}, {0, 1, 3}}, {1, 2, 3}, 73.0 / 22},
      {"three, strongly correlated lags",
       {{1, 0.9, 0.8}, {0.9, 1, 0.9}, {0.8, 0.9, 1}},
       {0.1, -0.2, 0.05},
       123.0 / 160},
      {"a second entry that adds nothing", {{1, 1}, {1, 1}}, {1, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ChiSquare(c.v, c.d), c.expected, 1e-12 * c.expected);
  }
}

}  // namespace
}  // namespace inhibition::study
