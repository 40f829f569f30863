#pragma once

#include "chart/chart.h"

namespace inhibition {

// A pixel of the chart, rows counting downwards.
struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// A rectangle of pixels, its edge columns and rows included.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool Contains(PixelPoint point) const {
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
  }
  bool operator==(const PixelRect&) const = default;
};

// A linear map between the values of an axis and fractional pixel positions
// along it. Evaluated in extended precision: gestures store the values it
// gives as axis ends.
class AxisScale {
 public:
  // lowValue lies at lowPixel and highValue at highPixel; the values differ.
  AxisScale(long double lowValue, long double highValue, double lowPixel, double highPixel)
      : lowValue_(lowValue),
        lowPixel_(lowPixel),
        pixelsPerValue_((highPixel - lowPixel) / (highValue - lowValue)) {}

  double ToPixel(double value) const {
    return static_cast<double>(lowPixel_ + (value - lowValue_) * pixelsPerValue_);
  }
  long double ToValue(double pixel) const {
    return lowValue_ + (pixel - lowPixel_) / pixelsPerValue_;
  }
  // Negative where values grow against the pixels, as rows count downwards.
  double PixelsPerValue() const { return static_cast<double>(pixelsPerValue_); }

 private:
  long double lowValue_;
  long double lowPixel_;
  long double pixelsPerValue_;
};

// How a drawing placed values: the plot area and the scale of each axis.
struct PlotMapping {
  PixelRect area;
  AxisScale x;  // bottom axis, left to right
  AxisScale y;  // left axis, bottom to top
};

// Pixels by which both ranges are widened at each end so that markers at the
// ends of a range are drawn whole: the largest marker half-size plus one, 0
// when no series shows markers.
int MarkerMargin(const Chart& chart);

// Maps the chart's current ranges onto the plot area, each widened by the
// marker margin at both ends. The lower value is drawn at the left or the
// bottom whatever the order of the ends; a range of zero width is drawn one
// unit wide around its value.
PlotMapping MapPlot(const Chart& chart, PixelRect area);

}  // namespace inhibition
