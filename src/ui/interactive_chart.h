#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "chart/chart.h"
#include "chart/chart_gestures.h"
#include "chart/plot_mapping.h"
#include "ui/file_saving.h"

class QAction;
class QHelpEvent;
class QMenu;
class QPainter;

namespace inhibition {

// Paints a Chart and turns mouse input into its zoom, reset and scroll
// gestures. Paints only in the paint cycle: flat, on white, the title above
// the plot area, the left and bottom axis with labels (with the locale's
// decimal separator), grid lines and titles, then the series in order, each
// line with its markers over it, clipped to the plot area. No legend.
//
// Beyond the gestures: a right click (released where it was pressed, no drag)
// opens a menu to copy the picture, save it as PNG or SVG, save the chart's
// data as CSV, or reset the scales; and resting the pointer near a point of
// the series that the chart's readout names shows that point's text in a
// tooltip. Neither draws anything on the chart, and no keyboard shortcut
// belongs to them; the window opens the menu from the keyboard.
//
// Accessibility tools know the widget as a chart named by its title, and
// described by its axes' titles and ranges and its number of points.
class InteractiveChart : public QWidget {
  Q_OBJECT

 public:
  // How far from a point, in pixels, the pointer still names it.
  static constexpr int kPointReach = 4;

  InteractiveChart(Chart& chart, QWidget* parent = nullptr);

  Chart& Data() { return chart_; }

  // Schedules a repaint when the chart's data or ranges changed.
  void RefreshIfChanged();

  const ChartGestures& Gestures() const { return gestures_; }
  // How the latest painting placed values; none before the first.
  const std::optional<PlotMapping>& LatestMapping() const { return gestures_.LatestMapping(); }

  // The chart as the screen shows it: the widget's size in the screen's
  // pixels, which its device pixel ratio gives, and that ratio kept.
  QImage Picture();
  // Where the save actions ask for a file: the file dialog unless replaced.
  void UseFileChooser(SaveFileChooser chooser) { chooseFile_ = std::move(chooser); }

  // The chart's menu, titled with the chart's title, and its opening at a
  // point of the screen.
  QMenu* Menu() const { return menu_; }
  void OpenMenu(const QPoint& globalPosition);
  // The chart's description for accessibility tools: "Reaction number 0 to
  // 26, Reaction time 0 to 25, 7 points" (the ranges as last drawn, the
  // points of the series that hovering names).
  QString Description() const;

 signals:
  // A mouse button went down on the chart.
  void Used();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PlotMapping Draw(QPainter& painter);
  void FollowGesture(bool repaint);
  void Guarded(const std::function<void()>& handler);

  void CreateMenu();
  void CopyImage();
  void SaveImage();
  void SaveData();
  void ResetZoom();
  QByteArray Svg();
  void ShowPointTip(const QHelpEvent& help);

  Chart& chart_;
  ChartGestures gestures_;
  ClickTracker clicks_;
  QMenu* menu_ = nullptr;
  QAction* resetZoom_ = nullptr;
  SaveFileChooser chooseFile_ = ChooseFileByDialog;
};

}  // namespace inhibition
