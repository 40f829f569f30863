#include "study/fit/fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "study/common/data_text.h"
#include "study/engine/simulated_sessions.h"

namespace inhibition::study {
namespace {

// Sessions simulated at `texts`, with a seed that no fit below simulates with.
ObservedTimes SyntheticData(const ParameterTexts& texts, std::int64_t sessions,
                            std::int64_t reactions, std::uint32_t seed = 987654) {
  const std::vector<std::int64_t> lengths(static_cast<std::size_t>(sessions), reactions);
  SimulatedTimes simulated =
      SimulateSessions(texts, lengths, {.seed = seed, .jobs = 2, .seriesDraws = true});
  EXPECT_FALSE(simulated.failure);
  return {std::move(simulated.sessions)};
}

// The same at the start texts with c0 and a0 as given.
ObservedTimes SyntheticData(const std::string& a0, const std::string& c0, std::int64_t sessions,
                            std::int64_t reactions, std::uint32_t seed = 987654) {
  ParameterTexts texts;
  texts.Set(ParameterId::A0, a0);
  texts.Set(ParameterId::C0, c0);
  return SyntheticData(texts, sessions, reactions, seed);
}

// a0 and c0 free, in ranges that keep the reactions short.
FitSettings TwoFree(std::uint32_t evaluations, std::uint64_t simulations) {
  FitSettings settings{
      .free = FreeParameters(ParseFreeParameters("a0,c0"), ParseBounds("a0=0.2:5,c0=0.05:2"), {}),
      .texts = {},
      .simulation = {.seed = 11, .jobs = 2},
      .simulations = simulations,
      .evaluations = evaluations};
  settings.texts.Set(ParameterId::A0, "0.5");  // the search starts away from the truth
  settings.texts.Set(ParameterId::C0, "1");
  return settings;
}

// 5000 reactions at a0 = 1.25, c0 = 0.4, fitted from a0 = 0.5, c0 = 1 with
// 10000 simulated at each evaluation: the estimates land within 8 % (their
// bootstrap standard errors at this size are about 2 %).
TEST(Fit, RecoversParametersOfALargeSample) {
  const ObservedTimes data = SyntheticData("1.25", "0.4", 5, 1000);
  const FitEstimate estimate = Fit(data, TwoFree(120, 10000));
  ASSERT_NE(estimate.status, FitStatus::Failed) << estimate.failure;
  ASSERT_EQ(estimate.values.size(), 2u);
  EXPECT_NEAR(estimate.values[0], 1.25, 0.08 * 1.25);
  EXPECT_NEAR(estimate.values[1], 0.4, 0.08 * 0.4);
  // Each start's, then a share for each refined start and for the polish.
  EXPECT_LE(estimate.evaluations,
            kDefaultFitStarts * 120u +
                (kRefinedStarts + 1) * static_cast<std::uint64_t>(120 * kPolishEvaluationsShare));
  // G² over 5 degrees of freedom and the dependence term over 40: a
  // chi-square of 45 degrees of freedom stays below 70 in 99 % of draws.
  EXPECT_LT(estimate.score.objective, 70);
  EXPECT_EQ(estimate.texts.Text(ParameterId::A0), ValueText(estimate.values[0], "."));
  EXPECT_EQ(estimate.texts.Text(ParameterId::M), "10");
}

// Two conditions of 3000 reactions each, c0 30 % above and below 0.4 and a0
// = 1.25 in both, fitted jointly with c0 varying: both c0 and the shared a0
// land within 10 %.
TEST(Fit, AJointFitRecoversEachConditionsOwnAndTheSharedParameters) {
  const ObservedTimes fast = SyntheticData("1.25", "0.52", 3, 1000);
  const ObservedTimes slow = SyntheticData("1.25", "0.28", 3, 1000, 4321);
  FitSettings settings = TwoFree(120, 10000);
  settings.free = JointFree(settings.free, {ParameterId::C0}, {"fast", "slow"});
  const FitCondition conditions[] = {{.name = "fast", .data = fast},
                                     {.name = "slow", .data = slow}};
  const FitEstimate estimate = Fit(conditions, settings);
  ASSERT_TRUE(estimate.Estimated()) << estimate.failure;
  ASSERT_EQ(estimate.values.size(), 3u);
  EXPECT_NEAR(estimate.values[0], 1.25, 0.1 * 1.25);
  EXPECT_NEAR(estimate.values[1], 0.52, 0.1 * 0.52);
  EXPECT_NEAR(estimate.values[2], 0.28, 0.1 * 0.28);
  EXPECT_EQ(ConditionTexts(settings, estimate.values, "slow").Text(ParameterId::C0),
            ValueText(estimate.values[2], "."));
  EXPECT_EQ(ConditionTexts(settings, estimate.values, "slow").Text(ParameterId::A0),
            ValueText(estimate.values[0], "."));
  // The estimate's own texts hold the shared values, the start text of c0.
  EXPECT_EQ(estimate.texts.Text(ParameterId::C0), "1");
}

struct VaryingMeanCase {
  const char* name;
  ParameterId varying;
  // Each condition's value of `varying`, the other of A and a0 at its start text.
  std::string fast;
  std::string slow;
};

class JointFitOfTheMean : public ::testing::TestWithParam<VaryingMeanCase> {};

// A and a0 free, one of them varying, the stationary means A (1 + a1 / a0)
// of the conditions half apart: each condition's value comes back, and the
// shared one, within 10 %. With a0 varying, each a0's coordinate is its own
// condition's mean: when only the first condition's was, a step along A
// moved the second's mean, and the search ended at an objective of 5452
// against 87, A at 3.2 against 5. With A varying, each A's range is its own
// condition's: the shortest time of both capped the second's A at half its
// value.
TEST_P(JointFitOfTheMean, RecoversEachConditionsValue) {
  const VaryingMeanCase& c = GetParam();
  ObservedTimes data[2];
  for (int i = 0; i < 2; ++i) {
    ParameterTexts texts;
    texts.Set(c.varying, i == 0 ? c.fast : c.slow);
    data[i] = SyntheticData(texts, 2, 500, 987654 + static_cast<std::uint32_t>(i));
  }
  // A's default range, from a hundredth of the shortest time to it: each
  // condition's own when A varies.
  const double shortest[] = {RangeDefaultsFor(data[0], {}, ".").leastTime,
                             RangeDefaultsFor(data[1], {}, ".").leastTime};
  const std::vector<FreeParameter> free =
      FreeParameters(ParseFreeParameters("A,a0"), ParseBounds("a0=0.2:5"),
                     {.leastTime = std::min(shortest[0], shortest[1])});
  FitSettings settings{
      .free = JointFree(free, {c.varying}, {"fast", "slow"}, {shortest[0], shortest[1]}),
      .texts = {},
      .simulation = {.seed = 11, .jobs = 2},
      .simulations = 4000,
      .evaluations = 60,
      .starts = 2};
  settings.texts.Set(ParameterId::Acrit, "4");  // the search starts away from the truth
  settings.texts.Set(ParameterId::A0, "0.5");
  const FitCondition conditions[] = {{.name = "fast", .data = data[0]},
                                     {.name = "slow", .data = data[1]}};
  const FitEstimate estimate = Fit(conditions, settings);
  ASSERT_TRUE(estimate.Estimated()) << estimate.failure;
  const ParameterId shared = c.varying == ParameterId::A0 ? ParameterId::Acrit : ParameterId::A0;
  const double sharedTruth = std::stod(ParameterTexts{}.Text(shared));
  for (const char* condition : {"fast", "slow"}) {
    SCOPED_TRACE(condition);
    const ParameterTexts texts = ConditionTexts(settings, estimate.values, condition);
    const double truth = std::stod(std::string(condition) == "fast" ? c.fast : c.slow);
    EXPECT_NEAR(std::stod(texts.Text(c.varying)), truth, 0.1 * truth);
    EXPECT_NEAR(std::stod(texts.Text(shared)), sharedTruth, 0.1 * sharedTruth);
  }
}

INSTANTIATE_TEST_SUITE_P(Fit, JointFitOfTheMean,
                         ::testing::Values(VaryingMeanCase{"a0", ParameterId::A0, "0.7", "2"},
                                           VaryingMeanCase{"A", ParameterId::Acrit, "3", "6"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A joint fit's score is the sum of its conditions': of one data set taken
// twice, every parameter shared, twice that data set's G² on the same
// simulations.
TEST(Fit, AJointFitSumsItsConditionsScores) {
  const ObservedTimes data = SyntheticData("1", "0.5", 2, 100);
  FitSettings settings = TwoFree(40, 1000);
  settings.starts = 2;
  const FitCondition twice[] = {{.name = "a", .data = data}, {.name = "b", .data = data}};
  const FitEstimate joint = Fit(twice, settings);
  ASSERT_TRUE(joint.Estimated());
  const SimulatedTimes rescored =
      SimulateSessions(joint.texts, DesignLike(data, joint.simulations), settings.simulation);
  EXPECT_EQ(joint.score.g2, 2 * FitTarget(data).Score(rescored.sessions).g2);
}

TEST(Fit, AStopEndsWithTheBestEstimateSoFar) {
  const ObservedTimes data = SyntheticData("1", "0.5", 2, 100);
  std::uint64_t seen = 0;
  double best = 0;
  const FitEstimate estimate = Fit(data, TwoFree(200, 1000),
                                   {.progress =
                                        [&](std::uint64_t evaluations, double objective) {
                                          seen = evaluations;
                                          best = objective;
                                        },
                                    .stopRequested = [&] { return seen >= 7; }});
  EXPECT_EQ(estimate.status, FitStatus::Stopped);
  EXPECT_EQ(estimate.evaluations, 7u);
  EXPECT_EQ(estimate.score.objective, best);
  EXPECT_EQ(estimate.values.size(), 2u);
}

// An error inside an evaluation, such as threads that cannot be started,
// leaves the fit as it is, its words kept: the search's library would
// otherwise turn it into a failure of its own without them.
TEST(Fit, AnErrorInAnEvaluationEndsTheFitAsItIs) {
  const ObservedTimes data = SyntheticData("1", "0.5", 2, 100);
  const auto failing = [](std::uint64_t evaluations, double) {
    if (evaluations == 3) throw StudyError(StudyError::Cause::Run, "cannot start 2 jobs: no room");
  };
  try {
    Fit(data, TwoFree(60, 1000), {.progress = failing});
    ADD_FAILURE() << "the fit ended without the error";
  } catch (const StudyError& error) {
    EXPECT_STREQ(error.what(), "cannot start 2 jobs: no room");
    EXPECT_EQ(error.cause(), StudyError::Cause::Run);
  }
}

// The estimate's score is that of the polishing search's simulations (its
// G² depends on them alone), and they are what FittedTimes and
// FittedSessions give, so that a plot shows what was scored.
TEST(Fit, TheEstimateIsScoredOnThePolishingSimulations) {
  const ObservedTimes data = SyntheticData("1", "0.5", 2, 100);
  const FitSettings settings = TwoFree(60, 1000);
  const FitEstimate estimate = Fit(data, settings);
  ASSERT_TRUE(estimate.Estimated());
  EXPECT_EQ(estimate.simulations, kPolishSimulationsFactor * settings.simulations);
  const std::vector<std::int64_t> design = DesignLike(data, estimate.simulations);
  const SimulatedTimes rescored = SimulateSessions(estimate.texts, design, settings.simulation);
  EXPECT_EQ(FitTarget(data).Score(rescored.sessions).g2, estimate.score.g2);
  EXPECT_EQ(FittedTimes(data, settings, estimate).size(),
            DesignReactions(200, estimate.simulations));
  const Autocorrelations fitted =
      AutocorrelationsOf(FittedSessions(data, settings, estimate), kComparedLags);
  EXPECT_EQ(fitted.correlations.front(), estimate.score.lag1);
}

// A stop in the polishing search ends the fit with the search's estimate:
// the polish's best so far was scored on other simulations.
TEST(Fit, AStopWhilePolishingEndsWithTheSearchsEstimate) {
  const ObservedTimes data = SyntheticData("1", "0.5", 2, 100);
  const FitSettings settings = TwoFree(60, 1000);
  const FitEstimate whole = Fit(data, settings);
  std::uint64_t seen = 0;
  const FitEstimate stopped =
      Fit(data, settings,
          {.progress = [&](std::uint64_t evaluations, double) { seen = evaluations; },
           .stopRequested = [&] { return seen + 1 >= whole.evaluations; }});
  EXPECT_EQ(stopped.status, FitStatus::Stopped);
  EXPECT_EQ(stopped.evaluations, whole.evaluations - 1);
  EXPECT_EQ(stopped.simulations, settings.simulations);
  ASSERT_EQ(stopped.values.size(), 2u);
}

TEST(Fit, ParameterSetsThatCannotBeSimulatedScoreAsFailures) {
  const ObservedTimes data = SyntheticData("1", "0.5", 1, 100);
  FitSettings settings = TwoFree(10, 1000);
  settings.simulation.maxPasses = 1;  // no reaction completes
  const FitEstimate estimate = Fit(data, settings);
  EXPECT_EQ(estimate.status, FitStatus::Failed);
  EXPECT_EQ(estimate.failure, "the reaction did not complete within 1 passes");
}

TEST(Fit, TheBootstrapSpreadsAroundTheEstimate) {
  const ObservedTimes data = SyntheticData("1", "0.5", 2, 200);
  FitSettings settings = TwoFree(40, 2000);
  const FitEstimate estimate = Fit(data, settings);
  const BootstrapResult bootstrap = Bootstrap(data, settings, estimate, 5);
  EXPECT_EQ(bootstrap.replicates, 5u);
  ASSERT_EQ(bootstrap.spreads.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ParameterSpread& spread = bootstrap.spreads[i];
    EXPECT_GT(spread.standardError, 0);
    EXPECT_LT(spread.standardError, 0.2 * estimate.values[i]);
    // The estimate give or take t with 4 degrees of freedom standard errors.
    const double halfWidth = 2.7764451 * spread.standardError;
    EXPECT_DOUBLE_EQ(spread.low, estimate.values[i] - halfWidth);
    EXPECT_DOUBLE_EQ(spread.high, estimate.values[i] + halfWidth);
  }
}

// The standard deviation of the scored times of `data`.
double SpreadOfTimes(const ObservedTimes& data) {
  const std::vector<double> times = data.ScoredTimes();
  double sum = 0;
  for (const double time : times) sum += time;
  const double mean = sum / static_cast<double>(times.size());
  double squares = 0;
  for (const double time : times) squares += (time - mean) * (time - mean);
  return std::sqrt(squares / static_cast<double>(times.size() - 1));
}

// A joint fit's bootstrap: each replicate simulates every condition at its
// own texts with its data's design. c0 leaves the mean alone but narrows the
// times, several times over from c0 = 0.2 to 1.5: each condition's replicate
// times spread as its data do, and the refits give every coordinate a
// spread, the conditions' c0 among them.
TEST(Fit, AJointBootstrapSimulatesEachConditionAtItsOwnTexts) {
  const ObservedTimes wide = SyntheticData("1", "0.2", 2, 150);
  ObservedTimes narrow = SyntheticData("1", "1.5", 3, 60, 4321);
  narrow.sessions[1][7] = kUnscored;
  FitSettings settings = TwoFree(60, 2000);  // fewer leave a refit's last coordinate unmoved
  settings.starts = 2;
  settings.free = JointFree(settings.free, {ParameterId::C0}, {"wide", "narrow"});
  const FitCondition conditions[] = {{.name = "wide", .data = wide},
                                     {.name = "narrow", .data = narrow}};
  const FitEstimate estimate = Fit(conditions, settings);
  ASSERT_TRUE(estimate.Estimated()) << estimate.failure;
  const ReplicateData replicate = SimulateReplicate(conditions, settings, estimate, 0);
  ASSERT_EQ(replicate.conditions.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(conditions[i].name);
    const ObservedTimes& made = replicate.conditions[i];
    ASSERT_EQ(made.sessions.size(), conditions[i].data.sessions.size());
    EXPECT_EQ(made.sessions.back().size(), conditions[i].data.sessions.back().size());
    EXPECT_EQ(made.Count(), conditions[i].data.Count());  // the unscored place kept
    const double spread = SpreadOfTimes(conditions[i].data);
    EXPECT_NEAR(SpreadOfTimes(made), spread, 0.3 * spread);
  }
  EXPECT_GT(SpreadOfTimes(replicate.conditions[0]), 2 * SpreadOfTimes(replicate.conditions[1]));
  const BootstrapResult bootstrap = Bootstrap(conditions, settings, estimate, 3);
  EXPECT_EQ(bootstrap.replicates, 3u);
  ASSERT_EQ(bootstrap.spreads.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(FreeLabel(settings.free[i]));
    EXPECT_GT(bootstrap.spreads[i].standardError, 0);
    EXPECT_LT(bootstrap.spreads[i].standardError, 0.5 * estimate.values[i]);
  }
  // A stop during the second replicate keeps the first's refit.
  std::uint32_t done = 0;
  const BootstrapResult stopped = Bootstrap(
      conditions, settings, estimate, 3, [&](std::uint32_t replicates) { done = replicates; },
      [&] { return done >= 1; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.replicates, 1u);
}

TEST(Fit, RefitSpreadsGiveTIntervalsInsideTheRange) {
  struct Case {
    const char* name;
    std::vector<double> refits;
    double estimate;
    ParameterRange range;
    ParameterSpread expected;
  };
  const double t2 = 4.3026527;  // two degrees of freedom
  const Case cases[] = {{"about the estimate, not the refits' mean",
                         {1, 2, 3},
                         2.5,
                         {-100, 100},
                         {1, 2.5 - t2, 2.5 + t2}},
                        {"cut at the range", {1, 2, 3}, 2, {0.5, 5}, {1, 0.5, 5}},
                        {"one refit has no spread", {3}, 2, {0, 5}, {0, 2, 2}},
                        {"none", {}, 2, {0, 5}, {0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParameterSpread spread = RefitSpread(c.refits, c.estimate, c.range);
    EXPECT_NEAR(spread.standardError, c.expected.standardError, 1e-12);
    EXPECT_NEAR(spread.low, c.expected.low, 1e-6);
    EXPECT_NEAR(spread.high, c.expected.high, 1e-6);
  }
}

struct BoundCase {
  const char* name;
  double a0;  // searched on its logarithm, 0.1 to 10
  double y0;  // searched as it is, 0 to 10
  std::string atBound;
};

class AtBounds : public ::testing::TestWithParam<BoundCase> {};

// Within 1 % of the range on the search's scale: 0.1 to 0.1047 and 9.55 to
// 10 for a0, 0 to 0.1 and 9.9 to 10 for y0.
TEST_P(AtBounds, NamesTheParametersNearAnEnd) {
  FitSettings settings;
  settings.free =
      FreeParameters(ParseFreeParameters("a0,y0"), ParseBounds("a0=0.1:10,y0=0:10"), {});
  FitEstimate estimate;
  estimate.values = {GetParam().a0, GetParam().y0};
  EXPECT_EQ(ParameterNames(AtBound(settings, estimate.values), " "), GetParam().atBound);
  EXPECT_EQ(AtBoundNotes(settings, estimate, {"--bounds", "--min-time"}).size(),
            AtBound(settings, estimate.values).size());
}

INSTANTIATE_TEST_SUITE_P(Fit, AtBounds,
                         ::testing::Values(BoundCase{"Inside", 1, 5, ""},
                                           BoundCase{"LowLogarithm", 0.104, 5, "a0"},
                                           BoundCase{"NotYetLow", 0.106, 5, ""},
                                           BoundCase{"HighLogarithm", 9.6, 5, "a0"},
                                           BoundCase{"LinearEnds", 1, 9.95, "y0"},
                                           BoundCase{"Both", 10, 0, "a0 y0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fit, TheNoteOfAnAAtTheShortestTimeNamesTheCut) {
  FitSettings settings;
  settings.free = FreeParameters({ParameterId::Acrit}, {}, {.leastTime = 0.2});
  FitEstimate estimate;
  estimate.values = {0.2};
  const std::vector<std::string> notes =
      AtBoundNotes(settings, estimate, {"--bounds", "--min-time"});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            "A = 0.2 is at its upper bound 0.2: the shortest scored time caps it (no reaction is "
            "shorter than A); if that time is an anticipation, leave the times below a cut "
            "unscored with --min-time");
}

struct StartsCase {
  const char* name;
  std::vector<double> objectives;
  double searchJitter;
  double gap;
  double spread;
  bool agree;
};

class Starts : public ::testing::TestWithParam<StartsCase> {};

TEST_P(Starts, AgreeWhenTheBestTwoEndClose) {
  FitEstimate estimate;
  estimate.startObjectives = GetParam().objectives;
  estimate.searchJitter = GetParam().searchJitter;
  EXPECT_EQ(estimate.StartGap(), GetParam().gap);
  EXPECT_EQ(estimate.StartSpread(), GetParam().spread);
  EXPECT_EQ(estimate.StartsAgree(), GetParam().agree);
}

INSTANTIATE_TEST_SUITE_P(
    Fit, Starts,
    ::testing::Values(StartsCase{"One", {7}, 0, 0, 0, true},
                      StartsCase{"Close", {10.5, 10, 40}, 0, 0.5, 30, true},
                      StartsCase{"Apart", {733.75, 159.75, 161}, 0.5, 1.25, 574, false},
                      // The tolerance is the jitter where that is above 1.
                      StartsCase{"WithinTheJitter", {1510, 1500}, 12, 10, 10, true},
                      StartsCase{"BeyondTheJitter", {1500, 1513}, 12, 13, 13, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every start searches; the estimate is the best start's, polished.
TEST(Fit, EachStartReportsItsBest) {
  const ObservedTimes data = SyntheticData("1", "0.5", 2, 100);
  FitSettings settings = TwoFree(60, 1000);
  settings.starts = 3;
  const FitEstimate estimate = Fit(data, settings);
  ASSERT_EQ(estimate.startObjectives.size(), 3u);
  EXPECT_TRUE(estimate.Estimated()) << estimate.StatusLine();
  EXPECT_EQ(estimate.status == FitStatus::StartsDisagree, !estimate.StartsAgree());
}

TEST(Fit, StudentQuantiles) {
  struct Case {
    const char* name;
    std::uint32_t freedom;
    double quantile;
    double tolerance;
  };
  const Case cases[] = {{"one degree, from the table", 1, 12.7062047, 1e-7},
                        {"the table's last", 9, 2.2621572, 1e-7},
                        {"the expansion's first", 10, 2.2281389, 1e-5},
                        {"thirty", 30, 2.0422725, 1e-6},
                        {"near the normal", 100000, 1.9599877, 1e-6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(StudentT975(c.freedom), c.quantile, c.tolerance);
  }
}

}  // namespace
}  // namespace inhibition::study
