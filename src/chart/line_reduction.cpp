#include "chart/line_reduction.h"

#include <algorithm>
#include <cstddef>

namespace inhibition {

namespace {

// Snaps values to the pixels of a drawing. Pixel columns never fall as x
// rises, so the points of each column, and those of the visible columns, are
// runs of the series.
class PixelGrid {
 public:
  explicit PixelGrid(const PlotMapping& mapping) : mapping_(mapping) {}

  double Column(double x) const { return SnapToPixel(mapping_.x.ToPixel(x)); }
  double Row(double y) const { return SnapToPixel(mapping_.y.ToPixel(y)); }

  // The first point at or after from whose column is past column.
  std::size_t EndOfColumn(const PointSeries::Values& xs, std::size_t from, std::size_t to,
                          double column) const {
    const auto end = std::partition_point(xs.begin() + from, xs.begin() + to,
                                          [&](double x) { return Column(x) <= column; });
    return static_cast<std::size_t>(end - xs.begin());
  }

 private:
  const PlotMapping& mapping_;
};

struct IndexRange {
  std::size_t begin;
  std::size_t end;
};

// The points whose columns lie in the plot area.
IndexRange VisibleColumns(const PointSeries::Values& xs, const PixelGrid& grid,
                          const PixelRect& area) {
  const std::size_t begin = grid.EndOfColumn(xs, 0, xs.size(), area.left - 1);
  return {begin, grid.EndOfColumn(xs, begin, xs.size(), area.right)};
}

int ClampedPixel(double position, int low, int high) {
  return static_cast<int>(
      std::clamp(SnapToPixel(position), static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

std::optional<PixelSegment> ClipSegment(double x1, double y1, double x2, double y2,
                                        const PixelRect& area) {
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
    return std::nullopt;  // only at extreme zoom, and far outside the area
  }
  // Liang-Barsky: each edge bounds t along (x1, y1) + t (dx, dy), 0 <= t <= 1.
  // An end cut at an edge takes the edge's coordinate exactly.
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  struct Edge {
    double towards;  // how fast t moves towards the edge
    double room;     // how far the first end lies inside it
    bool vertical;
    int at;
  };
  const Edge edges[4] = {{-dx, x1 - area.left, true, area.left},
                         {dx, area.right - x1, true, area.right},
                         {-dy, y1 - area.top, false, area.top},
                         {dy, area.bottom - y1, false, area.bottom}};
  struct End {
    double t;
    const Edge* cut = nullptr;
  };
  End enter{0};
  End leave{1};
  for (const Edge& edge : edges) {
    if (edge.towards == 0) {
      if (edge.room < 0) return std::nullopt;
      continue;
    }
    const double t = edge.room / edge.towards;
    if (edge.towards < 0 && t > enter.t) enter = {t, &edge};
    if (edge.towards > 0 && t < leave.t) leave = {t, &edge};
  }
  if (enter.t > leave.t) return std::nullopt;
  const auto pixel = [&](const End& end) {
    double x = x1 + end.t * dx;
    double y = y1 + end.t * dy;
    if (end.cut) (end.cut->vertical ? x : y) = end.cut->at;
    return PixelPoint{ClampedPixel(x, area.left, area.right),
                      ClampedPixel(y, area.top, area.bottom)};
  };
  return PixelSegment{pixel(enter), pixel(leave)};
}

void ReduceLine(const PointSeries& series, const PlotMapping& mapping,
                std::vector<PixelSegment>& out) {
  const auto& xs = series.Xs();
  const auto& ys = series.Ys();
  if (xs.size() < 2) return;
  const PixelGrid grid(mapping);
  const auto draw = [&](double x1, double y1, double x2, double y2) {
    if (const auto segment = ClipSegment(x1, y1, x2, y2, mapping.area)) out.push_back(*segment);
  };
  // The visible columns and one point either side: the segments into and out
  // of them.
  IndexRange range = VisibleColumns(xs, grid, mapping.area);
  range.begin -= range.begin > 0 ? 1 : 0;
  range.end += range.end < xs.size() ? 1 : 0;

  struct Pixel {
    double column;
    double row;
  };
  std::optional<Pixel> previous;  // the last point of the previous column
  for (std::size_t first = range.begin; first < range.end;) {
    const double column = grid.Column(xs[first]);
    const std::size_t end = grid.EndOfColumn(xs, first + 1, range.end, column);
    if (previous) draw(previous->column, previous->row, column, grid.Row(ys[first]));
    if (end - first > 1) {
      const auto [low, high] = std::minmax_element(ys.begin() + first, ys.begin() + end);
      draw(column, grid.Row(*low), column, grid.Row(*high));
    }
    previous = Pixel{column, grid.Row(ys[end - 1])};
    first = end;
  }
}

std::vector<PixelPoint> MarkerCentres(const PointSeries& series, const PlotMapping& mapping) {
  const PixelGrid grid(mapping);
  const IndexRange range = VisibleColumns(series.Xs(), grid, mapping.area);
  std::vector<PixelPoint> centres;
  for (std::size_t i = range.begin; i < range.end; ++i) {
    const double row = grid.Row(series.Ys()[i]);
    if (row >= mapping.area.top && row <= mapping.area.bottom) {
      centres.push_back({static_cast<int>(grid.Column(series.Xs()[i])), static_cast<int>(row)});
    }
  }
  return centres;
}

}  // namespace inhibition
