#include "model/reaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "model/errors.h"
#include "support/reaction_rig.h"

namespace inhibition {
namespace {

using testing::Contents;
using testing::Points;
using testing::ReactionRig;

// The reaction from the start texts with draws 0.03125, 0.25, 0.03125, 0.25:
// the W exponent is 0.2, and 0.03125^0.2 = 0.5.
class WorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    for (double draw : {0.03125, 0.25, 0.03125, 0.25}) rig.draws.Add(draw);
    ReactionContext context = rig.Context();
    ran = RunReaction(context, 1);
  }
  ReactionRig rig;
  bool ran = false;
};

TEST_F(WorkedExample, LeavesItsPathToTheLastBit) {
  ASSERT_TRUE(ran);
  const double dTerm = 0x1.62e42fefa39efp+1;     // -ln(0.25) / 0.5 = 2.7725887...
  const double completion = 0x1.ce8de8082e308p+2;  // 7.2274113...
  const double reactionTime = 0x1.f17217f7d1cf8p+2;  // 7.7725887...
  EXPECT_EQ(Contents(rig.series1), (Points{{0, 5},
                                          {2.5, 7.5},
                                          {2.5 + dTerm, 7.5 - dTerm},
                                          {reactionTime, completion},
                                          {reactionTime, completion}}));
  EXPECT_NEAR(dTerm, 2.7725887, 1e-7);
  EXPECT_NEAR(completion, 7.2274113, 1e-7);
  EXPECT_NEAR(reactionTime, 7.7725887, 1e-7);
  EXPECT_EQ(rig.state.XValue, reactionTime);
  EXPECT_EQ(rig.state.CarryY, completion);
  EXPECT_EQ(rig.state.N, 2);
  EXPECT_EQ(rig.state.Asom, 0x1.48b90bfbe8e7cp+2);  // 5.1362944..., never cut back
  EXPECT_EQ(rig.state.WTerm, 2.5);
  EXPECT_EQ(rig.trace.lines.size(), 3u);  // 2N - 1
  EXPECT_EQ(rig.repaints, 1);
}

TEST_F(WorkedExample, SetsTheAxisRangesAndTheStationaryMean) {
  EXPECT_EQ(rig.state.StationaryMean, 10);
  EXPECT_EQ(rig.state.TimeAxisMax, 20);
  EXPECT_EQ(std::make_pair(rig.timeAxis.Minimum, rig.timeAxis.Maximum), std::make_pair(0.0, 20.0));
  EXPECT_EQ(rig.inhibitionAxis.Maximum, 10);
  EXPECT_EQ(std::make_pair(rig.reactionNumberAxis.Minimum, rig.reactionNumberAxis.Maximum),
            std::make_pair(0.0, 50.0));
  EXPECT_EQ(std::make_pair(rig.reactionTimeAxis.Minimum, rig.reactionTimeAxis.Maximum),
            std::make_pair(0.0, 20.0));
}

TEST_F(WorkedExample, TheNextReactionStartsWhereThisOneCompleted) {
  for (int pass = 0; pass < 10; ++pass) {
    rig.draws.Add(0);  // W steps straight to M
    rig.draws.Add(0.5);
  }
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 2));
  EXPECT_EQ(Contents(rig.series1).front(), std::make_pair(0.0, 0x1.ce8de8082e308p+2));
  EXPECT_EQ(rig.repaints, 1);  // only a series' first reaction repaints
}

TEST(RunReaction, FailedValidationEmptiesTraceAndPathAndChangesNothingElse) {
  ReactionRig rig;
  rig.series1.AddXY(1, 1);
  rig.state.CarryY = 3;
  rig.texts.Set(ParameterId::M, "0");
  ReactionContext context = rig.Context();
  EXPECT_FALSE(RunReaction(context, 2));
  EXPECT_TRUE(rig.series1.Empty());
  EXPECT_TRUE(rig.trace.lines.empty());
  EXPECT_EQ(rig.draws.taken, 0);
  EXPECT_EQ(rig.state.CarryY, 3);
  EXPECT_EQ(rig.timeAxis.Maximum, 25);
  EXPECT_EQ(rig.inhibitionAxis.Maximum, 1000);
}

struct FirstStepCase {
  const char* name;
  const char* acrit;
  Points path;
  double carry;
};

class CompletedByTheFirstWStep : public ::testing::TestWithParam<FirstStepCase> {};

// A W draw of 0 gives P = 0: the step closes the whole distance to M (5).
TEST_P(CompletedByTheFirstWStep, LeavesThreePointsAndOneLine) {
  ReactionRig rig;
  rig.texts.Set(ParameterId::Acrit, GetParam().acrit);
  rig.draws.Add(0);
  rig.draws.Add(0.5);  // taken, but the completing pass adds no D time
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 1));
  EXPECT_EQ(Contents(rig.series1), GetParam().path);
  EXPECT_EQ(rig.state.CarryY, GetParam().carry);
  EXPECT_EQ(rig.trace.lines.size(), 1u);
  EXPECT_EQ(rig.draws.taken, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompletedByTheFirstWStep,
    ::testing::Values(
        // W time exactly A: no excess, nothing is cut.
        FirstStepCase{"ExactlyA", "5", {{0, 5}, {5, 10}, {5, 10}}, 10},
        // W time 5 against A = 2: cut back by 3 to the completion moment.
        FirstStepCase{"BeyondA", "2", {{0, 5}, {2, 7}, {2, 7}}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunReaction, Y0AtMGivesAnEmptyFirstWStep) {
  ReactionRig rig;
  rig.texts.Set(ParameterId::Y0, "10");
  for (int draw = 0; draw < 20; ++draw) rig.draws.Add(draw == 0 ? 0.5 : 0.5 * (draw % 2));
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 1));
  const Points path = Contents(rig.series1);
  EXPECT_EQ(path[1], path[0]);  // zero W time: the point coincides
  EXPECT_LT(path[2].second, 10);
}

TEST(RunReaction, ADrawOfZeroForADStepEndsTheReactionWithItsPartialPath) {
  ReactionRig rig;
  rig.draws.Add(0.03125);
  rig.draws.Add(0);
  ReactionContext context = rig.Context();
  try {
    RunReaction(context, 1);
    FAIL() << "expected a division by zero";
  } catch (const FloatingPointError& error) {
    EXPECT_STREQ(error.what(), "Floating point division by zero");
  }
  EXPECT_EQ(Contents(rig.series1), (Points{{0, 5}, {2.5, 7.5}}));
  EXPECT_EQ(rig.trace.lines.size(), 1u);
  EXPECT_EQ(rig.state.YBegin, 7.5);   // the D step had begun
  EXPECT_EQ(rig.state.K, 1);          // but stored nothing after its draw
  EXPECT_EQ(rig.timeAxis.Maximum, 20);
}

TEST(RunReaction, AnOverflowingFormulaIsAnErrorNotAnInfinity) {
  ReactionRig rig;
  rig.texts.Set(ParameterId::A1, "1e308");
  rig.texts.Set(ParameterId::A0, "1e-308");
  ReactionContext context = rig.Context();
  try {
    RunReaction(context, 1);
    FAIL() << "expected an overflow";
  } catch (const FloatingPointError& error) {
    EXPECT_STREQ(error.what(), "Floating point overflow");
  }
  EXPECT_EQ(rig.state.TimeAxisMax, 0);
}

TEST(RunReaction, ARefusedAxisEndStopsTheReactionAfterTheSettingsBeforeIt) {
  ReactionRig rig;
  rig.reactionNumberAxis.Minimum = -10;  // scrolled wholly below 0
  rig.reactionNumberAxis.Maximum = -5;
  ReactionContext context = rig.Context();
  EXPECT_THROW(RunReaction(context, 1), AxisRangeError);
  EXPECT_EQ(rig.timeAxis.Maximum, 20);
  EXPECT_EQ(rig.inhibitionAxis.Maximum, 10);
  EXPECT_EQ(rig.reactionTimeAxis.Maximum, 25);
  EXPECT_TRUE(rig.series1.Empty());
  EXPECT_EQ(rig.draws.taken, 0);
}

// After M was lowered below the level a series carries, W steps run backwards
// in time until D steps bring the level under M.
TEST(RunReaction, AStartAboveMInsertsPointsAtSmallerTimes) {
  ReactionRig rig;
  rig.state.CarryY = 7.5;
  rig.texts.Set(ParameterId::M, "6");
  rig.draws.Add(0.125);  // W: P = 0.125^(1/3) = 0.5, WTerm = -0.75
  for (int pass = 0; pass < 20; ++pass) {
    rig.draws.Add(0.25);
    rig.draws.Add(0);
  }
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 2));
  const Points path = Contents(rig.series1);
  EXPECT_EQ(path[0], std::make_pair(-0.75, 6.75));
  EXPECT_EQ(path[1], std::make_pair(0.0, 7.5));
  EXPECT_TRUE(std::is_sorted(rig.series1.Xs().begin(), rig.series1.Xs().end()));
  EXPECT_GE(rig.state.Asom, 5);
  EXPECT_EQ(rig.series1.Count(), 2u * rig.state.N + 1);
}

}  // namespace
}  // namespace inhibition
