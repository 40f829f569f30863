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

// The point of a series drawn nearest to a pixel and at most `reach` pixels
// from it, among the points drawn inside the plot area; or nothing.
// Points are placed as the mapping places them and snapped to their pixels,
// as they are drawn; of points at the same distance, the first. Only the
// points of the pixel columns within reach are read, found by binary search
// in the ascending x values, so a lookup costs little however long the series.
std::optional<DrawnPoint> NearestPoint(const PointSeries& series, const PlotMapping& mapping,
                                       PixelPoint at, int reach);

}  // namespace inhibition
