#pragma once

#include "chart/point_series.h"
#include "ui/main_window.h"

namespace inhibition::testing {

// The point series of a main window's charts, by what they show.
class ShownSeries {
 public:
  explicit ShownSeries(MainWindow& window) : session_(window.Session()) {}
  const PointSeries& Path() const { return session_.InhibitionChart().Series(0); }
  const PointSeries& Marker() const { return session_.InhibitionChart().Series(1); }
  const PointSeries& ReactionTimes() const { return session_.ReactionTimeChart().Series(0); }
  const PointSeries& Means() const { return session_.ReactionTimeChart().Series(1); }

 private:
  ReactionSession& session_;
};

}  // namespace inhibition::testing
