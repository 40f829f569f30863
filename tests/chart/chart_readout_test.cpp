// What the two charts give beyond their pictures: the text naming a point and
// their data as CSV, numbers that read back exactly.

#include "chart/chart_readout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/chart.h"

namespace inhibition {
namespace {

// Checks a chart's ChartReadout, which turns a point into a short text and a whole chart into CSV.
// The two serve different needs: the point text is rounded to three decimals and takes the
// caller's decimal separator, while the CSV keeps a point as separator and enough digits to
// restore each double. The text is tested on the readout objects directly, the CSV through charts
// that are filled step by step.
struct TextCase {
  const char* name;
  const ChartReadout* readout;
  double x;
  double y;
  const char* separator;
  std::string text;
};

class PointTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(PointTexts, UseTheTraceNumbersWithTheSeparator) {
  const TextCase& c = GetParam();
  // The separator replaces only the decimal point within the numbers; the comma between t and Y
  // stays, as in "t = 5,273, Y = -4,727".
  EXPECT_EQ(c.readout->pointText(c.x, c.y, c.separator), c.text);
}

// The value 0.0625 is exact in binary and so a true tie at three decimals; rounding half to even
// would give 0.062 instead of 0.063.
INSTANTIATE_TEST_SUITE_P(Table, PointTexts,
                         ::testing::Values(TextCase{"Reaction", &kReactionTimeReadout, 7, 12.3456,
                                                    ".", "Reaction 7: 12.346"},
                                           TextCase{"ReactionComma", &kReactionTimeReadout, 7,
                                                    12.3456, ",", "Reaction 7: 12,346"},
                                           TextCase{"ReactionHalfRoundsUp", &kReactionTimeReadout,
                                                    12, 0.0625, ".", "Reaction 12: 0.063"},
                                           TextCase{"Inhibition", &kInhibitionReadout, 5.2731,
                                                    4.7269, ".", "t = 5.273, Y = 4.727"},
                                           TextCase{"InhibitionComma", &kInhibitionReadout, 5.2731,
                                                    -4.7269, ",", "t = 5,273, Y = -4,727"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Readouts, NameTheReactionTimesAndThePath) {
  EXPECT_EQ(MakeReactionTimeChart()->Readout().namedSeries, 0u);  // not the mean
  EXPECT_EQ(MakeInhibitionChart()->Readout().namedSeries, 0u);    // not the marker
}

TEST(ReactionTimeCsv, HoldsOneRowPerReactionInShortestExactText) {
  const auto chart = MakeReactionTimeChart();
  // A chart without points still gives the header line.
  EXPECT_EQ(chart->Readout().dataCsv(*chart), "reaction,reaction_time,stationary_mean\n");

  // The sum is not the double nearest to 0.3 and needs 17 digits; 1e-310 is below the smallest
  // normal double and must not turn into 0.
  const double times[] = {7.772588722239781, 0.1 + 0.2, 1e-310};
  for (int reaction = 1; reaction <= 3; ++reaction) {
    chart->Series(0).AddXY(reaction, times[reaction - 1]);
    // Both series get the same x, and their y values end up side by side in one row.
    chart->Series(1).AddXY(reaction, 10);
  }
  EXPECT_EQ(chart->Readout().dataCsv(*chart),
            "reaction,reaction_time,stationary_mean\n"
            "1,7.772588722239781,10\n"
            "2,0.30000000000000004,10\n"
            "3,1e-310,10\n");
}

TEST(InhibitionCsv, HoldsThePathThenTheReactionTimeOnceRecorded) {
  const auto chart = MakeInhibitionChart();
  chart->Series(0).AddXY(0, 5);
  chart->Series(0).AddXY(2.5, 7.5);
  // The next double after 2.5. With fewer digits the last two rows would show the same x.
  chart->Series(0).AddXY(2.5000000000000004, -0.125);
  EXPECT_EQ(chart->Readout().dataCsv(*chart), "x,y\n0,5\n2.5,7.5\n2.5000000000000004,-0.125\n");

  // The marker's point adds a blank line and a row with its x alone; its y of 0 does not appear.
  chart->Series(1).AddXY(2.5000000000000004, 0);
  EXPECT_EQ(chart->Readout().dataCsv(*chart),
            "x,y\n0,5\n2.5,7.5\n2.5000000000000004,-0.125\n\nreaction_time,2.5000000000000004\n");
}

}  // namespace
}  // namespace inhibition
