#include "chart/nearest_point.h"

#include <algorithm>

#include "chart/line_reduction.h"

namespace inhibition {

std::optional<DrawnPoint> NearestPoint(const PointSeries& series, const PlotMapping& mapping,
                                       PixelPoint at, int reach) {
  const PointSeries::Values& xs = series.Xs();
  const PointSeries::Values& ys = series.Ys();
  const PixelRect& area = mapping.area;
  // A position p is drawn in column floor(p + 0.5); a pixel more on each side
  // keeps the points whose value rounds across the window's edge.
  const long double lowest = mapping.x.ToValue(at.x - reach - 1.5);
  const long double highest = mapping.x.ToValue(at.x + reach + 1.5);
  const auto first = std::lower_bound(xs.begin(), xs.end(), lowest,
                                      [](double x, long double value) { return x < value; });
  const double reachSquared = static_cast<double>(reach) * reach;
  std::optional<DrawnPoint> nearest;
  double nearestSquared = 0;
  for (auto i = static_cast<std::size_t>(first - xs.begin()); i < xs.size() && xs[i] <= highest;
       ++i) {
    const double x = SnapToPixel(mapping.x.ToPixel(xs[i]));
    const double y = SnapToPixel(mapping.y.ToPixel(ys[i]));
    if (x < area.left || x > area.right || y < area.top || y > area.bottom) continue;
    const double squared = (x - at.x) * (x - at.x) + (y - at.y) * (y - at.y);
    if (squared <= reachSquared && (!nearest || squared < nearestSquared)) {
      nearest = DrawnPoint{i, {static_cast<int>(x), static_cast<int>(y)}};
      nearestSquared = squared;
    }
  }
  return nearest;
}

}  // namespace inhibition
