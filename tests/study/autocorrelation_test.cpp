#include "study/autocorrelation.h"

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace
}  // namespace inhibition::study
