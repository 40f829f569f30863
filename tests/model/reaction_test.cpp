#include "model/reaction.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/errors.h"
#include "support/model_fakes.h"

namespace inhibition {
namespace {

using testing::ModelRig;
using testing::Points;

// The reaction from the start texts with draws 0.03125, 0.25, 0.03125, 0.25:
// the W exponent is 0.2, and 0.03125^0.2 = 0.5.
class WorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    for (double draw : {0.03125, 0.25, 0.03125, 0.25}) rig.draws.Add(draw);
    ReactionContext context = rig.Context();
    ran = RunReaction(context, 1);
  }
  ModelRig rig;
  bool ran = false;
};

TEST_F(WorkedExample, LeavesItsPathToTheLastBit) {
  ASSERT_TRUE(ran);
  const double dTerm = 0x1.62e42fefa39efp+1;         // -ln(0.25) / 0.5 = 2.7725887...
  const double completion = 0x1.ce8de8082e308p+2;    // 7.2274113...
  const double reactionTime = 0x1.f17217f7d1cf8p+2;  // 7.7725887...
  EXPECT_EQ(rig.path.points, (Points{{0, 5},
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
  EXPECT_EQ(std::make_pair(rig.timeAxis.minimum, rig.timeAxis.maximum),
            std::make_pair(std::optional(0.0), std::optional(20.0)));
  EXPECT_EQ(rig.inhibitionAxis.maximum, 10);
  EXPECT_EQ(rig.inhibitionAxis.minimum, std::nullopt);  // the lower end follows the data
  EXPECT_EQ(std::make_pair(rig.reactionNumberAxis.minimum, rig.reactionNumberAxis.maximum),
            std::make_pair(std::optional(0.0), std::optional(50.0)));
  EXPECT_EQ(std::make_pair(rig.reactionTimeAxis.minimum, rig.reactionTimeAxis.maximum),
            std::make_pair(std::optional(0.0), std::optional(20.0)));
}

TEST_F(WorkedExample, TheNextReactionStartsWhereThisOneCompleted) {
  for (int pass = 0; pass < 10; ++pass) {
    rig.draws.Add(0);  // W steps straight to M
    rig.draws.Add(0.5);
  }
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 2));
  EXPECT_EQ(rig.path.points.front(), std::make_pair(0.0, 0x1.ce8de8082e308p+2));
  EXPECT_EQ(rig.repaints, 1);  // only a series' first reaction repaints
}

TEST(RunReaction, FailedValidationEmptiesTraceAndPathAndChangesNothingElse) {
  ModelRig rig;
  rig.path.AddXY(1, 1);
  rig.state.CarryY = 3;
  rig.texts.Set(ParameterId::M, "0");
  ReactionContext context = rig.Context();
  EXPECT_FALSE(RunReaction(context, 2));
  EXPECT_TRUE(rig.path.points.empty());
  EXPECT_TRUE(rig.trace.lines.empty());
  EXPECT_EQ(rig.draws.taken, 0);
  EXPECT_EQ(rig.state.CarryY, 3);
  EXPECT_EQ(rig.timeAxis.maximum, std::nullopt);
  EXPECT_EQ(rig.inhibitionAxis.maximum, std::nullopt);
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
  ModelRig rig;
  rig.texts.Set(ParameterId::Acrit, GetParam().acrit);
  rig.draws.Add(0);
  rig.draws.Add(0.5);  // taken, but the completing pass adds no D time
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 1));
  EXPECT_EQ(rig.path.points, GetParam().path);
  EXPECT_EQ(rig.state.CarryY, GetParam().carry);
  EXPECT_EQ(rig.trace.lines.size(), 1u);
  EXPECT_EQ(rig.draws.taken, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompletedByTheFirstWStep,
                         ::testing::Values(
                             // W time exactly A: no excess, nothing is cut.
                             FirstStepCase{"ExactlyA", "5", {{0, 5}, {5, 10}, {5, 10}}, 10},
                             // W time 5 against A = 2: cut back by 3 to the completion moment.
                             FirstStepCase{"BeyondA", "2", {{0, 5}, {2, 7}, {2, 7}}, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunReaction, Y0AtMGivesAnEmptyFirstWStep) {
  ModelRig rig;
  rig.texts.Set(ParameterId::Y0, "10");
  for (int draw = 0; draw < 20; ++draw) rig.draws.Add(draw == 0 ? 0.5 : 0.5 * (draw % 2));
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 1));
  const Points path = rig.path.points;
  EXPECT_EQ(path[1], path[0]);  // zero W time: the point coincides
  EXPECT_LT(path[2].second, 10);
}

TEST(RunReaction, ADrawOfZeroForADStepEndsTheReactionWithItsPartialPath) {
  ModelRig rig;
  rig.draws.Add(0.03125);
  rig.draws.Add(0);
  ReactionContext context = rig.Context();
  try {
    RunReaction(context, 1);
    FAIL() << "expected a division by zero";
  } catch (const FloatingPointError& error) {
    EXPECT_STREQ(error.what(), "Floating point division by zero");
  }
  EXPECT_EQ(rig.path.points, (Points{{0, 5}, {2.5, 7.5}}));
  EXPECT_EQ(rig.trace.lines.size(), 1u);
  EXPECT_EQ(rig.state.YBegin, 7.5);  // the D step had begun
  EXPECT_EQ(rig.state.K, 1);         // but stored nothing after its draw
  EXPECT_EQ(rig.timeAxis.maximum, 20);
}

// The worked example takes two passes: a budget of two lets it complete, one
// of one ends it before its second pass, with what the first left.
TEST(RunReaction, APassBudgetEndsTheReactionBeforeThePassBeyondIt) {
  for (const std::int64_t most : {1, 2}) {
    ModelRig rig;
    for (double draw : {0.03125, 0.25, 0.03125, 0.25}) rig.draws.Add(draw);
    ReactionContext context = rig.Context();
    context.passes.most = most;
    if (most == 2) {
      EXPECT_TRUE(RunReaction(context, 1));
      EXPECT_EQ(rig.state.N, 2);
      continue;
    }
    try {
      RunReaction(context, 1);
      FAIL() << "expected the pass limit";
    } catch (const PassLimitError& error) {
      EXPECT_STREQ(error.what(), "the reaction did not complete within 1 passes");
    }
    EXPECT_EQ(rig.state.N, 1);
    EXPECT_EQ(rig.path.points.size(), 3u);
    EXPECT_EQ(rig.trace.lines.size(), 2u);
    EXPECT_EQ(rig.draws.Left(), 2u);  // the second pass took no draw
  }
}

// With a1 this large every W step closes almost none of the distance to M:
// the reaction cannot reach A in practice.
TEST(RunReaction, CheckpointsHearOfALongReactionAndMayEndIt) {
  ModelRig rig;
  rig.texts.Set(ParameterId::A1, "1e100");
  MersenneUniformSource generator(3);
  for (std::int64_t draw = 0; draw < 8 * kPassesPerCheckpoint; ++draw) {
    rig.draws.Add(generator.NextUniform());
  }
  ReactionContext context = rig.Context();
  context.display.trace = nullptr;
  std::vector<std::int64_t> heard;
  context.passes.checkpoint = [&heard](std::int64_t passes) {
    heard.push_back(passes);
    if (passes == 3 * kPassesPerCheckpoint) throw std::runtime_error("enough");
  };
  EXPECT_THROW(RunReaction(context, 1), std::runtime_error);
  EXPECT_EQ(heard, (std::vector<std::int64_t>{kPassesPerCheckpoint, 2 * kPassesPerCheckpoint,
                                              3 * kPassesPerCheckpoint}));
  EXPECT_EQ(rig.state.N, 3 * kPassesPerCheckpoint);
}

TEST(RunReaction, AnOverflowingFormulaIsAnErrorNotAnInfinity) {
  ModelRig rig;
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

}  // namespace
}  // namespace inhibition
