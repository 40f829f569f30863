#include "study/formats/ordered_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/round_trip_text.h"

namespace inhibition::study {
namespace {

using Path = std::vector<std::pair<double, double>>;

// The lines of the path in a chart's order: a stable sort by x.
std::string ChartOrder(Path path) {
  std::stable_sort(path.begin(), path.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string text;
  for (const auto& [x, y] : path) text += RoundTrip(x) + "," + RoundTrip(y) + "\n";
  return text;
}

// The points passed on, as the lines of ChartOrder.
class PathLines : public PointSeriesPort {
 public:
  void Clear() override {}
  void AddXY(double x, double y) override { text += RoundTrip(x) + "," + RoundTrip(y) + "\n"; }
  std::string text;
};

// The path passed on as a replay passes it on: checked, then through the
// window when the check holds, else whole.
std::string Written(const Path& path, std::size_t window, bool* windowHeld = nullptr) {
  PathWindowCheck check(window);
  for (const auto& [x, y] : path) check.AddXY(x, y);
  if (windowHeld) *windowHeld = check.Holds();
  PathLines out;
  OrderedPathWriter writer(out, check.Holds() ? window : SIZE_MAX);
  for (const auto& [x, y] : path) writer.AddXY(x, y);
  writer.Flush();
  return out.text;
}

struct PathCase {
  const char* name;
  Path path;
  bool windowHolds;
};

class OrderedPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(OrderedPath, ComesOutInTheChartsOrder) {
  bool held = false;
  EXPECT_EQ(Written(GetParam().path, 3, &held), ChartOrder(GetParam().path));
  EXPECT_EQ(held, GetParam().windowHolds);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OrderedPath,
    ::testing::Values(
        PathCase{"Ascending", {{0, 5}, {1, 6}, {2, 4}, {3, 5}}, true},
        PathCase{"EqualXKeepTheirOrder", {{0, 5}, {1, 6}, {1, 7}, {1, 2}, {2, 1}}, true},
        // The completing pass's D point, rounded one step below its W point.
        PathCase{"CompletionRoundedDown",
                 {{0, 5}, {2.5, 7.5}, {10.137485331689147, 4.8}, {10.137485331689145, 4.8}},
                 true},
        PathCase{"BackWithinTheWindow", {{0, 1}, {4, 2}, {5, 3}, {6, 4}, {4.5, 5}, {7, 6}}, true},
        // A start above M: W steps run back before every earlier point.
        PathCase{"BackBeyondTheWindow",
                 {{0, 9}, {1, 8}, {2, 7}, {3, 6}, {4, 5}, {-1, 4}, {-2, 3}, {5, 2}},
                 false},
        PathCase{"Empty", {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Paths whose points go back by random amounts: the window's result is the
// chart's order whenever the check holds, and the whole path's otherwise.
TEST(OrderedPath, RandomStepsBackComeOutInTheChartsOrder) {
  std::mt19937_64 random(17);
  std::uniform_int_distribution<int> step(-4, 10);
  int held = 0;
  for (int trial = 0; trial < 200; ++trial) {
    Path path;
    double x = 0;
    for (int i = 0; i < 300; ++i) {
      x += step(random);
      path.emplace_back(x, i);
    }
    bool windowHeld = false;
    EXPECT_EQ(Written(path, 8, &windowHeld), ChartOrder(path)) << "trial " << trial;
    held += windowHeld;
  }
  EXPECT_GT(held, 0);
  EXPECT_LT(held, 200);
}

}  // namespace
}  // namespace inhibition::study
