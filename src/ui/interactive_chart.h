#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "chart/chart.h"
#include "chart/chart_gestures.h"
#include "chart/plot_mapping.h"

namespace inhibition {

// Paints a Chart and turns mouse input into its zoom, reset and scroll
// gestures. Paints only in the paint cycle: flat, on white, the title above
// the plot area, the left and bottom axis with labels, grid lines and titles,
// then the series in order, each line with its markers over it, clipped to
// the plot area. No legend.
class InteractiveChart : public QWidget {
  Q_OBJECT

 public:
  InteractiveChart(Chart& chart, QWidget* parent = nullptr);

  Chart& Data() { return chart_; }

  // Schedules a repaint when the chart's data or ranges changed.
  void RefreshIfChanged();

  const ChartGestures& Gestures() const { return gestures_; }
  // How the latest painting placed values; none before the first.
  const std::optional<PlotMapping>& LatestMapping() const { return gestures_.LatestMapping(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void FollowGesture(bool repaint);
  void Guarded(const std::function<void()>& handler);

  Chart& chart_;
  ChartGestures gestures_;
};

}  // namespace inhibition
