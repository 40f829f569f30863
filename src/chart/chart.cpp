/*
 * Builds the two plots and fits their automatic axis ends to the data. The axes and series of a
 * chart share one redraw flag, so a change to either can mark the chart. Fitting pools the extents
 * of the non-empty series and leaves fixed ends alone.
 */
#include "chart/chart.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace inhibition {

Chart::Chart(std::string title, AxisSetup bottom, AxisSetup left, std::vector<SeriesStyle> styles,
             ChartReadout readout)
    : title_(std::move(title)),
      bottomTitle_(std::move(bottom.title)),
      leftTitle_(std::move(left.title)),
      bottom_(bottom.minimum, bottom.maximum, bottom.flags, redraw_),
      left_(left.minimum, left.maximum, left.flags, redraw_),
      styles_(std::move(styles)),
      readout_(readout) {
  for (const SeriesStyle& style : styles_) {
    series_.push_back(std::make_unique<PointSeries>(style.colour, redraw_));
  }
}

namespace {

struct Extent {
  double low;
  double high;
};

// Takes the first and last X as the extremes, so the points must be in ascending X order, and the
// series must not be empty.
Extent XExtent(const PointSeries& series) { return {series.Xs().front(), series.Xs().back()}; }
Extent YExtent(const PointSeries& series) { return {series.LowestY(), series.HighestY()}; }

void FollowData(Axis& axis, const std::vector<std::unique_ptr<PointSeries>>& series,
                Extent (*extentOf)(const PointSeries&)) {
  std::optional<Extent> data;
  for (const auto& one : series) {
    if (one->Empty()) continue;
    const Extent extent = extentOf(*one);
    data =
        data ? Extent{std::min(data->low, extent.low), std::max(data->high, extent.high)} : extent;
  }
  // With no points at all, the ends that follow the data fall to 0.
  const Extent ends = data.value_or(Extent{0, 0});
  // Place skips the range check and the redraw mark. On the inhibition chart's left axis, data
  // from 40 to 900 gives 40 to 1000, as only its minimum follows.
  axis.Place(axis.Flags.MinimumFollowsData() ? ends.low : axis.Minimum(),
             axis.Flags.MaximumFollowsData() ? ends.high : axis.Maximum());
}

}  // namespace

void Chart::ComputeAutomaticEnds() {
  FollowData(bottom_, series_, XExtent);
  FollowData(left_, series_, YExtent);
}

namespace {
constexpr Rgb kBlue = 0x0000FF;
constexpr Rgb kYellow = 0xFFFF00;
constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kLightYellow = 0xFFFF80;
}  // namespace

std::unique_ptr<Chart> MakeReactionTimeChart() {
  return std::make_unique<Chart>(
      "Reaction Time Plot", AxisSetup{"Reaction number", 0, 26, {}},
      AxisSetup{"Reaction time", 0, 25, {}},
      std::vector<SeriesStyle>{{kBlue, MarkerShape::Circle, 3, kLightYellow}, {kRed}},
      kReactionTimeReadout);
}

std::unique_ptr<Chart> MakeInhibitionChart() {
  return std::make_unique<Chart>(
      "Inhibition Plot", AxisSetup{"Time", 0, 25, {}},
      AxisSetup{"Inhibition", 0, 1000, {.AutomaticMinimum = true}},
      std::vector<SeriesStyle>{{kBlue}, {kYellow, MarkerShape::DownTriangle, 4, kYellow}},
      kInhibitionReadout);
}

}  // namespace inhibition
