#include "chart/point_series.h"

#include <algorithm>
#include <iterator>

namespace inhibition {

void PointSeries::Clear() {
  xs_.clear();
  ys_.clear();
  redraw_->Mark();
}

void PointSeries::AddXY(double x, double y) {
  lowestY_ = xs_.empty() ? y : std::min(lowestY_, y);
  highestY_ = xs_.empty() ? y : std::max(highestY_, y);
  if (xs_.empty() || xs_.back() <= x) {
    xs_.push_back(x);
    ys_.push_back(y);
  } else {
    // After the last point whose x is less than or equal to the new x.
    const auto at = std::upper_bound(xs_.begin(), xs_.end(), x);
    const auto index = std::distance(xs_.begin(), at);
    xs_.insert(at, x);
    ys_.insert(ys_.begin() + index, y);
  }
  redraw_->Mark();
}

}  // namespace inhibition
