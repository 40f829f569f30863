/*
 * Checks how PointSeries orders, stores and clears its points and how Axis guards its two ends.
 * Each test builds its own RedrawFlag and hands it to the object under test, so the flag shows
 * whether a change asked for a redraw. The insertion cases share one parameterised test, which
 * adds points in arrival order and compares the resulting contents with the expected order; the
 * large, clearing and axis cases stand on their own.
 */
#include "chart/point_series.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "chart/axis.h"
#include "support/series_contents.h"

namespace inhibition {
namespace {

using testing::Contents;
using testing::Points;

struct InsertionCase {
  const char* name;
  Points added;
  Points expected;
};

class PointSeriesInsertion : public ::testing::TestWithParam<InsertionCase> {};

// In FallingXAfterEqualRun, (2, 3) arrives after (3, 0) and must land behind (2, 1) and (2, 2) but
// before (3, 0).
TEST_P(PointSeriesInsertion, KeepsXAscendingAndEqualXInArrivalOrder) {
  RedrawFlag redraw;
  PointSeries series(0x0000FF, redraw);
  for (const auto& [x, y] : GetParam().added) {
    series.AddXY(x, y);
  }
  EXPECT_EQ(Contents(series), GetParam().expected);
  EXPECT_TRUE(redraw.Pending());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointSeriesInsertion,
    ::testing::Values(
        InsertionCase{"EqualXGoesAfter", {{5, 1}, {5, 2}}, {{5, 1}, {5, 2}}},
        InsertionCase{"MiddleX", {{1, 0}, {3, 0}, {2, 4}}, {{1, 0}, {2, 4}, {3, 0}}},
        InsertionCase{"SmallestGoesFirst", {{1, 0}, {3, 0}, {-1, 7}}, {{-1, 7}, {1, 0}, {3, 0}}},
        InsertionCase{"FallingXAfterEqualRun",
                      {{1, 1}, {2, 1}, {2, 2}, {3, 0}, {2, 3}},
                      {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Arrays of megabytes live in huge-page blocks: growing and inserting into
// them keeps every point.
TEST(PointSeries, GrowsIntoLargeBlocksKeepingEveryPoint) {
  RedrawFlag redraw;
  PointSeries series(0x0000FF, redraw);
  constexpr int kPoints = 600'000;  // 4.8 MB a coordinate
  for (int i = 0; i < kPoints; ++i) series.AddXY(i, -i);
  // 0.5 falls between x = 0 and x = 1, so it lands at index 1 and shifts nearly 600,000 points in
  // both arrays.
  series.AddXY(0.5, 7);
  ASSERT_EQ(series.Count(), kPoints + 1u);
  EXPECT_EQ(series.Xs()[1], 0.5);
  EXPECT_EQ(series.Ys()[1], 7);
  EXPECT_EQ(series.Xs().back(), kPoints - 1);
  EXPECT_EQ(series.Ys().back(), 1 - kPoints);
  series.Clear();
  series.AddXY(3, 4);
  EXPECT_EQ(Contents(series), (Points{{3, 4}}));
}

TEST(PointSeries, ClearEmptiesAndMarksForRedraw) {
  RedrawFlag redraw;
  PointSeries series(0xFF0000, redraw);
  series.AddXY(1, 1);
  // Takes the mark left by AddXY, so that the Take at the end can succeed only through Clear.
  redraw.Take();
  series.Clear();
  EXPECT_TRUE(series.Empty());
  EXPECT_TRUE(redraw.Take());
}

TEST(Axis, RefusesEndsThatCross) {
  RedrawFlag redraw;
  Axis axis(-10, -5, {}, redraw);
  // The inner catch checks the text and rethrows, so that EXPECT_THROW can still check the type.
  EXPECT_THROW(
      {
        try {
          axis.SetMinimum(0);
        } catch (const AxisRangeError& error) {
          EXPECT_STREQ(error.what(), "Axis Minimum Value must be <= Maximum");
          throw;
        }
      },
      AxisRangeError);
  EXPECT_EQ(axis.Minimum(), -10);
  axis.SetMinimum(-5);  // equal to the other end is accepted
  EXPECT_EQ(axis.Minimum(), -5);
  try {
    axis.SetMaximum(-6);
    FAIL() << "expected a refusal";
  } catch (const AxisRangeError& error) {
    EXPECT_STREQ(error.what(), "Axis Maximum Value must be >= Minimum");
  }
  EXPECT_EQ(axis.Maximum(), -5);
}

TEST(Axis, SettingAnEndKeepsTheFlagsAndMarksOnlyChanges) {
  RedrawFlag redraw;
  Axis axis(0, 1000, {.AutomaticMinimum = true}, redraw);
  axis.SetMaximum(1000);
  EXPECT_FALSE(redraw.Take());
  axis.SetMaximum(10);
  EXPECT_TRUE(redraw.Take());
  EXPECT_EQ(axis.Flags, (AxisFlags{.AutomaticMinimum = true}));
}

}  // namespace
}  // namespace inhibition
