#pragma once

// The inhibition path in the order a chart keeps it, passed on as the points
// come: ascending x, equal x in the order added. Reactions add their points
// almost in that order already: only the completing pass's rounding and a
// start above M put a point before earlier ones. A point can be written once
// no later point may go before it, which a window of the latest points shows
// when every point's x is at least that of every point more than a window
// before it. A first run of the reaction checks that; a second passes the
// points on.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <queue>
#include <vector>

#include "model/chart_ports.h"

namespace inhibition::study {

// Points written out of order at most this far back are reordered in memory.
inline constexpr std::size_t kPathWindow = 65536;

// Tells whether a window of `window` points puts the path in order.
class PathWindowCheck : public PointSeriesPort {
 public:
  explicit PathWindowCheck(std::size_t window) : latest_(window) {}
  void Clear() override {}
  void AddXY(double x, double y) override;
  bool Holds() const { return holds_; }

 private:
  std::vector<double> latest_;  // x of the latest points, a ring
  std::uint64_t count_ = 0;
  double highestBefore_ = -std::numeric_limits<double>::infinity();  // x before the window
  bool holds_ = true;
};

// Passes the points on to `out` in the chart's order, holding back the
// `window` latest points (all of them with a window of SIZE_MAX) and the
// rest when Flush() is called.
class OrderedPathWriter : public PointSeriesPort {
 public:
  OrderedPathWriter(PointSeriesPort& out, std::size_t window) : out_(out), window_(window) {}
  void Clear() override {}
  void AddXY(double x, double y) override;
  void Flush();

 private:
  struct Pending {
    double x;
    std::uint64_t order;
    double y;
    // Inverted, so that the queue's top is the point to write first.
    bool operator<(const Pending& other) const {
      return x > other.x || (x == other.x && order > other.order);
    }
  };
  void WriteFirst();

  PointSeriesPort& out_;
  std::size_t window_;
  std::priority_queue<Pending> pending_;
  std::uint64_t added_ = 0;
};

}  // namespace inhibition::study
