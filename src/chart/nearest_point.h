#pragma once

#include <cstddef>
#include <optional>

#include "chart/plot_mapping.h"
#include "chart/point_series.h"

namespace inhibition {

// A point of a series and the pixel it is drawn in.
struct DrawnPoint {
  std::size_t index = 0;
  PixelPoint pixel;
  bool operator==(const DrawnPoint&) const = default;
};

// The point of a series nearest to a pixel and at most `reach` pixels from
// it, among the points drawn inside the plot area, with the pixel it is drawn
// in; or nothing. Distances run to where the mapping places the points,
// before they are snapped to their pixels; of points as near, the first. The
// search starts at the pointer's x, found by binary search in the ascending x
// values, and reads outwards only as far as a point could still be nearer, so
// a lookup costs little however long the series.
std::optional<DrawnPoint> NearestPoint(const PointSeries& series, const PlotMapping& mapping,
                                       PixelPoint at, int reach);

}  // namespace inhibition
