/*
 * Runs reactions through a ReactionRig, one per Click, and checks what each leaves in the
 * reaction-time, marker, mean and path series and in the reaction number. Scripted draws make the
 * results exact enough to compare bit for bit. The level carried from one click starts the next,
 * until a new series goes back to Y0. A click that fails must leave the recorded times and the
 * number as they were. The clock seed is tested apart, against the system clock.
 */
#include "series/reaction_series.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "model/errors.h"
#include "support/reaction_rig.h"

namespace inhibition {
namespace {

using testing::Contents;
using ::testing::ElementsAre;
using testing::Points;
using testing::ReactionRig;

// A D draw of 0.25 takes twice the time of one of 0.5, so 4 ln 2 = 2.7725887. The time is 5 + 4 ln
// 2 and the carried level 5 + 5 - 4 ln 2. Hexadecimal fixes every bit, which EXPECT_EQ needs.
constexpr double kFirstTime = 0x1.f17217f7d1cf8p+2;   // 7.7725887...
constexpr double kFirstCarry = 0x1.ce8de8082e308p+2;  // 7.2274113...

// Clicks of "Start Reaction Time" with scripted draws: the first reaction is
// the worked example; every later W draw of 0 takes Y straight to M, every
// D draw of 0.5 takes 2 ln 2 of time.
class ReactionSeriesTest : public ::testing::Test {
 protected:
  ReactionSeriesTest() {
    for (double draw : {0.03125, 0.25, 0.03125, 0.25}) rig.draws.Add(draw);
    for (int pass = 0; pass < 100; ++pass) {
      rig.draws.Add(0);
      rig.draws.Add(0.5);
    }
  }
  // Call this only after a click that filled the path. The first point is the start here because
  // no test starts above M, where points at smaller times would come before it.
  double FirstPathLevel() const { return rig.path.Ys().front(); }
  ReactionRig rig;
};

TEST_F(ReactionSeriesTest, TheFirstClickRecordsReactionMarkerAndMean) {
  ASSERT_TRUE(rig.Click());
  EXPECT_EQ(Contents(rig.reactionTimes), (Points{{1, kFirstTime}}));
  EXPECT_EQ(Contents(rig.marker), (Points{{kFirstTime, 0}}));
  EXPECT_EQ(Contents(rig.means), (Points{{1, 10}}));
  // This is the number the next reaction will get, so after one reaction it is already 2.
  EXPECT_EQ(rig.reactions.ReactionNumber, 2);
  EXPECT_EQ(FirstPathLevel(), 5);
}

TEST_F(ReactionSeriesTest, LaterClicksChainAndKeepOnlyTheLatestMarker) {
  ASSERT_TRUE(rig.Click());
  ASSERT_TRUE(rig.Click());
  EXPECT_EQ(FirstPathLevel(), kFirstCarry);
  const double secondTime = rig.state.XValue;
  EXPECT_EQ(Contents(rig.reactionTimes), (Points{{1, kFirstTime}, {2, secondTime}}));
  EXPECT_EQ(Contents(rig.marker), (Points{{secondTime, 0}}));
  EXPECT_EQ(Contents(rig.means), (Points{{1, 10}, {2, 10}}));
  EXPECT_EQ(rig.reactions.ReactionNumber, 3);
}

TEST_F(ReactionSeriesTest, ANewSeriesStartsAgainAtY0AndNumberOne) {
  ASSERT_TRUE(rig.Click());
  rig.session.BeginNewSeries();
  rig.session.BeginNewSeries();  // twice is once
  EXPECT_TRUE(rig.reactionTimes.Empty());
  EXPECT_TRUE(rig.means.Empty());
  EXPECT_EQ(rig.marker.Count(), 1u);  // the last reaction stays on show
  EXPECT_EQ(rig.path.Count(), 5u);
  // The old carry is still stored, yet the next click must start at 5 and not at 7.2274113.
  EXPECT_EQ(rig.state.CarryY, kFirstCarry);
  ASSERT_TRUE(rig.Click());
  EXPECT_EQ(FirstPathLevel(), 5);
  EXPECT_THAT(rig.reactionTimes.Xs(), ElementsAre(1));
}

TEST_F(ReactionSeriesTest, AFailedValidationRecordsNothing) {
  ASSERT_TRUE(rig.Click());
  rig.texts.Set(ParameterId::M, "0");
  EXPECT_FALSE(rig.Click());
  // With M at 0 the Y0 of 5 is too large as well, so one bad text gives two messages, in this
  // order.
  EXPECT_EQ((std::vector<testing::ReportedMessage>{{"M less then or equal to 0", ParameterId::M},
                                                   {"Y0 larger then M", ParameterId::Y0}}),
            rig.reporter.messages);
  // The failed click has emptied marker and path, while the recorded time, the number and the
  // carried level remain for the next good click.
  EXPECT_TRUE(rig.marker.Empty());
  EXPECT_TRUE(rig.path.Empty());
  EXPECT_EQ(rig.reactionTimes.Count(), 1u);
  EXPECT_EQ(rig.reactions.ReactionNumber, 2);
  rig.texts.Set(ParameterId::M, "10");
  ASSERT_TRUE(rig.Click());
  EXPECT_THAT(rig.reactionTimes.Xs(), ElementsAre(1, 2));
  EXPECT_EQ(FirstPathLevel(), kFirstCarry);
}

TEST_F(ReactionSeriesTest, AFailedFirstClickStillStartsTheSeriesAtY0) {
  rig.texts.Set(ParameterId::Acrit, "-1");
  EXPECT_FALSE(rig.Click());
  rig.texts.Set(ParameterId::Acrit, "5");
  ASSERT_TRUE(rig.Click());
  EXPECT_EQ(FirstPathLevel(), 5);
  EXPECT_EQ(rig.state.XValue, kFirstTime);  // no draw was taken by the failure
}

TEST_F(ReactionSeriesTest, AnErrorInTheReactionRecordsNothing) {
  ASSERT_TRUE(rig.Click());
  // 1e400 is beyond the largest double, about 1.8e308; the click then throws, where a failed
  // validation returns false.
  rig.texts.Set(ParameterId::C1, "1e400");
  EXPECT_THROW(rig.Click(), FloatingPointError);
  EXPECT_TRUE(rig.marker.Empty());
  EXPECT_EQ(rig.reactionTimes.Count(), 1u);
  EXPECT_EQ(rig.reactions.ReactionNumber, 2);
}

TEST_F(ReactionSeriesTest, TheMeanFollowsParameterChangesWithinASeries) {
  ASSERT_TRUE(rig.Click());
  rig.texts.Set(ParameterId::A1, "3");  // mean 3 / 1 * 5 + 5
  ASSERT_TRUE(rig.Click());
  EXPECT_THAT(rig.means.Ys(), ElementsAre(10, 20));
}

// The reaction number counts on past the largest 32-bit integer.
TEST_F(ReactionSeriesTest, ReactionNumbersGoOnPastTwoToTheThirtyOne) {
  ASSERT_TRUE(rig.Click());
  rig.reactions.ReactionNumber = 2147483647;
  ASSERT_TRUE(rig.Click());
  ASSERT_TRUE(rig.Click());
  EXPECT_THAT(rig.reactionTimes.Xs(), ElementsAre(1, 2147483647.0, 2147483648.0));
  EXPECT_EQ(rig.reactions.ReactionNumber, 2147483649);
}

// The milliseconds since midnight (UTC) of the system clock, read between two
// readings of that clock (a reading across midnight is taken again).
TEST(ClockSeed, IsTheTimeOfDayInMilliseconds) {
  using namespace std::chrono;
  // Subtracting the last UTC midnight leaves the time of day, cut to whole milliseconds:
  // 00:00:01.5 gives 1500.
  const auto millisecondsToday = [] {
    const auto now = system_clock::now();
    return duration_cast<milliseconds>(now - floor<days>(now)).count();
  };
  for (;;) {
    const auto before = millisecondsToday();
    const std::uint32_t seed = ClockSeed();
    const auto after = millisecondsToday();
    if (after < before) continue;  // midnight passed
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    EXPECT_LT(seed, 24u * 60 * 60 * 1000);
    break;
  }
}

}  // namespace
}  // namespace inhibition
