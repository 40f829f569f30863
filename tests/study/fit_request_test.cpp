#include "study/fit/fit_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "study/engine/simulated_sessions.h"

namespace inhibition::study {
namespace {

// Two sessions at the start texts with c0 = 0.4, in the model's time unit,
// with a seed that no fit below simulates with.
ObservedTimes ModelTimes() {
  ParameterTexts texts;
  texts.Set(ParameterId::C0, "0.4");
  const std::vector<std::int64_t> lengths = {150, 150};
  SimulatedTimes simulated =
      SimulateSessions(texts, lengths, {.seed = 4242, .jobs = 2, .seriesDraws = true});
  EXPECT_FALSE(simulated.failure);
  return {std::move(simulated.sessions)};
}

ObservedTimes Scaled(ObservedTimes data, double factor) {
  for (std::vector<double>& session : data.sessions) {
    for (double& time : session) time *= factor;
  }
  return data;
}

FitRequest ShortRequest() {
  FitRequest request;
  request.simulation.seed = 8;
  request.simulation.jobs = 2;
  request.simulations = 1200;
  request.evaluations = 40;
  request.starts = 2;
  return request;
}

struct UnitCase {
  const char* name;
  double factor;     // the other unit against the first
  double tolerance;  // relative, of the objective and the mapped estimates
};

class TimeUnits : public ::testing::TestWithParam<UnitCase> {};

// The same times in another unit give the same fit, its estimates mapped by
// the scaling (A times the factor, c1 and c0 divided by it, a0 as it is), to
// the rounding of the simulated times.
TEST_P(TimeUnits, FitAlike) {
  const double factor = GetParam().factor;
  const ObservedTimes seconds = Scaled(ModelTimes(), 0.04);
  const ObservedTimes other = Scaled(seconds, factor);
  const FitSettings settings = FitSettingsFor(ShortRequest(), seconds);
  const FitSettings otherSettings = FitSettingsFor(ShortRequest(), other);
  EXPECT_NEAR(otherSettings.timeScale / settings.timeScale, factor, 1e-12 * factor);
  const FitEstimate fit = Fit(seconds, settings);
  const FitEstimate otherFit = Fit(other, otherSettings);
  ASSERT_TRUE(fit.Estimated()) << fit.StatusLine();
  ASSERT_TRUE(otherFit.Estimated()) << otherFit.StatusLine();
  const double tolerance = GetParam().tolerance;
  EXPECT_NEAR(otherFit.score.objective, fit.score.objective, tolerance * fit.score.objective);
  ASSERT_EQ(fit.values.size(), 4u);
  for (std::size_t i = 0; i < fit.values.size(); ++i) {
    const double expected = fit.values[i] * TimeUnit(settings.free[i].id, factor);
    EXPECT_NEAR(otherFit.values[i], expected, tolerance * std::abs(expected))
        << ParameterLabel(settings.free[i].id);
  }
}

INSTANTIATE_TEST_SUITE_P(FitRequest, TimeUnits,
                         ::testing::Values(UnitCase{"Milliseconds", 1000, 1e-6},
                                           UnitCase{"Minutes", 0.001, 1e-6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts not given follow the data's time scale; given ones stay as given,
// and so do given bounds.
TEST(FitRequest, GivenTextsAndBoundsStayAsGiven) {
  FitRequest request = ShortRequest();
  request.timeScale = 0.5;
  request.texts.Set(ParameterId::M, "10");
  request.bounds = "c1=0.01:100";
  const FitSettings settings = FitSettingsFor(request, ModelTimes());
  EXPECT_EQ(settings.texts.Text(ParameterId::Acrit), "2.5");
  EXPECT_EQ(settings.texts.Text(ParameterId::C0), "1");
  EXPECT_EQ(settings.texts.Text(ParameterId::A1), "1");
  EXPECT_EQ(settings.texts.Text(ParameterId::M), "10");
  EXPECT_EQ(settings.texts.Text(ParameterId::Y0), "2.5");
  ASSERT_EQ(settings.free.size(), 4u);
  EXPECT_EQ(settings.free[2].range.low, 0.01);  // c1, given
  EXPECT_EQ(settings.free[3].range.high, 200);  // c0, 100 / 0.5
  EXPECT_EQ(settings.free[3].unit, 2);
}

// The power of ten whose decade from 2 to 20 holds the median: one scale
// for the medians of reaction times in seconds, another for the model's own.
TEST(FitRequest, TheDataTimeScaleIsAPowerOfTen) {
  const auto scale = [](double median) {
    return DataTimeScale({.sessions = {{median / 2, median, 3 * median}}});
  };
  EXPECT_EQ(scale(2.5), 1);
  EXPECT_EQ(scale(8), 1);
  EXPECT_EQ(scale(19), 1);
  EXPECT_EQ(scale(30), 10);
  EXPECT_EQ(scale(0.15), 0.01);
  for (const double seconds : {0.25, 0.303, 0.3205, 0.5, 1.5}) EXPECT_EQ(scale(seconds), 0.1);
  EXPECT_EQ(scale(320), 100);
}

TEST(FitRequest, RefusesATimeScaleThatIsNotAPositiveNumber) {
  for (const double scale : {0.0, -1.0, std::nan("")}) {
    FitRequest request = ShortRequest();
    request.timeScale = scale;
    EXPECT_THROW(FitSettingsFor(request, ModelTimes()), FitRequestError) << scale;
  }
}

}  // namespace
}  // namespace inhibition::study
