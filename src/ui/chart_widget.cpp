/*
 * RefreshIfChanged turns the chart's redraw mark into a repaint scheduled with Qt, and paintEvent
 * then fills the widget white and writes the title.
 */
#include "ui/chart_widget.h"

#include <QPainter>

namespace inhibition {

ChartWidget::ChartWidget(Chart& chart, QWidget* parent) : QWidget(parent), chart_(chart) {}

void ChartWidget::RefreshIfChanged() {
  if (chart_.Redraw().Take()) {
    update();
  }
}

// Placeholder: the title only.
void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(chart_.Title()));
}

}  // namespace inhibition
