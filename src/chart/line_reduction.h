#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "chart/plot_mapping.h"
#include "chart/point_series.h"

namespace inhibition {

// A straight line between two pixels, both drawn.
struct PixelSegment {
  PixelPoint from;
  PixelPoint to;
  bool operator==(const PixelSegment&) const = default;
};

// The pixel a fractional position falls in: lines join the pixels of their
// points.
inline double SnapToPixel(double position) { return std::floor(position + 0.5); }

// The part of the segment between two pixel positions that lies in the area,
// or nothing.
std::optional<PixelSegment> ClipSegment(double x1, double y1, double x2, double y2,
                                        const PixelRect& area);

// The segments that draw a series' line in the plot area, replacing the
// segments of every point. Points are snapped to their pixels. Within a pixel
// column the segments between the column's points cover one vertical run,
// from its lowest to its highest pixel; the segments between columns are
// kept, among them those into and out of the visible columns. Both are
// clipped to the plot area. So the same pixels are drawn as by every segment,
// with at most two segments a column; the columns are found by binary search
// and only the points of the visible columns are read, once. Appends to out.
// A series with fewer than two points draws no line.
void ReduceLine(const PointSeries& series, const PlotMapping& mapping,
                std::vector<PixelSegment>& out);

// The pixels of the points that lie in the plot area, where their markers go.
std::vector<PixelPoint> MarkerCentres(const PointSeries& series, const PlotMapping& mapping);

}  // namespace inhibition
