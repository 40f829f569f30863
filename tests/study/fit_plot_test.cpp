// The picture of a fit: quantile and autocorrelation markers where their
// values put them, a time axis fitted to the data, and a caption with the
// fit's diagnostics.

#include "study/svg/fit_plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "support/text_fields.h"

namespace inhibition::study {
namespace {

using ::testing::HasSubstr;
using testing::Occurrences;

std::string TwoDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Svg(const FitPicture& picture) {
  std::ostringstream svg;
  WriteFitPictureSvg(svg, picture, {.title = "t", .lines = {"s"}});
  return svg.str();
}

std::string MarkerElement(const char* name, MarkerCentre centre) {
  return std::string("<circle class=\"") + name + "\" cx=\"" + TwoDecimals(centre.x) + "\" cy=\"" +
         TwoDecimals(centre.y) + "\"";
}

// Observed 1 to 101, quantiles 11, 31, ..., 91; the model 10 later. The
// upper panel's rows 116 (top) to 366 (bottom) show 6.5 to 105.5 (the range
// 11 to 101 padded by 5 % at each end); its columns 70 to 616 levels 0 to 1.
TEST(FitPlot, QuantileMarkersSitAtTheirPixels) {
  std::vector<double> observed;
  std::vector<double> simulated;
  for (int i = 1; i <= 101; ++i) {
    observed.push_back(i);
    simulated.push_back(i + 10);
  }
  const FitPicture picture = LayOutFitPicture({observed}, {simulated});
  const std::string svg = Svg(picture);
  for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
    const double data = 11 + 20.0 * static_cast<double>(i);
    const auto row = [](double time) { return 366 - (time - 6.5) / 99 * 250; };
    const auto column = [](double level) { return 70 + level * 546; };
    const MarkerCentre dataMarker = QuantileMarker(picture, i, false);
    const MarkerCentre modelMarker = QuantileMarker(picture, i, true);
    EXPECT_NEAR(dataMarker.y, row(data), 1e-9);
    EXPECT_NEAR(modelMarker.y, row(data + 10), 1e-9);
    EXPECT_NEAR(dataMarker.x, column(kQuantileLevels[i] - kQuantileOffset), 1e-9);
    EXPECT_NEAR(modelMarker.x, column(kQuantileLevels[i] + kQuantileOffset), 1e-9);
    EXPECT_THAT(svg, HasSubstr(MarkerElement("data-quantile", dataMarker)));
    EXPECT_THAT(svg, HasSubstr(MarkerElement("model-quantile", modelMarker)));
  }
  // The model's times, scaled to the data's count, over the data's bins.
  double modelTotal = 0;
  for (const double count : picture.modelCounts) modelTotal += count;
  EXPECT_NEAR(modelTotal, 101 * 91.0 / 101, 1e-9);  // 91 of them within the data's range
  EXPECT_NEAR(picture.modelShareOutside, 10 / 101.0, 1e-12);
  EXPECT_THAT(svg, HasSubstr(">outside 1 to 101: 9.9 % of the model's</text>"));
}

// The data alternate 1, 3, 1, 3, ... in one session: autocorrelation -1 at
// odd lags, 1 at even ones. The model's sessions are pairs 1, 3: -1 at lag
// 1, and no pairs further apart, so no markers there. The lower panel's rows
// 846 (top) to 1096 (bottom) show 1.1 to -1.1; its columns 70 to 616 lags
// 0.5 to 10.5.
TEST(FitPlot, AutocorrelationMarkersSitAtTheirPixels) {
  std::vector<double> alternating;
  for (int i = 0; i < 100; ++i) alternating.push_back(i % 2 == 0 ? 1 : 3);
  const std::vector<std::vector<double>> pairs(50, {1, 3});
  const FitPicture picture = LayOutFitPicture({alternating}, pairs);
  const std::string svg = Svg(picture);
  const auto row = [](double correlation) { return 1096 - (correlation + 1.1) / 2.2 * 250; };
  const auto column = [](double lag) { return 70 + (lag - 0.5) / 10 * 546; };
  for (std::size_t lag = 1; lag <= kComparedLags; ++lag) {
    const double correlation = lag % 2 == 1 ? -1 : 1;
    const MarkerCentre data = LagMarker(picture, lag, false);
    EXPECT_NEAR(data.x, column(static_cast<double>(lag) - kLagOffset), 1e-9);
    EXPECT_NEAR(data.y, row(correlation), 1e-9);
    EXPECT_THAT(svg, HasSubstr(MarkerElement("data-autocorrelation", data)));
  }
  const MarkerCentre model = LagMarker(picture, 1, true);
  EXPECT_NEAR(model.x, column(1 + kLagOffset), 1e-9);
  EXPECT_NEAR(model.y, row(-1), 1e-9);
  EXPECT_THAT(svg, HasSubstr(MarkerElement("model-autocorrelation", model)));
  EXPECT_EQ(Occurrences(svg, "class=\"model-autocorrelation\""), 1u);
  EXPECT_EQ(Occurrences(svg, "class=\"data-autocorrelation\""), kComparedLags);
}

// 1001 times evenly from 1 to 2, with a few far from them or none; the
// model's times are the data's. The histogram leaves out the times further
// than half the span between the 0.5 % and 99.5 % quantiles (about 1.005
// and 1.995) beyond them, and a note counts them.
TEST(FitPlot, TheTimeAxisFitsTheDatasMass) {
  struct Case {
    const char* name;
    std::vector<double> added;
    double binsEnd;
    std::uint64_t outside;
    const char* note;  // "" for none
  };
  const Case cases[] = {
      {"no stragglers", {}, 2, 0, ""},
      {"a lapse far beyond",
       {10},
       2,
       1,
       ">outside 1 to 2: 1 of the data's times, 0.1 % of the model's</text>"},
      {"anticipations far below",
       {0.1, 0.2},
       2,
       2,
       ">outside 1 to 2: 2 of the data's times, 0.2 % of the model's</text>"},
      {"a tail within half the span", {2.4}, 2.4, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> times = c.added;
    for (int i = 0; i <= 1000; ++i) times.push_back(1 + i / 1000.0);
    const FitPicture picture = LayOutFitPicture({times}, {times});
    const HistogramPicture& bins = picture.histogram;
    const double binsEnd = bins.binStart + static_cast<double>(bins.counts.size()) * bins.binWidth;
    EXPECT_EQ(bins.binStart, 1);
    EXPECT_NEAR(binsEnd, c.binsEnd, 1e-12);
    EXPECT_EQ(picture.dataOutside, c.outside);
    // The axis: the bins padded by 5 % at each end.
    const PlotMapping& mapping = picture.histogramMapping;
    const double padding = (c.binsEnd - 1) * 0.05;
    EXPECT_NEAR(static_cast<double>(mapping.x.ToValue(mapping.area.left)), 1 - padding, 1e-9);
    EXPECT_NEAR(static_cast<double>(mapping.x.ToValue(mapping.area.right)), c.binsEnd + padding,
                1e-9);
    const std::string svg = Svg(picture);
    if (*c.note == '\0') {
      EXPECT_THAT(svg, ::testing::Not(HasSubstr("class=\"outside-note\"")));
    } else {
      EXPECT_THAT(svg, HasSubstr(c.note));
    }
  }
}

// A fit's run as the caption reads it: A and c1 free, the given score,
// status and start objectives.
struct CaptionRig {
  ObservedTimes data{.sessions = {std::vector<double>(60, 1.0)}};
  FitSettings settings{
      .free = FreeParameters(ParseFreeParameters("A,c1"), ParseBounds("A=0.1:1,c1=0.01:100"), {}),
      .texts = {},
      .simulation = {}};
  FitTarget target{data};
  FitEstimate estimate = [] {
    FitEstimate estimate;
    estimate.values = {0.5, 2.5};
    return estimate;
  }();

  FitCaption Caption(const std::vector<std::string>& names) const {
    return CaptionOf({settings, {&target, 1}, estimate}, names);
  }
};

TEST(FitPlotCaption, TellsTheEstimateTheObjectivesPartsAndTheStatus) {
  struct Case {
    const char* name;
    FitObjective objective;
    std::vector<double> values;
    FitStatus status;
    std::vector<double> startObjectives;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"both parts fitted, converged",
       FitObjective::QuantilesAndDependence,
       {0.5, 2.5},
       FitStatus::Converged,
       {40, 40.5},
       {"A=0.5 c1=2.5", "objective 40.12 = G² 12.5 + dependence term 27.62", "status: converged"}},
      {"the G² alone, at the evaluation limit, A at its upper bound",
       FitObjective::Quantiles,
       {1, 2.5},
       FitStatus::EvaluationLimit,
       {},
       {"A=1 c1=2.5", "objective 40.12 = G² (dependence term 27.62, not fitted)",
        "status: evaluation limit; at bound: A"}},
      {"starts that disagree, both at bounds",
       FitObjective::QuantilesAndDependence,
       {0.1, 100},
       FitStatus::StartsDisagree,
       {43.25, 40, 47},
       {"A=0.1 c1=100", "objective 40.12 = G² 12.5 + dependence term 27.62",
        "status: starts disagree (the best two 3.25 apart); at bound: A c1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptionRig rig;
    rig.settings.objective = c.objective;
    rig.estimate.values = c.values;
    rig.estimate.score = {.g2 = 12.5, .lag1 = 0, .dependenceTerm = 27.625, .objective = 40.125};
    rig.estimate.status = c.status;
    rig.estimate.startObjectives = c.startObjectives;
    EXPECT_EQ(rig.Caption({}).lines, c.lines);
  }
}

// The title names the data: every file while they fit, then the first ones
// and how many more, or the end of a long name from a folder's separator.
TEST(FitPlotCaption, TitleNamesTheDataWithinItsWidth) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::string title;
  };
  const std::string longName = "/home/someone/experiments/2026/participant-07/session-data.csv";
  const Case cases[] = {
      {"none", {}, "Fit to 60 reaction times"},
      {"one", {"o.csv"}, "Fit to 60 reaction times of o.csv"},
      {"two", {"a.csv", "standard input"}, "Fit to 60 reaction times of a.csv, standard input"},
      {"too many to fit",
       {"participant-01.csv", "participant-02.csv", "participant-03.csv", "participant-04.csv"},
       "Fit to 60 reaction times of participant-01.csv and 3 more"},
      {"a long one",
       {longName},
       "Fit to 60 reaction times of …/2026/participant-07/session-data.csv"},
      {"a long one among others",
       {longName, "b.csv"},
       "Fit to 60 reaction times of …/session-data.csv and 1 more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CaptionRig().Caption(c.names).title, c.title);
  }
}

}  // namespace
}  // namespace inhibition::study
