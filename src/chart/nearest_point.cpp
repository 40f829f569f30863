#include "chart/nearest_point.h"

#include <algorithm>

#include "chart/line_reduction.h"

namespace inhibition {
namespace {

// The values of an axis drawn in a run of pixels, the pixel of a position p
// being floor(p + 0.5).
struct ValueBand {
  ValueBand(const AxisScale& scale, int firstPixel, int lastPixel) {
    const long double a = scale.ToValue(firstPixel - 0.5);
    const long double b = scale.ToValue(lastPixel + 0.5);
    low = static_cast<double>(std::min(a, b));
    high = static_cast<double>(std::max(a, b));
  }
  bool Holds(double value) const { return value >= low && value <= high; }

  double low;
  double high;
};

// Measures points in pixels from the pointer, in double precision, and keeps
// the nearest within reach that is drawn inside the plot area.
class NearestSearch {
 public:
  NearestSearch(const PointSeries& series, const PlotMapping& mapping, PixelPoint at, int reach)
      : xs_(series.Xs()),
        ys_(series.Ys()),
        xInArea_(mapping.x, mapping.area.left, mapping.area.right),
        yInArea_(mapping.y, mapping.area.bottom, mapping.area.top),
        xWithinReach_(mapping.x, at.x - reach, at.x + reach),
        yWithinReach_(mapping.y, at.y + reach, at.y - reach),
        xAt_(static_cast<double>(mapping.x.ToValue(at.x))),
        yAt_(static_cast<double>(mapping.y.ToValue(at.y))),
        xScale_(mapping.x.PixelsPerValue()),
        yScale_(mapping.y.PixelsPerValue()),
        nearestSquared_(static_cast<double>(reach) * reach) {}

  // From the pointer's x outwards, each way until the points lie farther
  // sideways than the nearest so far: only a few columns are read.
  std::optional<std::size_t> Run() {
    if (!AnyWithinReachOfTheRows()) return std::nullopt;
    const auto centre =
        static_cast<std::size_t>(std::lower_bound(xs_.begin(), xs_.end(), xAt_) - xs_.begin());
    for (std::size_t i = centre; i < xs_.size() && Consider(i); ++i) {
    }
    for (std::size_t i = centre; i > 0 && Consider(i - 1); --i) {
    }
    return nearest_;
  }

 private:
  // Whether a point of the columns within reach lies in the rows within
  // reach. Where the pointer rests in empty space beside a dense part of a
  // path, this pass over the y values alone ends the search, six times faster
  // than measuring each point. It counts in blocks without a branch inside and
  // stops after the first block that holds such a point.
  bool AnyWithinReachOfTheRows() const {
    constexpr std::ptrdiff_t kBlock = 256;
    const auto first = std::lower_bound(xs_.begin(), xs_.end(), xWithinReach_.low) - xs_.begin();
    const auto last = std::upper_bound(xs_.begin(), xs_.end(), xWithinReach_.high) - xs_.begin();
    const double* const ys = ys_.data();
    const double low = yWithinReach_.low;
    const double high = yWithinReach_.high;
    for (auto block = first; block < last; block += kBlock) {
      const auto end = std::min(block + kBlock, last);
      long inRows = 0;
      for (auto i = block; i < end; ++i) inRows += (ys[i] >= low) & (ys[i] <= high);
      if (inRows > 0) return true;
    }
    return false;
  }

  // Whether points beyond this one, away from the pointer's x, may be nearer.
  bool Consider(std::size_t i) {
    const double dx = (xs_[i] - xAt_) * xScale_;
    if (dx * dx > nearestSquared_) return false;
    const double dy = (ys_[i] - yAt_) * yScale_;
    const double squared = dx * dx + dy * dy;
    // Of points as near, the first; seldom true, so the branch predicts well.
    if (squared <= nearestSquared_ && (!nearest_ || squared < nearestSquared_ || i < *nearest_) &&
        xInArea_.Holds(xs_[i]) && yInArea_.Holds(ys_[i])) {
      nearest_ = i;
      nearestSquared_ = squared;
    }
    return true;
  }

  const PointSeries::Values& xs_;
  const PointSeries::Values& ys_;
  ValueBand xInArea_;
  ValueBand yInArea_;
  ValueBand xWithinReach_;
  ValueBand yWithinReach_;
  double xAt_;
  double yAt_;
  double xScale_;
  double yScale_;
  double nearestSquared_;
  std::optional<std::size_t> nearest_;
};

}  // namespace

std::optional<DrawnPoint> NearestPoint(const PointSeries& series, const PlotMapping& mapping,
                                       PixelPoint at, int reach) {
  const std::optional<std::size_t> nearest = NearestSearch(series, mapping, at, reach).Run();
  if (!nearest) return std::nullopt;
  return DrawnPoint{*nearest,
                    {static_cast<int>(SnapToPixel(mapping.x.ToPixel(series.Xs()[*nearest]))),
                     static_cast<int>(SnapToPixel(mapping.y.ToPixel(series.Ys()[*nearest])))}};
}

}  // namespace inhibition
