// The picture of a fit: quantile markers where their values put them, and a
// well-formed SVG document from the command.

#include "study/fit_plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "cli/commands.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using ::testing::HasSubstr;

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Observed 1 to 101, quantiles 11, 31, ..., 91; the model 10 later. The
// upper panel's rows 80 (top) to 390 (bottom) show 6.5 to 105.5 (the range
// 11 to 101 padded by 5 % at each end); its columns 70 to 616 levels 0 to 1.
TEST(FitPlot, QuantileMarkersSitAtTheirPixels) {
  std::vector<double> observed;
  std::vector<double> simulated;
  for (int i = 1; i <= 101; ++i) {
    observed.push_back(i);
    simulated.push_back(i + 10);
  }
  const FitPicture picture = LayOutFitPicture(observed, simulated);
  std::ostringstream svg;
  WriteFitPictureSvg(svg, picture, "t", "s");
  for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
    const double data = 11 + 20.0 * static_cast<double>(i);
    const auto row = [](double time) { return 390 - (time - 6.5) / 99 * 310; };
    const auto column = [](double level) { return 70 + level * 546; };
    const MarkerCentre dataMarker = QuantileMarker(picture, i, false);
    const MarkerCentre modelMarker = QuantileMarker(picture, i, true);
    EXPECT_NEAR(dataMarker.y, row(data), 1e-9);
    EXPECT_NEAR(modelMarker.y, row(data + 10), 1e-9);
    EXPECT_NEAR(dataMarker.x, column(kQuantileLevels[i] - kQuantileOffset), 1e-9);
    EXPECT_NEAR(modelMarker.x, column(kQuantileLevels[i] + kQuantileOffset), 1e-9);
    EXPECT_THAT(svg.str(),
                HasSubstr("<circle class=\"data-quantile\" cx=\"" + TwoDecimals(dataMarker.x) +
                          "\" cy=\"" + TwoDecimals(row(data)) + "\""));
    EXPECT_THAT(svg.str(),
                HasSubstr("<circle class=\"model-quantile\" cx=\"" + TwoDecimals(modelMarker.x) +
                          "\" cy=\"" + TwoDecimals(row(data + 10)) + "\""));
  }
  // The model's times, scaled to the data's count, over the data's bins.
  double modelTotal = 0;
  for (const double count : picture.modelCounts) modelTotal += count;
  EXPECT_NEAR(modelTotal, 101 * 91.0 / 101, 1e-9);  // 91 of them within the data's range
}

class FitPlotFile : public testing::ScratchFolder {};

TEST_F(FitPlotFile, IsWellFormedSvg) {
  const std::string data = Path("data.csv").string();
  ASSERT_EQ(
      testing::RunTool({"series", "--seed", "4", "--reactions", "300", "--output", data}).status,
      kExitOk);
  const std::string plot = Path("fit.svg").string();
  const testing::Run run =
      testing::RunTool({"fit", "--data", data, "--free", "c0", "--seed", "2", "--evaluations", "20",
                        "--simulations", "1000", "--plot", plot});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(std::system(("xmllint --noout " + plot).c_str()), 0);
  const std::string svg = File("fit.svg");
  EXPECT_THAT(svg, HasSubstr(">Fit to 300 reaction times</text>"));
  EXPECT_THAT(svg, HasSubstr("class=\"model-distribution\""));
}

}  // namespace
}  // namespace inhibition::cli
