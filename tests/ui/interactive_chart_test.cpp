// The chart widget, headless: what it paints where the data says, and its
// mouse gestures with the real mouse events; then the two charts in the main
// window, driven by its buttons.

#include "ui/interactive_chart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "chart/line_reduction.h"
#include "support/chart_pixels.h"
#include "support/shown_series.h"
#include "support/window_probes.h"
#include "ui/main_window.h"

namespace inhibition {
namespace {

// Pixels are compared with these for exact equality, so a blended or slightly different shade does
// not count as a match.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kLightYellow(255, 255, 128);
const QColor kBlack(0, 0, 0);

using testing::PixelOf;

// Positions are in the widget's own coordinates. The move through the midpoint gives the widget a
// move on the way before the one that reaches the end, and the release comes at that same end
// point.
void Drag(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to) {
  QTest::mousePress(&widget, button, Qt::NoModifier, from);
  QTest::mouseMove(&widget, (from + to) / 2);
  QTest::mouseMove(&widget, to);
  QTest::mouseRelease(&widget, button, Qt::NoModifier, to);
}

// A chart in a widget of its size in the window, shown and painted.
struct ShownChart {
  // The widget works on the chart it is given, and the tests read the axes back through chart
  // after a gesture. The final paint precedes any use of Mapping(), which dereferences the
  // widget's latest mapping without a check.
  ShownChart(std::unique_ptr<Chart> made, QSize size) : chart(std::move(made)), widget(*chart) {
    widget.resize(size);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) qFatal("chart widget not exposed");
    Paint();
  }

  // The image has the widget's size, so a position from PixelOf() can be used in it without
  // conversion.
  QImage Paint() {
    QImage image(widget.size(), QImage::Format_RGB32);
    widget.render(&image);
    return image;
  }

  // Reflects the latest mapping, not the one at the time of an earlier gesture. A test that needs
  // the state before a gesture takes a copy, as the zoom test does.
  const PlotMapping& Mapping() const { return *widget.LatestMapping(); }
  const PixelRect& Area() const { return Mapping().area; }

  // The qualified name is needed because this member hides the free function of the same name; the
  // same holds for Drag() below.
  QPoint PixelOf(double x, double y) const { return inhibition::PixelOf(Mapping(), x, y); }

  void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
    inhibition::Drag(widget, button, from, to);
  }

  // Must stay declared before widget: members are built in this order and destroyed in reverse, so
  // the chart exists for as long as the widget that refers to it.
  std::unique_ptr<Chart> chart;
  InteractiveChart widget;
};

// Both factories use the size that their chart has in the main window, so the pixel distances in
// the tests suit the real layout.
std::unique_ptr<ShownChart> ReactionTimeChart() {
  return std::make_unique<ShownChart>(MakeReactionTimeChart(), QSize(593, 153));
}
std::unique_ptr<ShownChart> InhibitionChart() {
  return std::make_unique<ShownChart>(MakeInhibitionChart(), QSize(593, 145));
}

// Looks at a square of 2 * reach + 1 pixels a side, so 9 pixels for a reach of 1. That absorbs the
// rounding of a computed halfway point and the gaps of a dotted line.
bool AnyPixelNear(const QImage& image, QPoint at, int reach, const QColor& colour) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (image.pixelColor(at + QPoint(dx, dy)) == colour) return true;
    }
  }
  return false;
}

// Adds the comparison itself, 1 for a match and 0 otherwise, over the whole image, title and axes
// included.
int CountPixels(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
  }
  return count;
}

}  // namespace

class InteractiveChartTest : public QObject {
  Q_OBJECT

 private slots:
  // Rows grow downwards while values grow upwards, so the lower end of the drag gives the left
  // axis its minimum and the press point its maximum.
  void leftDragTowardsLowerRightZoomsToTheRubberBand() {
    auto shown = ReactionTimeChart();
    const PixelRect area = shown->Area();
    const QPoint from(area.left + 40, area.top + 10);
    const QPoint to(from + QPoint(120, 50));
    // A copy, because the expected limits must come from the scale that was in force when the drag
    // was made.
    const PlotMapping before = shown->Mapping();

    shown->Drag(Qt::LeftButton, from, to);

    const Axis& bottom = shown->chart->BottomAxis();
    const Axis& left = shown->chart->LeftAxis();
    QCOMPARE(bottom.Minimum(), static_cast<double>(before.x.ToValue(from.x())));
    QCOMPARE(bottom.Maximum(), static_cast<double>(before.x.ToValue(to.x())));
    QCOMPARE(left.Minimum(), static_cast<double>(before.y.ToValue(to.y())));
    QCOMPARE(left.Maximum(), static_cast<double>(before.y.ToValue(from.y())));
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
  }

  // Sends the events one by one instead of through Drag(), since the grab and the outline can only
  // be seen between press and release.
  void rubberBandShowsAndTheMouseIsGrabbedWhileZooming() {
    auto shown = ReactionTimeChart();
    const PixelRect area = shown->Area();
    const QPoint from(area.left + 40, area.top + 10);
    const QPoint to(from + QPoint(120, 50));
    // Taken before the press, so that the drop in white pixels measures the outline alone.
    const int whiteBefore = CountPixels(shown->Paint(), Qt::white);

    QTest::mousePress(&shown->widget, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&shown->widget, to);
    QCOMPARE(QWidget::mouseGrabber(), &shown->widget);
    const QImage during = shown->Paint();
    // Releasing at the press point leaves a drag of no size, so the axes keep their scale although
    // the pointer had moved 120 by 50 pixels in between.
    QTest::mouseRelease(&shown->widget, Qt::LeftButton, Qt::NoModifier, from);

    // A dotted outline: about every other pixel of its 340 is black.
    QVERIFY(whiteBefore - CountPixels(during, Qt::white) > 100);
    // The middle of the outline's top edge. A reach of 1 is needed because the exact pixel may
    // fall in a gap between two dots.
    QVERIFY(AnyPixelNear(during, QPoint((from.x() + to.x()) / 2, from.y()), 1, kBlack));
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    QCOMPARE(shown->chart->BottomAxis().Maximum(), 26.0);  // released at the press point
  }

  // The three drags build on each other: the first zooms, so that the second has a zoom to leave
  // alone and the third has one to undo.
  void leftDragElsewhereResetsAndAShortOneDoesNothing() {
    auto shown = ReactionTimeChart();
    const PixelRect area = shown->Area();
    const QPoint inside(area.left + 100, area.top + 60);
    shown->Drag(Qt::LeftButton, inside - QPoint(60, 40), inside);
    shown->Paint();
    const double zoomedMaximum = shown->chart->BottomAxis().Maximum();

    // The 40 pixels down were enough in the first drag, so it is the 16 pixels across that make
    // this one too short.
    shown->Drag(Qt::LeftButton, inside, inside + QPoint(16, 40));
    QCOMPARE(shown->chart->BottomAxis().Maximum(), zoomedMaximum);

    // Down but to the left: one wrong direction is enough to make the drag a reset instead of a
    // zoom.
    shown->Drag(Qt::LeftButton, inside, inside + QPoint(-30, 30));
    QCOMPARE(shown->chart->BottomAxis().Minimum(), 0.0);
    QCOMPARE(shown->chart->BottomAxis().Maximum(), 26.0);
    QCOMPARE(shown->chart->LeftAxis().Maximum(), 25.0);
  }

  // The release point lies to the lower right, far enough for a zoom, so the axis stays as it was
  // only because the press was outside the plot area. The saved state is checked too, as unchanged
  // axes alone would not show that no gesture had begun.
  void pressOnTheTitleStartsNothing() {
    auto shown = ReactionTimeChart();
    shown->Drag(Qt::LeftButton, QPoint(shown->widget.width() / 2, 2),
                QPoint(shown->Area().right, shown->Area().bottom));
    QCOMPARE(shown->chart->BottomAxis().Maximum(), 26.0);
    QVERIFY(shown->widget.Gestures().Saved().Empty());
  }

  void rightDragMovesTheContentWithThePointer() {
    auto shown = ReactionTimeChart();
    // With axes of 0 to 26 and 0 to 25 the point lies near the middle, so its circle stays clear
    // of the edges before and after the drag.
    shown->chart->Series(0).AddXY(13, 12);
    const QImage before = shown->Paint();
    const QPoint circle = shown->PixelOf(13, 12);
    QCOMPARE(before.pixelColor(circle), kLightYellow);
    // The axis distance of one pixel: the inverse of the number of pixels between the values 0 and
    // 1.
    const double perPixel = 1 / (shown->Mapping().x.ToPixel(1) - shown->Mapping().x.ToPixel(0));

    shown->Drag(Qt::RightButton, circle, circle - QPoint(30, 0));

    // Pulling the content 30 pixels to the left raises the minimum from 0 by 30 pixels' worth of
    // axis. The tolerance allows for rounding in the two ways of computing it.
    QVERIFY(std::abs(shown->chart->BottomAxis().Minimum() - 30 * perPixel) < 1e-9);
    QCOMPARE(shown->chart->LeftAxis().Minimum(), 0.0);
    const QImage after = shown->Paint();
    QCOMPARE(after.pixelColor(circle - QPoint(30, 0)), kLightYellow);
    QVERIFY(after.pixelColor(circle) != kLightYellow);
  }

  // The plot area includes its right column, so a move of 10 pixels from right - 10 still scrolls
  // and one of 11 is the first outside. From then on the gesture is over: moving back inside with
  // the button still down changes nothing.
  void scrollStopsPastThePlotAreaEdge() {
    auto shown = ReactionTimeChart();
    const PixelRect area = shown->Area();
    const QPoint from(area.right - 10, area.top + 20);
    QTest::mousePress(&shown->widget, Qt::RightButton, Qt::NoModifier, from);
    QTest::mouseMove(&shown->widget, from + QPoint(10, 0));
    const double atEdge = shown->chart->BottomAxis().Minimum();
    QTest::mouseMove(&shown->widget, from + QPoint(11, 0));
    QTest::mouseMove(&shown->widget, from - QPoint(50, 0));
    QTest::mouseRelease(&shown->widget, Qt::RightButton, Qt::NoModifier, from - QPoint(50, 0));
    // Shows that the first move did scroll; without this the comparison below would also hold for
    // a chart that never moved.
    QVERIFY(atEdge < 0);
    QCOMPARE(shown->chart->BottomAxis().Minimum(), atEdge);
  }

  void reactionTimesShowAsCirclesOnABlueLineUnderTheRedMean() {
    auto shown = ReactionTimeChart();
    Chart& chart = *shown->chart;
    // The limits are set before the paint below, because PixelOf() converts with the mapping in
    // force after it.
    chart.BottomAxis().SetMaximum(5);
    chart.LeftAxis().SetMaximum(20);
    const double times[] = {8, 12, 10};
    for (int number = 1; number <= 3; ++number) {
      chart.Series(0).AddXY(number, times[number - 1]);
      // A constant value makes the mean a level line, so the check below can expect red in every
      // column of a single pixel row.
      chart.Series(1).AddXY(number, 15);
    }
    const QImage image = shown->Paint();
    // Kept beside the test program for a look by eye; no check depends on it.
    shown->widget.grab().save(QCoreApplication::applicationDirPath() + "/reaction_time_chart.png");

    for (int number = 1; number <= 3; ++number) {
      const QPoint centre = shown->PixelOf(number, times[number - 1]);
      QCOMPARE(image.pixelColor(centre), kLightYellow);
      // Three pixels above the centre lies the black outline and five below it the background. The
      // latter is tested by lightness, so a pale shade passes as well as pure white.
      QCOMPARE(image.pixelColor(centre + QPoint(0, -3)), kBlack);
      QCOMPARE(image.pixelColor(centre + QPoint(0, 5)).lightness() > 200, true);
    }
    const QPoint meanFrom = shown->PixelOf(1, 15);
    const QPoint meanTo = shown->PixelOf(3, 15);
    for (int x = meanFrom.x(); x <= meanTo.x(); ++x) {
      QCOMPARE(image.pixelColor(x, meanFrom.y()), kRed);
    }
    // The mean starts at its first point and must not run on towards the axis.
    QCOMPARE(image.pixelColor(meanFrom.x() - 2, meanFrom.y()).lightness() > 200, true);
    // Halfway between the first two circles the line is blue.
    const QPoint first = shown->PixelOf(1, 8);
    const QPoint second = shown->PixelOf(2, 12);
    QVERIFY(AnyPixelNear(image, (first + second) / 2, 1, kBlue));
  }

  // Counts over the whole image, so red anywhere, even a single dot at the point, fails the test.
  void aSinglePointDrawsNoLine() {
    auto shown = ReactionTimeChart();
    shown->chart->Series(1).AddXY(1, 10);
    QCOMPARE(CountPixels(shown->Paint(), kRed), 0);
  }

  void inhibitionPathWithTheTriangleAndTheLowerEndFollowingIt() {
    auto shown = InhibitionChart();
    Chart& chart = *shown->chart;
    chart.BottomAxis().SetMaximum(20);
    chart.LeftAxis().SetMaximum(10);
    // Only the first element names its type; the braces after it are converted to the same pair.
    for (const auto& [x, y] : {std::pair{0.0, 5.0}, {2.5, 7.5}, {5.27, -3.0}, {7.77, 7.2}}) {
      chart.Series(0).AddXY(x, y);
    }
    chart.Series(1).AddXY(7.77, 0);
    const QImage image = shown->Paint();
    shown->widget.grab().save(QCoreApplication::applicationDirPath() + "/inhibition_chart.png");

    // Read after the paint: the minimum has followed the lowest path value, -3, while the maximum
    // stays at the 10 set above.
    QCOMPARE(chart.LeftAxis().Minimum(), -3.0);
    const QPoint lowest = shown->PixelOf(5.27, -3);
    QCOMPARE(lowest.y(), shown->Area().bottom - 5);  // widened by the marker margin
    QCOMPARE(image.pixelColor(lowest), kBlue);
    const QPoint triangle = shown->PixelOf(7.77, 0);
    // Together these pixels fix the shape: still yellow three to the left in row -3, black in row
    // -4 and no yellow at +6, so the broad side is on top.
    QCOMPARE(image.pixelColor(triangle + QPoint(0, -2)), kYellow);
    QCOMPARE(image.pixelColor(triangle + QPoint(-3, -3)), kYellow);
    QCOMPARE(image.pixelColor(triangle + QPoint(0, -4)), kBlack);
    QCOMPARE(image.pixelColor(triangle + QPoint(0, 6)) == kYellow, false);
  }

  // The reduced line lights the same pixels in the plot area as drawing
  // every segment of a long path with the same pen.
  void longPathLooksAsIfEverySegmentWereDrawn() {
    auto shown = InhibitionChart();
    Chart& chart = *shown->chart;
    chart.LeftAxis().SetMaximum(10);
    // The fixed seed makes each run draw the same path.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> step(-1.5, 1.5);
    double y = 5;
    for (int i = 0; i < 40000; ++i) {
      // The values go up to 12 while the axis ends at 10, so parts of the path leave the plot area
      // and clipping is covered as well. The x values end at 39999 * 0.0007 = 27.9993.
      y = std::clamp(y + step(random), -12.0, 12.0);
      chart.Series(0).AddXY(i * 0.0007, y);
    }
    const QImage painted = shown->Paint();
    const PlotMapping& mapping = shown->Mapping();

    QImage everySegment(painted.size(), QImage::Format_RGB32);
    everySegment.fill(Qt::white);
    QPainter painter(&everySegment);
    // The square cap matters: it lights the end pixel of each segment, without which the two
    // images could differ at the joints.
    painter.setPen(QPen(kBlue, 1, Qt::SolidLine, Qt::SquareCap));
    const auto& xs = chart.Series(0).Xs();
    const auto& ys = chart.Series(0).Ys();
    // Ends are snapped to whole pixels before clipping; clipping the unrounded values could shift
    // a line by a pixel.
    const auto pixel = [&](std::size_t i) {
      return std::pair{SnapToPixel(mapping.x.ToPixel(xs[i])),
                       SnapToPixel(mapping.y.ToPixel(ys[i]))};
    };
    for (std::size_t i = 1; i < xs.size(); ++i) {
      const auto [x1, y1] = pixel(i - 1);
      const auto [x2, y2] = pixel(i);
      // The result is empty for a segment with no part in the plot area, which is then skipped.
      if (const auto segment = ClipSegment(x1, y1, x2, y2, mapping.area)) {
        painter.drawLine(segment->from.x, segment->from.y, segment->to.x, segment->to.y);
      }
    }
    // Painting has to be finished before the image is read.
    painter.end();

    int blue = 0;
    for (int row = mapping.area.top; row <= mapping.area.bottom; ++row) {
      for (int column = mapping.area.left; column <= mapping.area.right; ++column) {
        const bool drawn = painted.pixelColor(column, row) == kBlue;
        // Only blue or not blue is compared, because the reference image has no axes, grid or
        // markers. The first differing pixel ends the test.
        QCOMPARE(drawn, everySegment.pixelColor(column, row) == kBlue);
        blue += drawn;
      }
    }
    // Two images without any blue would agree as well; this rules that out.
    QVERIFY(blue > 1000);
  }
};

namespace {

using testing::CyclicDraws;
using testing::ErrorBoxCloser;

}  // namespace

// The charts in the main window: what three reactions leave on them, and how
// a scroll and a reset meet the next reaction.
class ChartsInWindowTest : public QObject {
  Q_OBJECT

 private:
  // Declared before form_, so that the draws outlive the window that takes them.
  CyclicDraws draws_{0.03125, 0.25, 0.03125, 0.01};
  // A modal box would hold up the click that raised it until someone closed it.
  ErrorBoxCloser boxes_;
  std::unique_ptr<MainWindow> form_;

  testing::ShownSeries Shown() { return testing::ShownSeries(*form_); }

  // "Start Reaction Time", then the paint that follows it.
  void Click() {
    QTest::mouseClick(form_->startReactionButton, Qt::LeftButton);
    // repaint() paints at once instead of waiting for the event loop, so the mapping and the axes
    // belong to the new data when the test reads them.
    form_->inhibitionChart->repaint();
    form_->reactionTimeChart->repaint();
  }

  // The pixel in the window of a value pair of a chart.
  QPoint WindowPixel(const InteractiveChart& chart, double x, double y) const {
    // Converts from the chart's coordinates to the window's, which are those of an image grabbed
    // from the whole window.
    return chart.mapTo(form_.get(), PixelOf(*chart.LatestMapping(), x, y));
  }

 private slots:
  // Qt Test calls this before each test function, so every test starts with a new window and no
  // reactions.
  void init() {
    form_ = std::make_unique<MainWindow>();
    form_->UseDraws(draws_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  // A test that expects a box has to take it itself; any text left over fails the test here.
  void cleanup() {
    QCOMPARE(boxes_.Take(), QStringList());
    form_.reset();
  }

  void threeReactionsShowWhereTheDataSays() {
    for (int i = 0; i < 3; ++i) Click();
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{3});
    // Grabs the window rather than a chart, so that a control lying over a point would show up as
    // a wrong pixel.
    const QImage window = form_->grab().toImage();
    window.save(QCoreApplication::applicationDirPath() + "/window_after_three_reactions.png");
    const InteractiveChart& upper = *form_->reactionTimeChart;
    const InteractiveChart& lower = *form_->inhibitionChart;

    const PointSeries& times = Shown().ReactionTimes();
    for (std::size_t i = 0; i < times.Count(); ++i) {
      const QPoint centre = WindowPixel(upper, times.Xs()[i], times.Ys()[i]);
      QCOMPARE(window.pixelColor(centre), kLightYellow);
      QCOMPARE(window.pixelColor(centre + QPoint(0, -3)), kBlack);
    }
    QVERIFY(AnyPixelNear(
        window, (WindowPixel(upper, 1, times.Ys()[0]) + WindowPixel(upper, 2, times.Ys()[1])) / 2,
        1, kBlue));

    const PointSeries& means = Shown().Means();
    const QPoint meanFrom = WindowPixel(upper, 1, means.Ys()[0]);
    const QPoint meanTo = WindowPixel(upper, 3, means.Ys()[2]);
    // The parameters do not change between the clicks, so the stationary mean is the same for all
    // three and its line is level.
    QCOMPARE(meanFrom.y(), meanTo.y());
    for (int x = meanFrom.x(); x <= meanTo.x(); ++x) {
      QCOMPARE(window.pixelColor(x, meanFrom.y()), kRed);
    }

    const PointSeries& marker = Shown().Marker();
    const QPoint triangle = WindowPixel(lower, marker.Xs()[0], marker.Ys()[0]);
    QCOMPARE(window.pixelColor(triangle + QPoint(0, -2)), kYellow);
    QCOMPARE(window.pixelColor(triangle + QPoint(0, -4)), kBlack);
    const PointSeries& path = Shown().Path();
    QCOMPARE(window.pixelColor(WindowPixel(lower, path.Xs()[0], path.Ys()[0])), kBlue);
  }

  // Scrolls until even the highest reaction number on the axis is negative, lets a reaction fail
  // on that, then resets the axis and shows that the series goes on.
  void reactionNumbersScrolledBelowZeroFailTheNextReactionUntilAReset() {
    Click();
    InteractiveChart& upper = *form_->reactionTimeChart;
    const Axis& numbers = upper.Data().BottomAxis();
    const PixelRect area = upper.LatestMapping()->area;
    const int row = (area.top + area.bottom) / 2;
    // Clear of the trace view, which covers the chart's top right corner.
    const int right = std::min(area.right, form_->traceView->x() - upper.x() - 2);
    // Each drag to the right lowers both ends of the axis. The limit of 5 makes a scroll that has
    // no effect fail at the check below instead of looping for ever.
    for (int drag = 0; drag < 5 && numbers.Maximum() >= 0; ++drag) {
      Drag(upper, Qt::RightButton, QPoint(area.left + 2, row), QPoint(right, row));
      upper.repaint();
    }
    QVERIFY(numbers.Maximum() < 0);

    Click();
    QCOMPARE(boxes_.Take(), QStringList{"Axis Minimum Value must be <= Maximum."});
    // The failed reaction left no point, and the number is still the 2 that the first click had
    // set, so the next success counts as the second reaction.
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{1});
    QCOMPARE(form_->Session().Series().ReactionNumber, 2);

    // Up and to the left, so this is a reset and not a zoom.
    Drag(upper, Qt::LeftButton, QPoint(area.left + 100, area.bottom - 2),
         QPoint(area.left + 50, area.top + 2));
    QCOMPARE(numbers.Minimum(), 0.0);
    // In the window the axis goes back to 50, not to the 26 of the chart on its own in the tests
    // above.
    QCOMPARE(numbers.Maximum(), 50.0);
    Click();
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{2});
  }
};

}  // namespace inhibition

// Two test classes share this program, so the usual one-class macro does not fit. Each run returns
// its number of failures, and the sum is zero only when both pass.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  inhibition::InteractiveChartTest widget;
  inhibition::ChartsInWindowTest window;
  const int widgetFailures = QTest::qExec(&widget, argc, argv);
  return widgetFailures + QTest::qExec(&window, argc, argv);
}

#include "interactive_chart_test.moc"
