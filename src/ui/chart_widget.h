#pragma once

#include <QWidget>

#include "ui/chart/chart.h"

namespace inhibition {

// Paints a Chart and turns mouse input into its zoom, reset and scroll
// gestures. Paints only in the paint cycle.
class ChartWidget : public QWidget {
  Q_OBJECT

 public:
  ChartWidget(Chart& chart, QWidget* parent = nullptr);

  Chart& Data() { return chart_; }

  // Schedules a repaint when the chart's data or ranges changed.
  void RefreshIfChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Chart& chart_;
};

}  // namespace inhibition
