/*
 * Builds the scales that map both axes to the pixels of a plot area, inset at each end by the room
 * the largest marker needs.
 */
#include "chart/plot_mapping.h"

#include <algorithm>

namespace inhibition {

namespace {

// lowPixel and highPixel are the pixels of the plot area's edges.
AxisScale ScaleOf(const Axis& axis, int lowPixel, int highPixel, int margin) {
  long double low = std::min(axis.Minimum(), axis.Maximum());
  long double high = std::max(axis.Minimum(), axis.Maximum());
  // A zero-width range cannot be scaled: 5 to 5 becomes 4.5 to 5.5.
  if (low == high) {
    low -= 0.5L;
    high += 0.5L;
  }
  // The left axis runs upwards, against the pixel rows: from 300 to 100 with margin 5, the scale
  // goes from 295 to 105. A tiny area still gets a length of 1.
  const int direction = highPixel >= lowPixel ? 1 : -1;
  const int length = std::max(direction * (highPixel - lowPixel) - 2 * margin, 1);
  const int first = lowPixel + direction * margin;
  return AxisScale(low, high, first, first + direction * length);
}

}  // namespace

int MarkerMargin(const Chart& chart) {
  int margin = 0;
  for (std::size_t i = 0; i < chart.SeriesCount(); ++i) {
    const SeriesStyle& style = chart.Style(i);
    if (style.marker != MarkerShape::None) margin = std::max(margin, style.markerHalfSize + 1);
  }
  return margin;
}

PlotMapping MapPlot(const Chart& chart, PixelRect area) {
  const int margin = MarkerMargin(chart);
  return PlotMapping{area, ScaleOf(chart.BottomAxis(), area.left, area.right, margin),
                     ScaleOf(chart.LeftAxis(), area.bottom, area.top, margin)};
}

}  // namespace inhibition
