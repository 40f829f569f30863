#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chart/large_block_allocator.h"
#include "chart/redraw_flag.h"
#include "model/chart_ports.h"

namespace inhibition {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

// A line series: points kept in ascending order of x. A new point goes after
// every point whose x is less than or equal to its x, so equal x values keep
// the order in which they were added. Appending (x not below the last x) is
// O(1). Points are stored as two arrays of doubles: 16 bytes a point. The
// lowest and highest y are kept as points arrive, so that the ends that follow
// the data cost no scan at drawing.
class PointSeries : public PointSeriesPort {
 public:
  PointSeries(Rgb colour, RedrawFlag& redraw) : colour_(colour), redraw_(&redraw) {}

  void Clear() override;
  void AddXY(double x, double y) override;

  Rgb Colour() const { return colour_; }
  std::size_t Count() const { return xs_.size(); }
  bool Empty() const { return xs_.empty(); }
  using Values = std::vector<double, LargeBlockAllocator<double>>;
  const Values& Xs() const { return xs_; }
  const Values& Ys() const { return ys_; }
  // The extremes of y; meaningful only while the series holds a point.
  double LowestY() const { return lowestY_; }
  double HighestY() const { return highestY_; }

 private:
  Rgb colour_;
  RedrawFlag* redraw_;
  Values xs_;
  Values ys_;
  double lowestY_ = 0;
  double highestY_ = 0;
};

}  // namespace inhibition
