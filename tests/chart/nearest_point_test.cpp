// The point under the pointer: nearest within reach, as drawn, found in the
// columns around the pointer only.

#include "chart/nearest_point.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace inhibition {
namespace {

// The upper chart's ranges (0 to 26 and 0 to 25, widened by 4 pixels) at 10
// pixels a unit: x = 50 + 10 v, y = 274 - 10 v.
constexpr PixelRect kArea{46, 20, 314, 278};
constexpr int kReach = 4;

struct NearCase {
  const char* name;
  std::vector<std::pair<double, double>> points;
  PixelPoint pointer;
  std::optional<DrawnPoint> nearest;
};

class Nearest : public ::testing::TestWithParam<NearCase> {};

TEST_P(Nearest, IsTheClosestDrawnPointWithinReach) {
  const auto chart = MakeReactionTimeChart();
  for (const auto& [x, y] : GetParam().points) chart->Series(0).AddXY(x, y);
  EXPECT_EQ(NearestPoint(chart->Series(0), MapPlot(*chart, kArea), GetParam().pointer, kReach),
            GetParam().nearest);
}

// (5, 10) is drawn at (100, 174); (5.6, 10) at (106, 174).
INSTANTIATE_TEST_SUITE_P(
    Table, Nearest,
    ::testing::Values(
        NearCase{"OnThePoint", {{5, 10}}, {100, 174}, DrawnPoint{0, {100, 174}}},
        NearCase{"WithinTheReach", {{5.01, 10}}, {104, 174}, DrawnPoint{0, {100, 174}}},
        NearCase{"PastTheReach", {{4.99, 10}}, {104, 174}, std::nullopt},
        NearCase{"DiagonallyPastTheReach", {{5, 10}}, {103, 177}, std::nullopt},
        NearCase{"TheCloserOfTwo", {{5, 10}, {5.6, 10}}, {104, 174}, DrawnPoint{1, {106, 174}}},
        NearCase{"SnappedAsDrawn", {{5.04, 10.04}}, {100, 174}, DrawnPoint{0, {100, 174}}},
        NearCase{"OnlyInsideThePlotArea", {{26.6, 10}}, {314, 174}, std::nullopt},
        NearCase{"EmptySeries", {}, {100, 174}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Every pointer position over a dense random path gives the point that a scan
// of the whole series gives, also beside the plot area's edges.
TEST(Nearest, AgreesWithAScanOfEveryPoint) {
  const auto chart = MakeInhibitionChart();
  chart->LeftAxis().SetMaximum(10);
  PointSeries& path = chart->Series(0);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> step(0, 0.004);
  std::uniform_real_distribution<double> level(0, 10);
  for (double x = 0; x < 25; x += step(random)) path.AddXY(x, level(random));
  chart->ComputeAutomaticEnds();
  const PlotMapping mapping = MapPlot(*chart, kArea);

  const auto scan = [&](PixelPoint at) {
    std::optional<std::size_t> best;
    double bestSquared = kReach * kReach;
    for (std::size_t i = 0; i < path.Count(); ++i) {
      const double dx = mapping.x.ToPixel(path.Xs()[i]) - at.x;
      const double dy = mapping.y.ToPixel(path.Ys()[i]) - at.y;
      if (dx * dx + dy * dy < bestSquared) {
        best = i;
        bestSquared = dx * dx + dy * dy;
      }
    }
    return best;
  };
  int found = 0;
  for (int x = kArea.left - 3; x <= kArea.right + 3; x += 7) {
    for (int y = kArea.top - 3; y <= kArea.bottom + 3; y += 13) {
      const auto nearest = NearestPoint(path, mapping, {x, y}, kReach);
      ASSERT_EQ(nearest ? std::optional(nearest->index) : std::nullopt, scan({x, y}))
          << x << ", " << y;
      found += nearest.has_value();
    }
  }
  EXPECT_GT(found, 100);
}

}  // namespace
}  // namespace inhibition
