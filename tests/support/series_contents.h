#pragma once

#include <cstddef>

#include "chart/point_series.h"
#include "support/model_fakes.h"

namespace inhibition::testing {

// The points of a series, in order.
inline Points Contents(const PointSeries& series) {
  Points points;
  for (std::size_t i = 0; i < series.Count(); ++i)
    points.emplace_back(series.Xs()[i], series.Ys()[i]);
  return points;
}

}  // namespace inhibition::testing
