// The line of a series as drawn: reduced to at most two segments a pixel
// column, it must light the same pixels as drawing every segment.

#include "chart/line_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace inhibition {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Lights the pixels of a segment, both ends included (Bresenham).
void Rasterise(const PixelSegment& segment, Pixels& pixels) {
  int x = segment.from.x;
  int y = segment.from.y;
  // With dx positive and dy negative, one loop serves all directions. From (0, 0) to (3, 1) they
  // are 3 and -1, error starts at 2, and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  const int dx = std::abs(segment.to.x - x);
  const int dy = -std::abs(segment.to.y - y);
  const int stepX = x < segment.to.x ? 1 : -1;
  const int stepY = y < segment.to.y ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    pixels.insert({x, y});
    // Tested after the insertion, so the last pixel is lit too, and a segment within one pixel
    // lights just that one.
    if (x == segment.to.x && y == segment.to.y) return;
    // Taken once for both tests below: a diagonal step changes x and y together, and the second
    // test must not see the error changed by the first.
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

// A set drops repeated pixels and their order, so two lists of segments compare equal when they
// light the same pixels, however they are divided.
Pixels PixelsOf(const std::vector<PixelSegment>& segments) {
  Pixels pixels;
  for (const PixelSegment& segment : segments) Rasterise(segment, pixels);
  return pixels;
}

// Every segment between consecutive points, snapped and clipped alike.
Pixels EverySegment(const PointSeries& series, const PlotMapping& mapping) {
  std::vector<PixelSegment> segments;
  const auto column = [&](std::size_t i) { return SnapToPixel(mapping.x.ToPixel(series.Xs()[i])); };
  const auto row = [&](std::size_t i) { return SnapToPixel(mapping.y.ToPixel(series.Ys()[i])); };
  // Starts at the second point, so a series with none or one gives no segments.
  for (std::size_t i = 1; i < series.Count(); ++i) {
    // A segment that misses the area gives no value and is left out.
    if (auto clipped = ClipSegment(column(i - 1), row(i - 1), column(i), row(i), mapping.area)) {
      segments.push_back(*clipped);
    }
  }
  return PixelsOf(segments);
}

// A chart whose ranges put the points 0 to 100 wide and high into a plot area
// of 41 by 31 pixels, unless a case zooms.
struct ReductionCase {
  const char* name;
  // Adds the points of the case to the empty series.
  std::function<void(PointSeries&)> fill;
  double xLow = 0;
  double xHigh = 100;
  double yLow = 0;
  double yHigh = 100;
};

class Reduction : public ::testing::TestWithParam<ReductionCase> {
 protected:
  // The ends are set here without automatic flags, so points far outside do not widen the ranges.
  // The single SeriesStyle gives the chart the one series that fill writes to.
  Reduction()
      : chart_("t", AxisSetup{"x", GetParam().xLow, GetParam().xHigh, {}},
               AxisSetup{"y", GetParam().yLow, GetParam().yHigh, {}}, {SeriesStyle{0x0000FF}}) {
    GetParam().fill(chart_.Series(0));
  }
  Chart chart_;
};

TEST_P(Reduction, LightsThePixelsOfEverySegment) {
  const PlotMapping mapping = MapPlot(chart_, PixelRect{10, 5, 50, 35});
  std::vector<PixelSegment> reduced;
  ReduceLine(chart_.Series(0), mapping, reduced);

  EXPECT_EQ(PixelsOf(reduced), EverySegment(chart_.Series(0), mapping));
  // The edges belong to the area, so columns 10 to 50 are 41 and the limit is 83 segments, against
  // 2999 between the points of DenseWalk.
  EXPECT_LE(reduced.size(), 2 * 41 + 1);
  for (const PixelSegment& segment : reduced) {
    EXPECT_TRUE(mapping.area.Contains(segment.from) && mapping.area.Contains(segment.to));
  }
}

// The fixed seed repeats the same walk on each run with the same standard library. The x values
// rise evenly from 0 and stop one step short of 100; y starts at 50 and is not bounded, so large
// steps can leave the plot area.
void RandomWalk(PointSeries& series, int points, double step, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> move(-step, step);
  double y = 50;
  for (int i = 0; i < points; ++i) {
    y += move(random);
    series.AddXY(100.0 * i / points, y);
  }
}

// The walks range from about 73 points a column (3000 over 41) to fewer points than columns (25).
// In the zoomed case the points are 0.005 apart, so some 160 fall within 40.3 to 41.1 and the
// others lie on either side.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reduction,
    ::testing::Values(ReductionCase{"DenseWalk", [](PointSeries& s) { RandomWalk(s, 3000, 4, 1); }},
                      ReductionCase{"WalkThroughTopAndBottom",
                                    [](PointSeries& s) { RandomWalk(s, 3000, 30, 2); }},
                      ReductionCase{"SparseWalk", [](PointSeries& s) { RandomWalk(s, 25, 30, 3); }},
                      ReductionCase{"ZoomedIntoADenseWalk",
                                    [](PointSeries& s) { RandomWalk(s, 20000, 6, 4); }, 40.3, 41.1,
                                    30, 70},
                      ReductionCase{"StepsAtEqualX",
                                    [](PointSeries& s) {
                                      // Five points in one column, where the first, last, lowest
                                      // and highest all differ: the line enters at 10, reaches 90
                                      // and leaves at 50.
                                      for (double y : {10, 90, 20, 80, 50}) s.AddXY(30, y);
                                      s.AddXY(31, 0);
                                      s.AddXY(31, 100);
                                      s.AddXY(70, 40);
                                    }},
                      ReductionCase{"PointsFarOutsideEitherSide",
                                    [](PointSeries& s) {
                                      s.AddXY(-1e9, 20);
                                      s.AddXY(-500, 300);
                                      s.AddXY(30, 60);
                                      // Hundreds of billions of pixels away, more than a 32-bit
                                      // int holds, so clipping has to come before the conversion
                                      // to int.
                                      s.AddXY(60, -1e12);
                                      s.AddXY(400, 50);
                                      s.AddXY(1e9, 70);
                                    }},
                      ReductionCase{"CrossingWithoutAPointInside",
                                    [](PointSeries& s) {
                                      // No point is inside, yet the line passes through: it is at
                                      // about 23 where x is 0 and at about 97 where x is 100.
                                      s.AddXY(-100, -50);
                                      s.AddXY(200, 170);
                                    }},
                      ReductionCase{"AllLeftOfTheArea",
                                    [](PointSeries& s) {
                                      s.AddXY(-300, 20);
                                      s.AddXY(-200, 80);
                                    }},
                      ReductionCase{"TwoPointsOnOnePixel",
                                    [](PointSeries& s) {
                                      // A tenth of a unit is at most 0.04 pixels here, so both
                                      // ends fall on the same pixel, which must still be lit.
                                      s.AddXY(50, 50);
                                      s.AddXY(50.1, 50.1);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reduction, OnePointDrawsNoLine) {
  Chart chart("t", AxisSetup{"x", 0, 100, {}}, AxisSetup{"y", 0, 100, {}}, {SeriesStyle{}});
  chart.Series(0).AddXY(50, 50);
  std::vector<PixelSegment> reduced;
  ReduceLine(chart.Series(0), MapPlot(chart, {0, 0, 100, 100}), reduced);
  EXPECT_TRUE(reduced.empty());
}

TEST(Reduction, LongSeriesGivesAtMostTwoSegmentsAColumn) {
  Chart chart("t", AxisSetup{"x", 0, 100, {}}, AxisSetup{"y", 0, 100, {}}, {SeriesStyle{}});
  // About 4000 points for each of the 100 columns, so the limit of 200 depends on the width and
  // not on the length of the series.
  RandomWalk(chart.Series(0), 400000, 3, 5);
  const PixelRect area{0, 0, 99, 49};
  std::vector<PixelSegment> reduced;
  ReduceLine(chart.Series(0), MapPlot(chart, area), reduced);
  EXPECT_LE(reduced.size(), 2u * 100);
}

TEST(ClipSegment, CutsAtTheEdgesAndKeepsInsideSegmentsExactly) {
  const PixelRect area{10, 10, 20, 20};
  EXPECT_EQ(ClipSegment(12, 13, 18, 19, area), (PixelSegment{{12, 13}, {18, 19}}));
  // Cut to columns 10 and 20, both of which still belong to the area.
  EXPECT_EQ(ClipSegment(0, 15, 30, 15, area), (PixelSegment{{10, 15}, {20, 15}}));
  EXPECT_EQ(ClipSegment(15, -1e300, 15, 1e300, area), (PixelSegment{{15, 10}, {15, 20}}));
  // Its rows span the area, but it ends at column 9, one short of the left edge.
  EXPECT_EQ(ClipSegment(0, 0, 9, 30, area), std::nullopt);
  // An infinite end gives no segment at all, not one cut at the edge.
  EXPECT_EQ(ClipSegment(0, 0, INFINITY, 15, area), std::nullopt);
}

TEST(MarkerCentres, AreThePixelsOfThePointsInsideThePlotArea) {
  Chart chart("t", AxisSetup{"x", 0, 10, {}}, AxisSetup{"y", 0, 10, {}},
              {SeriesStyle{0xFFFF00, MarkerShape::DownTriangle, 4, 0xFFFF00}});
  // Three of the six lie outside: (-1, 5) falls on column -5, (5, 11) on row -5, and (10.6, 3) on
  // column 111, one past the right edge. The others keep their order.
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {-1, 5}, {0, 0}, {5, 11}, {5, 5}, {10, 10}, {10.6, 3}}) {
    chart.Series(0).AddXY(x, y);
  }
  // 10 pixels a unit: x = 5 + 10 v, y = 105 - 10 v.
  const PlotMapping mapping = MapPlot(chart, {0, 0, 110, 110});
  EXPECT_EQ(MarkerCentres(chart.Series(0), mapping),
            (std::vector<PixelPoint>{{5, 105}, {55, 55}, {105, 5}}));
}

}  // namespace
}  // namespace inhibition
