#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "ui/chart/point_series.h"

namespace inhibition::testing {

using Points = std::vector<std::pair<double, double>>;

// The points of a series, in order.
inline Points Contents(const PointSeries& series) {
  Points points;
  for (std::size_t i = 0; i < series.Count(); ++i) points.emplace_back(series.Xs()[i], series.Ys()[i]);
  return points;
}

}  // namespace inhibition::testing
