// The coordinates a fit's search moves in.

#include "study/fit/fit_space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace inhibition::study {
namespace {

using RangeList = std::vector<std::pair<ParameterId, ParameterRange>>;

std::vector<FreeParameter> FreeOf(const char* list, const char* bounds) {
  return FreeParameters(ParseFreeParameters(list), *bounds ? ParseBounds(bounds) : RangeList{},
                        {.leastTime = 5});
}

struct SpaceCase {
  const char* name;
  const char* free;
  std::vector<double> values;
  // The coordinate of a0 (or of the parameter at that place), when it is the
  // stationary mean's.
  std::size_t meanAt;
  double mean;
};

class SearchSpaces : public ::testing::TestWithParam<SpaceCase> {};

// Values go to coordinates and back unchanged (to rounding), and with A
// and a0 free, a0's coordinate is the logarithm of A (1 + a1 / a0).
TEST_P(SearchSpaces, PointsAndValuesRoundTrip) {
  const SpaceCase& c = GetParam();
  const SearchSpace space(FreeOf(c.free, ""), 1);
  const std::vector<double> x = space.Point(c.values);
  EXPECT_NEAR(x[c.meanAt], std::log(c.mean), 1e-12);  // on a grid of 2^-40
  const std::vector<double> back = space.Values(x);
  ASSERT_EQ(back.size(), c.values.size());
  for (std::size_t i = 0; i < back.size(); ++i)
    EXPECT_NEAR(back[i], c.values[i], 1e-10 * c.values[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Fit, SearchSpaces,
    ::testing::Values(SpaceCase{"TheDefaultFour", "A,a0,c1,c0", {4, 0.8, 0.5, 0.4}, 1, 9},
                      SpaceCase{"WithA1Free", "A,a1,a0", {4, 2, 0.5}, 2, 20},
                      SpaceCase{"WithoutA", "a0,c0", {0.5, 0.4}, 0, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// The mean's range runs from the least A with the largest a0 to the largest
// A with the least a0; a mean inside it that no a0 in range gives puts a0 at
// the nearer bound, and A stays where it was.
TEST(Fit, AMeanBeyondA0sRangeHoldsA0AtItsBound) {
  const SearchSpace space(FreeOf("A,a0", "A=1:4,a0=0.5:2"), 1);
  const auto [low, high] = space.Bounds();
  EXPECT_NEAR(low[1], std::log(1 * (1 + 1 / 2.0)), 1e-12);
  EXPECT_NEAR(high[1], std::log(4 * (1 + 1 / 0.5)), 1e-12);
  struct Case {
    const char* name;
    double mean;
    double a0;
  };
  const Case cases[] = {{"too long for the least a0", 11, 0.5},
                        {"too short for the largest a0", 2.5, 2},
                        {"at or below A", 1.5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> values = space.Values({std::log(2.0), std::log(c.mean)});
    EXPECT_DOUBLE_EQ(values[0], 2);
    EXPECT_DOUBLE_EQ(values[1], c.a0);
  }
}

// The varying parameters take a place for each condition where they stood,
// each with the parameter's range; the shared ones keep theirs.
TEST(Fit, JointFreeParametersGiveEachConditionItsOwnPlaces) {
  const std::vector<FreeParameter> joint =
      JointFree(FreeOf("A,a0,c1,c0", "c1=0.5:2"), ParseParameterList("c0,c1", "--vary"),
                {"speed", "accuracy"});
  std::vector<std::string> labels;
  for (const FreeParameter& parameter : joint) labels.push_back(FreeLabel(parameter));
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "a0", "c1[speed]", "c1[accuracy]", "c0[speed]",
                                              "c0[accuracy]"}));
  EXPECT_EQ(joint[3].range.low, 0.5);
  EXPECT_EQ(joint[3].range.high, 2);
}

// Given each condition's shortest time, a varying A takes its own
// condition's default range, a hundredth of that time to it; a given range
// and a shared A keep theirs.
TEST(Fit, AVaryingAFollowsItsConditionsShortestTime) {
  struct Case {
    const char* name;
    const char* vary;
    const char* bounds;
    std::vector<std::pair<double, double>> ranges;  // of each A, in order
  };
  const Case cases[] = {{"A varies", "A", "", {{0.05, 5}, {0.08, 8}}},
                        {"A varies in given bounds", "A", "A=1:4", {{1, 4}, {1, 4}}},
                        {"a0 varies", "a0", "", {{0.05, 5}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FreeParameter> joint = JointFree(
        FreeOf("A,a0", c.bounds), ParseParameterList(c.vary, "--vary"), {"x", "y"}, {5, 8});
    std::vector<std::pair<double, double>> ranges;
    for (const FreeParameter& parameter : joint) {
      if (parameter.id == ParameterId::Acrit) {
        ranges.emplace_back(parameter.range.low, parameter.range.high);
      }
    }
    EXPECT_EQ(ranges, c.ranges);
  }
}

struct JointSpaceCase {
  const char* name;
  const char* vary;
  std::vector<double> values;  // a1 = 1
  // Each coordinate that is a stationary mean: its place and the mean.
  std::vector<std::pair<std::size_t, double>> means;
};

class JointSearchSpaces : public ::testing::TestWithParam<JointSpaceCase> {};

// Each a0 takes its condition's stationary mean, A (1 + a1 / a0) with that
// condition's A, and a shared a0 the first condition's: with a0 varying, a
// step along the shared A keeps every condition's mean. Values go to
// coordinates and back unchanged.
TEST_P(JointSearchSpaces, EachA0TakesItsConditionsMean) {
  const JointSpaceCase& c = GetParam();
  const SearchSpace space(
      JointFree(FreeOf("A,a0", "A=1:5"), ParseParameterList(c.vary, "--vary"), {"x", "y"}), 1);
  const std::vector<double> x = space.Point(c.values);
  for (const auto& [place, mean] : c.means) EXPECT_NEAR(x[place], std::log(mean), 1e-12) << place;
  const std::vector<double> back = space.Values(x);
  ASSERT_EQ(back.size(), c.values.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    EXPECT_NEAR(back[i], c.values[i], 1e-10 * c.values[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Fit, JointSearchSpaces,
                         ::testing::Values(
                             // A, a0[x], a0[y]: means 2 (1 + 2) and 2 (1 + 1 / 2).
                             JointSpaceCase{"A0Varies", "a0", {2, 0.5, 2}, {{1, 6}, {2, 3}}},
                             // A[x], A[y], a0[x], a0[y].
                             JointSpaceCase{"BothVary", "A,a0", {2, 3, 0.5, 2}, {{2, 6}, {3, 4.5}}},
                             // A[x], A[y], a0: the first condition's mean.
                             JointSpaceCase{"AVaries", "A", {2, 3, 0.5}, {{2, 6}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fit, VaryingParametersMustBeFreeAndKnown) {
  struct Case {
    const char* name;
    const char* vary;
    std::string message;
  };
  const Case cases[] = {
      {"NotFree", "c1,M",
       "--vary: M is not free, so it cannot vary by condition (the free ones: a0 c1)"},
      {"Unknown", "c1,zz", "--vary: 'zz' is not a parameter (A, a1, a0, c1, c0, M, y0)"},
      {"Twice", "c1,c1", "--vary names 'c1' twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      JointFree(FreeOf("a0,c1", ""), ParseParameterList(c.vary, "--vary"), {"x", "y"});
      ADD_FAILURE() << "not refused";
    } catch (const FitSpaceError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace inhibition::study
