#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "chart/axis.h"
#include "chart/chart_readout.h"
#include "chart/point_series.h"
#include "chart/redraw_flag.h"

namespace inhibition {

enum class MarkerShape { None, Circle, DownTriangle };

// How a series is drawn: a one-pixel line in its colour, and optional markers
// (half-width and half-height in pixels, filled, with a black outline).
struct SeriesStyle {
  Rgb colour = 0;
  MarkerShape marker = MarkerShape::None;
  int markerHalfSize = 0;
  Rgb markerFill = 0;
};

struct AxisSetup {
  std::string title;
  double minimum = 0;
  double maximum = 0;
  AxisFlags flags;
};

// A chart's data: title, bottom and left axis, its series in drawing order,
// and what it gives beyond its picture. Every change marks the chart for
// redrawing; nothing here draws.
class Chart {
 public:
  Chart(std::string title, AxisSetup bottom, AxisSetup left, std::vector<SeriesStyle> styles,
        ChartReadout readout = {});
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  const std::string& Title() const { return title_; }
  Axis& BottomAxis() { return bottom_; }
  Axis& LeftAxis() { return left_; }
  const Axis& BottomAxis() const { return bottom_; }
  const Axis& LeftAxis() const { return left_; }
  const std::string& BottomTitle() const { return bottomTitle_; }
  const std::string& LeftTitle() const { return leftTitle_; }

  std::size_t SeriesCount() const { return series_.size(); }
  PointSeries& Series(std::size_t index) { return *series_[index]; }
  const PointSeries& Series(std::size_t index) const { return *series_[index]; }
  const SeriesStyle& Style(std::size_t index) const { return styles_[index]; }
  const ChartReadout& Readout() const { return readout_; }

  RedrawFlag& Redraw() { return redraw_; }

  // Done first at every drawing: each axis end that follows the data becomes
  // the lowest (or highest) x for the bottom axis, y for the left axis, over
  // the series that hold a point; 0 when none does.
  void ComputeAutomaticEnds();

 private:
  RedrawFlag redraw_;
  std::string title_;
  std::string bottomTitle_;
  std::string leftTitle_;
  Axis bottom_;
  Axis left_;
  std::vector<SeriesStyle> styles_;
  std::vector<std::unique_ptr<PointSeries>> series_;
  ChartReadout readout_;
};

// The upper chart, "Reaction Time Plot": Series2 (reaction times, blue with
// circles) then Series4 (stationary mean, red); read by kReactionTimeReadout.
std::unique_ptr<Chart> MakeReactionTimeChart();
// The lower chart, "Inhibition Plot": Series1 (inhibition path, blue) then
// Series3 (reaction-time marker, yellow down-pointing triangle). The lower end
// of its left axis follows the data. Read by kInhibitionReadout.
std::unique_ptr<Chart> MakeInhibitionChart();

}  // namespace inhibition
