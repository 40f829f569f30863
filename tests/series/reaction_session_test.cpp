#include "series/reaction_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "chart/axis.h"
#include "model/errors.h"
#include "support/reaction_rig.h"

namespace inhibition {
namespace {

using testing::Contents;
using testing::Points;
using testing::ReactionRig;

TEST(ReactionSession, ARefusedAxisEndStopsTheReactionAfterTheSettingsBeforeIt) {
  ReactionRig rig;
  rig.reactionNumberAxis.Place(-10, -5);  // scrolled wholly below 0
  EXPECT_THROW(rig.Click(), AxisRangeError);
  EXPECT_EQ(rig.timeAxis.Maximum(), 20);
  EXPECT_EQ(rig.inhibitionAxis.Maximum(), 10);
  EXPECT_EQ(rig.reactionTimeAxis.Maximum(), 25);
  EXPECT_TRUE(rig.path.Empty());
  EXPECT_EQ(rig.draws.taken, 0);
}

// After M was lowered below the level a series carries, W steps run backwards
// in time until D steps bring the level under M.
TEST(ReactionSession, AStartAboveMInsertsPointsAtSmallerTimes) {
  ReactionRig rig;
  rig.session.ContinueFrom(7.5);
  rig.texts.Set(ParameterId::M, "6");
  rig.draws.Add(0.125);  // W: P = 0.125^(1/3) = 0.5, WTerm = -0.75
  for (int pass = 0; pass < 20; ++pass) {
    rig.draws.Add(0.25);
    rig.draws.Add(0);
  }
  ASSERT_TRUE(rig.Click());
  const Points path = Contents(rig.path);
  EXPECT_EQ(path[0], std::make_pair(-0.75, 6.75));
  EXPECT_EQ(path[1], std::make_pair(0.0, 7.5));
  EXPECT_TRUE(std::is_sorted(rig.path.Xs().begin(), rig.path.Xs().end()));
  EXPECT_GE(rig.state.Asom, 5);
  EXPECT_EQ(rig.path.Count(), 2u * rig.state.N + 1);
  EXPECT_EQ(rig.session.StartLevel(), 7.5);
}

// A session that keeps only the start of each path records the same
// reactions, in memory that does not grow with them.
TEST(ReactionSession, KeepingOnlyStartsGivesTheSameReactions) {
  ReactionRig all;
  testing::TypedTexts texts;
  testing::RecordingReporter reporter;
  ReactionSession startOnly(
      {.input = texts, .reporter = reporter, .keeping = PointKeeping::StartOnly});
  MersenneUniformSource first(7);
  MersenneUniformSource second(7);
  all.session.UseDraws(first);
  startOnly.UseDraws(second);
  for (int click = 0; click < 3; ++click) {
    ASSERT_TRUE(all.Click());
    ASSERT_TRUE(startOnly.StartReaction());
    EXPECT_EQ(startOnly.State().XValue, all.state.XValue);
    EXPECT_EQ(startOnly.StartLevel(), all.session.StartLevel());
    EXPECT_EQ(startOnly.Series().ReactionPoint.y, all.reactionTimes.Ys().back());
  }
  EXPECT_TRUE(startOnly.InhibitionChart().Series(0).Empty());
  EXPECT_TRUE(startOnly.ReactionTimeChart().Series(0).Empty());
  EXPECT_EQ(all.reactionTimes.Count(), 3u);
}

// A front end that keeps no points still hears each of them, in the order
// added, which is not always the chart's.
TEST(ReactionSession, APathListenerHearsEveryPointAsItIsAdded) {
  testing::TypedTexts texts;
  testing::RecordingReporter reporter;
  testing::RecordingSeries heard;
  ReactionSession session({.input = texts,
                           .reporter = reporter,
                           .keeping = PointKeeping::StartOnly,
                           .pathPoints = &heard});
  testing::ScriptedDraws draws{0.125};  // W: P = 0.5, WTerm = -0.75
  for (int pass = 0; pass < 20; ++pass) {
    draws.Add(0.25);
    draws.Add(0);
  }
  session.UseDraws(draws);
  session.ContinueFrom(7.5);
  texts.Set(ParameterId::M, "6");  // the first W step runs back in time
  ASSERT_TRUE(session.StartReaction());
  ASSERT_GE(heard.points.size(), 3u);
  EXPECT_EQ(heard.points[0], std::make_pair(0.0, 7.5));
  EXPECT_EQ(heard.points[1], std::make_pair(-0.75, 6.75));
  EXPECT_EQ(heard.points.size(), 2u * session.State().N + 1);
  EXPECT_TRUE(session.InhibitionChart().Series(0).Empty());
}

// The draws, the separator and the pass budget set between two reactions are
// those of the second.
TEST(ReactionSession, SettingsMadeBetweenReactionsHoldForTheNext) {
  testing::TypedTexts texts;
  testing::RecordingReporter reporter;
  ReactionSession session({.input = texts, .reporter = reporter});
  MersenneUniformSource generator(7);
  session.UseDraws(generator);
  ASSERT_TRUE(session.StartReaction());

  testing::ScriptedDraws none;
  session.UseDraws(none);
  EXPECT_THROW(session.StartReaction(), std::logic_error);  // ran out of draws
  session.UseDraws(generator);

  session.SetPassBudget({.most = 0});
  EXPECT_THROW(session.StartReaction(), PassLimitError);
  session.SetPassBudget({});

  // "0.5" is no number under ",": c1 and c0 keep their values, with a message each.
  session.SetDecimalSeparator(",");
  EXPECT_TRUE(session.StartReaction());
  EXPECT_EQ(reporter.messages.size(), 2u);
  session.SetDecimalSeparator(".");
  EXPECT_TRUE(session.StartReaction());
  EXPECT_EQ(reporter.messages.size(), 2u);
}

}  // namespace
}  // namespace inhibition
