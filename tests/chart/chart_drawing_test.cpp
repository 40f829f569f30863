// What a drawing computes before it draws: the ends that follow the data,
// the mapping of the widened ranges onto the plot area, and the axis labels.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/axis_ticks.h"
#include "chart/chart.h"
#include "chart/plot_mapping.h"

namespace inhibition {
namespace {

using Points = std::vector<std::pair<double, double>>;

// The tests fill the series through here and check an axis only after ComputeAutomaticEnds(), so
// every change of points is followed by that call.
void Add(PointSeries& series, const Points& points) {
  for (const auto& [x, y] : points) series.AddXY(x, y);
}

// One filling of the inhibition chart's two series, either of which may be empty, and the lower
// end of the left axis that must come out of it.
struct InhibitionEndCase {
  const char* name;
  Points path;    // Series1
  Points marker;  // Series3
  double lowerEnd;
};

class InhibitionAxisLowerEnd : public ::testing::TestWithParam<InhibitionEndCase> {};

TEST_P(InhibitionAxisLowerEnd, IsTheLowestYOfBothSeriesAtEachDrawing) {
  const auto chart = MakeInhibitionChart();
  chart->LeftAxis().SetMaximum(10);
  // A stale lower end of -7 lies below every case's points. If the computation only widened the
  // range it found, each case would keep -7 and fail.
  chart->LeftAxis().Place(-7, chart->LeftAxis().Maximum());  // as an earlier drawing left it
  Add(chart->Series(0), GetParam().path);
  // Series() counts by position, so the marker points, marked Series3 in the case, go in at index
  // 1.
  Add(chart->Series(1), GetParam().marker);

  chart->ComputeAutomaticEnds();

  EXPECT_EQ(chart->LeftAxis().Minimum(), GetParam().lowerEnd);
  EXPECT_EQ(chart->LeftAxis().Maximum(), 10);  // the end the program set
  // The bottom axis keeps 0 to 25 although the points reach no further than x = 7.77: on this
  // chart the data move just the lower end of the left axis.
  EXPECT_EQ(chart->BottomAxis().Minimum(), 0);
  EXPECT_EQ(chart->BottomAxis().Maximum(), 25);
}

// The lowest y wins whichever series holds it: in MarkerBelowPath the path's lowest is 5 and the
// marker's 0 is taken, while in PathDipsBelowZero the path's -3.5 lies under the marker's 0.
// Without a point the end falls to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, InhibitionAxisLowerEnd,
    ::testing::Values(
        InhibitionEndCase{"NoPoint", {}, {}, 0},
        InhibitionEndCase{"PathOnly", {{0, 5}, {2.5, 7.5}, {5.27, 4.72}}, {}, 4.72},
        InhibitionEndCase{"MarkerBelowPath", {{0, 5}, {2.5, 7.5}, {7.77, 7.22}}, {{7.77, 0}}, 0},
        InhibitionEndCase{"PathDipsBelowZero", {{0, 1}, {4, -3.5}, {6, 2}}, {{6, 0}}, -3.5},
        InhibitionEndCase{"MarkerOnly", {}, {{7.77, 0}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One chart goes through three drawings with lower ends -2, 0 and 2. The last one shows that
// neither the cleared -2 nor the 0 of the empty chart lingers as a lower bound.
TEST(AutomaticEnds, ForgetTheLevelsOfClearedPoints) {
  const auto chart = MakeInhibitionChart();
  Add(chart->Series(0), {{0, 5}, {1, -2}});
  chart->ComputeAutomaticEnds();
  ASSERT_EQ(chart->LeftAxis().Minimum(), -2);

  chart->Series(0).Clear();
  chart->ComputeAutomaticEnds();
  EXPECT_EQ(chart->LeftAxis().Minimum(), 0);

  Add(chart->Series(0), {{0, 2}, {1, 3}});
  chart->ComputeAutomaticEnds();
  EXPECT_EQ(chart->LeftAxis().Minimum(), 2);
}

TEST(AutomaticEnds, FollowXOnTheBottomAxisAndBothEndsUnderAutomatic) {
  // The two flags differ: Automatic lets both ends of the bottom axis follow the data,
  // AutomaticMaximum just the upper end of the left one.
  Chart chart("t", AxisSetup{"x", 0, 1, {.Automatic = true}},
              AxisSetup{"y", 0, 1, {.AutomaticMaximum = true}},
              {SeriesStyle{0x0000FF}, SeriesStyle{0xFF0000}});
  Add(chart.Series(0), {{2, 7}, {3, -1}});
  Add(chart.Series(1), {{-4, 9}});

  // The x values 2, 3 and -4 give -4 to 3, one end from each series. The y values 7, -1 and 9 give
  // the upper end 9, and the -1 does not pull the lower end down from 0.
  chart.ComputeAutomaticEnds();

  EXPECT_EQ(chart.BottomAxis().Minimum(), -4);
  EXPECT_EQ(chart.BottomAxis().Maximum(), 3);
  EXPECT_EQ(chart.LeftAxis().Minimum(), 0);  // not flagged: kept
  EXPECT_EQ(chart.LeftAxis().Maximum(), 9);
}

// Widening: each range's ends lie the marker half-size plus one pixel inside
// the plot area's edges, so that markers at the ends are drawn whole.
struct WideningCase {
  const char* name;
  // A case holds the function that makes its chart, not the chart: GoogleTest copies the
  // parameters, and a unique_ptr cannot be copied.
  std::unique_ptr<Chart> (*make)();
  int margin;
};

class Widening : public ::testing::TestWithParam<WideningCase> {};

TEST_P(Widening, PutsTheRangeEndsInsideThePlotArea) {
  const auto chart = GetParam().make();
  chart->ComputeAutomaticEnds();
  const PixelRect area{40, 20, 540, 120};
  const int margin = GetParam().margin;

  const PlotMapping mapping = MapPlot(*chart, area);

  EXPECT_EQ(MarkerMargin(*chart), margin);
  // With a margin of 4 the bottom axis runs from pixel 44 to 536, with 5 from 45 to 535. Pixel
  // rows count downwards, so the left axis has its minimum near area.bottom, at 116 or 115, and
  // its maximum near area.top.
  EXPECT_DOUBLE_EQ(mapping.x.ToPixel(chart->BottomAxis().Minimum()), area.left + margin);
  EXPECT_DOUBLE_EQ(mapping.x.ToPixel(chart->BottomAxis().Maximum()), area.right - margin);
  EXPECT_DOUBLE_EQ(mapping.y.ToPixel(chart->LeftAxis().Minimum()), area.bottom - margin);
  EXPECT_DOUBLE_EQ(mapping.y.ToPixel(chart->LeftAxis().Maximum()), area.top + margin);
  // The way back from a pixel to a value must undo ToPixel().
  EXPECT_DOUBLE_EQ(static_cast<double>(mapping.x.ToValue(area.left + margin)),
                   chart->BottomAxis().Minimum());
}

INSTANTIATE_TEST_SUITE_P(Charts, Widening,
                         ::testing::Values(WideningCase{"ReactionTime", MakeReactionTimeChart, 4},
                                           WideningCase{"Inhibition", MakeInhibitionChart, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapPlot, DrawsCrossedEndsLowUpAndAZeroWidthRangeOneUnitWide) {
  const auto chart = MakeInhibitionChart();
  // The ends are placed by hand and mapped without ComputeAutomaticEnds(), which would set the
  // left axis's lower end anew.
  chart->LeftAxis().Place(12, 10);  // a lower end from the data above the set upper end
  chart->BottomAxis().Place(chart->BottomAxis().Minimum(), 0);  // zero width
  const PixelRect area{0, 0, 110, 110};

  const PlotMapping mapping = MapPlot(*chart, area);

  // The inhibition chart's margin of 5 leaves pixels 5 to 105 of the 110. The smaller value, 10,
  // is drawn at the bottom even though it was placed as the upper end. The zero-width range at 0
  // is spread to -0.5 and 0.5, which avoids a division by zero width.
  EXPECT_DOUBLE_EQ(mapping.y.ToPixel(10), 105);
  EXPECT_DOUBLE_EQ(mapping.y.ToPixel(12), 5);
  EXPECT_DOUBLE_EQ(mapping.x.ToPixel(-0.5), 5);
  EXPECT_DOUBLE_EQ(mapping.x.ToPixel(0.5), 105);
}

// An axis from low to high, drawn over so many pixels, with spacing as the least distance between
// ticks. In StepFive 80 of 500 pixels cover 4.256 of the 26.6 units, and the next round step is 5.
struct TicksCase {
  const char* name;
  double low;
  double high;
  double pixels;
  double spacing;
  std::vector<std::string> labels;
};

class Ticks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(Ticks, AreMultiplesOfARoundStepWithItsDecimals) {
  const TicksCase& c = GetParam();
  std::vector<std::string> labels;
  for (const AxisTick& tick : AxisTicks(c.low, c.high, c.pixels, c.spacing)) {
    labels.push_back(tick.label);
  }
  // Comparing the whole lists checks the number of ticks, their order and their exact text
  // together; an empty list means an axis without ticks.
  EXPECT_EQ(labels, c.labels);
}

// The later cases probe the limits of a double. From -1.7e308 to 1.7e308 the width itself,
// 3.4e308, overflows, so it cannot be computed as a plain difference of doubles. Near 1e17
// neighbouring doubles lie 16 apart, so a step of 5 would hit the same double repeatedly; the two
// doubles in the range appear once each. Labels switch form for the whole axis, as -1000000000 has
// eleven characters and turns 1000000000 into 1E9 too, but zero stays "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, Ticks,
    ::testing::Values(
        TicksCase{"StepFive", -0.3, 26.3, 500, 80, {"0", "5", "10", "15", "20", "25"}},
        TicksCase{"StepTwoTenths", 0, 1, 100, 20, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        TicksCase{"NegativeValues", -0.25, 0.25, 100, 40, {"-0.2", "0.0", "0.2"}},
        TicksCase{"StepTen",
                  0,
                  100,
                  100,
                  10,
                  {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
        TicksCase{"StepOneThousandth", 5.0004, 5.0026, 120, 50, {"5.001", "5.002"}},
        TicksCase{"TenCharactersStayFixed", 0, 2e9, 100, 40, {"0", "1000000000", "2000000000"}},
        TicksCase{
            "ElevenCharactersTurnTheAxisToExponents", -1e9, 1e9, 100, 40, {"-1E9", "0", "1E9"}},
        TicksCase{"NineDecimalsTurnTheAxisToExponents", 0, 1e-8, 100, 40, {"0", "5E-9", "1E-8"}},
        TicksCase{
            "ExponentsWithTheStepsDigits", 1e10, 1.1e10, 100, 40, {"1E10", "1.05E10", "1.1E10"}},
        TicksCase{"TinyPositive",
                  0,
                  1e-300,
                  500,
                  80,
                  {"0", "2E-301", "4E-301", "6E-301", "8E-301", "1E-300"}},
        TicksCase{
            "HugeAroundZero", -1e300, 1e300, 500, 80, {"-1E300", "-5E299", "0", "5E299", "1E300"}},
        TicksCase{"WholeDoubleRange", -1.7e308, 1.7e308, 500, 80, {"-1E308", "0", "1E308"}},
        TicksCase{
            "InhibitionPathAtATinyC0", -1.5e300, 6, 100, 30, {"-1.5E300", "-1E300", "-5E299", "0"}},
        TicksCase{"BelowTheDoublesResolutionEachDoubleOnce",
                  1e17,
                  1e17 + 16,
                  100,
                  20,
                  {"1E17", "1.0000000000000002E17"}},
        TicksCase{"InfiniteEnd", 0, std::numeric_limits<double>::infinity(), 100, 20, {}},
        TicksCase{"EmptyRange", 3, 3, 100, 20, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ranges from 1e-300 to 1e300 of either sign, at the pixels of a chart's
// bottom axis.
struct MagnitudeCase {
  // A string of its own, as the name is put together at run time; the other case types point to
  // literals.
  std::string name;
  double low;
  double high;
};

// Seven shapes at each of 13 powers of ten make 91 cases. The slivers are just a few doubles wide:
// at 1, where doubles lie about 2.2e-16 apart, 1e-15 spans about five steps.
std::vector<MagnitudeCase> RangesAcrossTheMagnitudes() {
  std::vector<MagnitudeCase> cases;
  for (const int exponent : {-300, -299, -150, -30, -9, -1, 0, 1, 10, 30, 150, 299, 300}) {
    const double x = std::pow(10.0, exponent);
    // GoogleTest allows no minus sign in a test name, so -9 becomes "Minus9", as in
    // "ZeroToTenToMinus9". Names must also differ from one another.
    const std::string power = (exponent < 0 ? "Minus" : "") + std::to_string(std::abs(exponent));
    for (const auto& [shape, low, high] :
         {MagnitudeCase{"ZeroTo", 0, x}, MagnitudeCase{"MinusTo", -x, 0},
          MagnitudeCase{"Around", -x, x}, MagnitudeCase{"Above", x, 1.7 * x},
          MagnitudeCase{"Below", -1.7 * x, -x}, MagnitudeCase{"ThinSliceAt", x, x * (1 + 1e-9)},
          MagnitudeCase{"SliverAt", x, x * (1 + 1e-15)}}) {
      cases.push_back({shape + "TenTo" + power, low, high});
    }
  }
  return cases;
}

class TicksAtAnyMagnitude : public ::testing::TestWithParam<MagnitudeCase> {};

// The axis is never lost: at least two ticks, bounded by the pixels, inside
// the range and rising; short labels, each telling its value, neighbours
// distinct.
TEST_P(TicksAtAnyMagnitude, KeepTheAxisWithShortLabelsThatReadBackAsTheirValues) {
  constexpr double kPixels = 500;
  constexpr double kSpacing = 80;
  const MagnitudeCase& c = GetParam();
  const std::vector<AxisTick> ticks = AxisTicks(c.low, c.high, kPixels, kSpacing);

  // This must stop the test when it fails, because the step below is read from ticks[0] and
  // ticks[1].
  ASSERT_GE(ticks.size(), 2u);
  // 500 / 80 + 1 is 7.25, so seven ticks pass and eight fail.
  EXPECT_LE(ticks.size(), kPixels / kSpacing + 1);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const AxisTick& tick = ticks[i];
    EXPECT_TRUE(std::isfinite(tick.value)) << tick.label;
    EXPECT_GE(tick.value, c.low);
    EXPECT_LE(tick.value, c.high);
    if (i > 0) {
      EXPECT_GT(tick.value, ticks[i - 1].value);
      EXPECT_NE(tick.label, ticks[i - 1].label);
    }
    // The limit is picked by the start of the case's name, so renaming a shape changes it.
    // Neighbours in a narrow range differ only in late digits: a sliver may need 17 significant
    // digits, which with the point and an exponent such as E-300 makes 23 characters.
    const std::size_t widest = c.name.starts_with("ThinSlice") ? 20u
                               : c.name.starts_with("Sliver")  ? 24u
                                                               : 10u;
    EXPECT_LE(tick.label.size(), widest) << tick.label;
    double read = 0;
    const char* const end = tick.label.data() + tick.label.size();
    // from_chars stops at the first character that is not part of a number, so reaching the end
    // proves that the whole label is one. It reads a point whatever the locale.
    ASSERT_EQ(std::from_chars(tick.label.data(), end, read).ptr, end) << tick.label;
    const double step = ticks[1].value - ticks[0].value;
    // The tolerance is a millionth of the step, not a fixed amount, so that it means the same at
    // 1e-300 as at 1e300.
    EXPECT_LE(std::fabs(read - tick.value), step * 1e-6) << tick.label;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, TicksAtAnyMagnitude,
                         ::testing::ValuesIn(RangesAcrossTheMagnitudes()),
                         [](const auto& info) { return info.param.name; });

// Five gaps of 20 pixels fit into 100, hence at most six ticks. The range holds 626 doubles, so a
// tick for each of them would go far beyond that.
TEST(Ticks, StayWithinThePixelsWhereTheStepIsBelowTheValuesPrecision) {
  EXPECT_LE(AxisTicks(1e17, 1e17 + 1e4, 100, 20).size(), 6u);
}

TEST(Ticks, LabelsTakeTheGivenDecimalSeparator) {
  std::vector<std::string> labels;
  for (const AxisTick& tick : AxisTicks(-0.25, 0.25, 100, 40, ",")) labels.push_back(tick.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"-0,2", "0,0", "0,2"}));
  // Labels without decimals contain no separator, so the comma must not show up in them.
  EXPECT_EQ(AxisTicks(0, 100, 100, 40, ",").back().label, "100");
}

}  // namespace
}  // namespace inhibition
