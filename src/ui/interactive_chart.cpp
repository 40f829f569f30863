#include "ui/interactive_chart.h"

#include <QAccessibleWidget>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QToolTip>
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "chart/axis_ticks.h"
#include "chart/line_reduction.h"
#include "chart/nearest_point.h"
#include "model/errors.h"
#include "ui/decimal_separator.h"
#include "ui/error_box.h"

namespace inhibition {

namespace {

constexpr int kGap = 4;  // around the chart and between its parts
constexpr int kTickLength = 4;
constexpr int kRightMargin = 12;     // room for half of the last bottom label
constexpr int kLabelWidthShare = 4;  // a label takes at most this share of the chart's width
const QColor kGridColour(225, 225, 225);
const QColor kFrameColour(160, 160, 160);

QColor ColourOf(Rgb rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

QRect ToQRect(const PixelRect& rect) {
  return QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom));
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Where a painting puts things. Labels wider than labelWidth are shown
// shortened in the middle.
struct Frame {
  PlotMapping mapping;
  std::vector<AxisTick> bottomTicks;
  std::vector<AxisTick> leftTicks;
  int labelWidth = 0;
};

// However wide the labels come out, the left ones leave the plot area most of
// the chart's width.
int MostLabelWidth(const QSize& size) { return size.width() / kLabelWidthShare; }

int WidestLabel(const std::vector<AxisTick>& ticks, const QFontMetrics& metrics, int most) {
  int widest = 0;
  for (const AxisTick& tick : ticks) {
    widest = std::max(widest, metrics.horizontalAdvance(Text(tick.label)));
  }
  return std::min(widest, most);
}

// Bottom labels a line's height apart at least, however wide they come out.
std::vector<AxisTick> BottomTicks(const PlotMapping& mapping, const QFontMetrics& metrics,
                                  const std::string& separator, int labelWidth) {
  const PixelRect& area = mapping.area;
  const double low = static_cast<double>(mapping.x.ToValue(area.left));
  const double high = static_cast<double>(mapping.x.ToValue(area.right));
  const int length = area.right - area.left;
  const int guess = metrics.horizontalAdvance(QStringLiteral("0000")) + metrics.height();
  std::vector<AxisTick> ticks = AxisTicks(low, high, length, guess, separator);
  const int needed = WidestLabel(ticks, metrics, labelWidth) + metrics.height();
  return needed > guess ? AxisTicks(low, high, length, needed, separator) : ticks;
}

// The plot area takes what the title, the labels and the axis titles leave.
// The left labels depend only on the height, so they come first and set the
// left margin.
Frame LayOut(const Chart& chart, const QSize& size, const QFontMetrics& metrics) {
  const std::string separator = DecimalSeparator();
  const int line = metrics.height();
  const int top = kGap + line + kGap;
  const int bottom = size.height() - 1 - (kGap + line + kGap + line + kTickLength + 1);
  const int labelWidth = MostLabelWidth(size);
  const PlotMapping heightOnly = MapPlot(chart, {0, top, 1, bottom});
  std::vector<AxisTick> leftTicks =
      AxisTicks(static_cast<double>(heightOnly.y.ToValue(bottom)),
                static_cast<double>(heightOnly.y.ToValue(top)), bottom - top, 2 * line, separator);
  const int left =
      kGap + line + kGap + WidestLabel(leftTicks, metrics, labelWidth) + kGap + kTickLength + 1;
  const PlotMapping mapping = MapPlot(chart, {left, top, size.width() - 1 - kRightMargin, bottom});
  return Frame{mapping, BottomTicks(mapping, metrics, separator, labelWidth), std::move(leftTicks),
               labelWidth};
}

// A label shortened in the middle where it is wider than the frame allows,
// keeping its sign, first digits and exponent.
QString LabelText(const AxisTick& tick, const Frame& frame, const QFontMetrics& metrics) {
  return metrics.elidedText(Text(tick.label), Qt::ElideMiddle, frame.labelWidth);
}

void DrawTitles(QPainter& painter, const Chart& chart, const Frame& frame, const QSize& size) {
  const PixelRect& area = frame.mapping.area;
  const int line = painter.fontMetrics().height();
  const int width = area.right - area.left + 1;
  painter.setPen(Qt::black);
  painter.drawText(QRect(area.left, kGap, width, line), Qt::AlignHCenter | Qt::AlignTop,
                   Text(chart.Title()));
  painter.drawText(QRect(area.left, size.height() - kGap - line, width, line),
                   Qt::AlignHCenter | Qt::AlignTop, Text(chart.BottomTitle()));
  const int height = area.bottom - area.top + 1;
  painter.save();
  painter.translate(kGap, area.top + height / 2);
  painter.rotate(-90);
  painter.drawText(QRect(-height / 2, 0, height, line), Qt::AlignCenter, Text(chart.LeftTitle()));
  painter.restore();
}

// Grid lines and labels at the ticks, the left and bottom axis lines black
// just outside the plot area, the other two sides of its frame grey.
void DrawAxes(QPainter& painter, const Frame& frame, int chartWidth) {
  const PixelRect& area = frame.mapping.area;
  const QFontMetrics metrics = painter.fontMetrics();
  const int line = metrics.height();
  painter.setPen(kFrameColour);
  painter.drawLine(area.left - 1, area.top - 1, area.right + 1, area.top - 1);
  painter.drawLine(area.right + 1, area.top - 1, area.right + 1, area.bottom + 1);
  for (const AxisTick& tick : frame.leftTicks) {
    const int y = static_cast<int>(SnapToPixel(frame.mapping.y.ToPixel(tick.value)));
    if (y < area.top || y > area.bottom) continue;
    painter.setPen(kGridColour);
    painter.drawLine(area.left, y, area.right, y);
    painter.setPen(Qt::black);
    painter.drawLine(area.left - 1 - kTickLength, y, area.left - 2, y);
    painter.drawText(QRect(0, y - line / 2, area.left - 1 - kTickLength - kGap, line),
                     Qt::AlignRight | Qt::AlignVCenter, LabelText(tick, frame, metrics));
  }
  for (const AxisTick& tick : frame.bottomTicks) {
    const int x = static_cast<int>(SnapToPixel(frame.mapping.x.ToPixel(tick.value)));
    if (x < area.left || x > area.right) continue;
    painter.setPen(kGridColour);
    painter.drawLine(x, area.top, x, area.bottom);
    painter.setPen(Qt::black);
    painter.drawLine(x, area.bottom + 2, x, area.bottom + 1 + kTickLength);
    // Centred under its tick, but pushed inside the chart at its ends.
    const QString label = LabelText(tick, frame, metrics);
    const int labelWidth = metrics.horizontalAdvance(label);
    const int labelLeft = std::clamp(x - labelWidth / 2, 0, std::max(chartWidth - labelWidth, 0));
    painter.drawText(QRect(labelLeft, area.bottom + 2 + kTickLength, labelWidth, line),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, label);
  }
  painter.setPen(Qt::black);
  painter.drawLine(area.left - 1, area.top - 1, area.left - 1, area.bottom + 1);
  painter.drawLine(area.left - 1, area.bottom + 1, area.right + 1, area.bottom + 1);
}

void DrawMarker(QPainter& painter, const SeriesStyle& style, PixelPoint at) {
  const int half = style.markerHalfSize;
  switch (style.marker) {
    case MarkerShape::Circle:
      painter.drawEllipse(QPoint(at.x, at.y), half, half);
      break;
    case MarkerShape::DownTriangle:
      painter.drawPolygon(QPolygon({QPoint(at.x - half, at.y - half),
                                    QPoint(at.x + half, at.y - half), QPoint(at.x, at.y + half)}));
      break;
    case MarkerShape::None:
      break;
  }
}

// One-pixel solid lines in the series' colour, then the markers over them.
void DrawSeries(QPainter& painter, const PointSeries& series, const SeriesStyle& style,
                const PlotMapping& mapping) {
  std::vector<PixelSegment> segments;
  ReduceLine(series, mapping, segments);
  QList<QLine> lines;
  lines.reserve(static_cast<qsizetype>(segments.size()));
  for (const PixelSegment& segment : segments) {
    lines.append(QLine(segment.from.x, segment.from.y, segment.to.x, segment.to.y));
  }
  painter.setPen(QPen(ColourOf(series.Colour()), 1, Qt::SolidLine, Qt::SquareCap));
  painter.drawLines(lines);
  if (style.marker == MarkerShape::None) return;
  painter.setPen(Qt::black);
  painter.setBrush(ColourOf(style.markerFill));
  for (const PixelPoint& centre : MarkerCentres(series, mapping))
    DrawMarker(painter, style, centre);
  painter.setBrush(Qt::NoBrush);
}

void DrawRubberBand(QPainter& painter, const PixelRect& band) {
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawRect(band.left, band.top, band.right - band.left, band.bottom - band.top);
}

MouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return MouseButton::Left;
    case Qt::RightButton:
      return MouseButton::Right;
    default:
      return MouseButton::Other;
  }
}

PixelPoint PixelOf(const QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  return {at.x(), at.y()};
}

const std::vector<FileFormat> kImageFormats = {{"PNG image", "png"}, {"SVG image", "svg"}};
const std::vector<FileFormat> kDataFormats = {{"CSV file", "csv"}};

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw ApplicationError("The picture could not be made a PNG");
  return bytes;
}

// An axis end in six significant digits, with the locale's separator.
QString RangeEnd(double value) {
  std::string text(32, '\0');
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, 6);
  text.resize(end.ptr - text.data());
  if (const auto point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, DecimalSeparator());
  }
  return Text(text);
}

QString AxisDescription(const std::string& title, const Axis& axis) {
  return QString("%1 %2 to %3")
      .arg(Text(title), RangeEnd(axis.Minimum()), RangeEnd(axis.Maximum()));
}

// Accessibility tools see a chart, with its live description.
class AccessibleChart : public QAccessibleWidget {
 public:
  explicit AccessibleChart(InteractiveChart* chart)
      : QAccessibleWidget(chart, QAccessible::Chart) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Description) {
      return static_cast<const InteractiveChart*>(widget())->Description();
    }
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* AccessibleChartFactory(const QString&, QObject* object) {
  if (auto* chart = qobject_cast<InteractiveChart*>(object)) return new AccessibleChart(chart);
  return nullptr;
}

}  // namespace

InteractiveChart::InteractiveChart(Chart& chart, QWidget* parent)
    : QWidget(parent), chart_(chart), gestures_(chart) {
  static const bool factoryInstalled = (QAccessible::installFactory(AccessibleChartFactory), true);
  Q_UNUSED(factoryInstalled);
  setAccessibleName(Text(chart.Title()));
  CreateMenu();
}

QString InteractiveChart::Description() const {
  const std::size_t points = chart_.Series(chart_.Readout().namedSeries).Count();
  return QString("%1, %2, %3 point%4")
      .arg(AxisDescription(chart_.BottomTitle(), chart_.BottomAxis()),
           AxisDescription(chart_.LeftTitle(), chart_.LeftAxis()), QString::number(points),
           points == 1 ? "" : "s");
}

void InteractiveChart::RefreshIfChanged() {
  if (chart_.Redraw().Take()) {
    update();
  }
}

void InteractiveChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  gestures_.Drawn(Draw(painter));
  if (const auto band = gestures_.RubberBand()) DrawRubberBand(painter, *band);
}

// Draws the chart over the widget's rectangle with the painter's font;
// returns how it placed values.
PlotMapping InteractiveChart::Draw(QPainter& painter) {
  painter.fillRect(rect(), Qt::white);
  chart_.ComputeAutomaticEnds();
  const Frame frame = LayOut(chart_, size(), painter.fontMetrics());
  DrawTitles(painter, chart_, frame, size());
  DrawAxes(painter, frame, width());
  painter.setClipRect(ToQRect(frame.mapping.area));
  for (std::size_t i = 0; i < chart_.SeriesCount(); ++i) {
    DrawSeries(painter, chart_.Series(i), chart_.Style(i), frame.mapping);
  }
  painter.setClipping(false);
  return frame.mapping;
}

bool InteractiveChart::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  ShowPointTip(*static_cast<QHelpEvent*>(event));
  return true;
}

void InteractiveChart::mousePressEvent(QMouseEvent* event) {
  emit Used();
  clicks_.Press(ButtonOf(event->button()), PixelOf(event));
  Guarded([&] { FollowGesture(gestures_.Press(ButtonOf(event->button()), PixelOf(event))); });
}

void InteractiveChart::mouseMoveEvent(QMouseEvent* event) {
  clicks_.Move(PixelOf(event));
  Guarded([&] { FollowGesture(gestures_.Move(PixelOf(event))); });
}

// A right click also ends the scroll that its press began, without a shift.
void InteractiveChart::mouseReleaseEvent(QMouseEvent* event) {
  const MouseButton button = ButtonOf(event->button());
  const bool rightClick = clicks_.Release(button, PixelOf(event)) && button == MouseButton::Right;
  Guarded([&] { FollowGesture(gestures_.Release(button, PixelOf(event))); });
  if (rightClick) OpenMenu(event->globalPosition().toPoint());
}

// A gesture's arithmetic can fail at extreme ranges: the error box says so
// and the program goes on.
void InteractiveChart::Guarded(const std::function<void()>& handler) {
  if (const auto error = CaughtError(handler)) {
    ShowErrorBox(this, *error);
  }
}

// The chart keeps the mouse while the left button draws the rubber band.
void InteractiveChart::FollowGesture(bool repaint) {
  const bool zooming = gestures_.State() == GestureState::Zooming;
  if (zooming && isVisible() && mouseGrabber() != this) grabMouse();
  if (!zooming && mouseGrabber() == this) releaseMouse();
  if (repaint) update();
}

// The actions carry no shortcut: Ctrl+C and Ctrl+S stay with the edits and
// the trace view.
// Reset Zoom is offered while there are scales to go back to, also where the
// menu shows as a submenu.
void InteractiveChart::CreateMenu() {
  menu_ = new QMenu(Text(chart_.Title()), this);
  const auto add = [this](const char* text, void (InteractiveChart::*action)()) {
    return menu_->addAction(QString::fromUtf8(text), this,
                            [this, action] { Guarded([this, action] { (this->*action)(); }); });
  };
  add("Copy Image", &InteractiveChart::CopyImage);
  add("Save Image As…", &InteractiveChart::SaveImage);
  add("Save Data As…", &InteractiveChart::SaveData)
      ->setEnabled(chart_.Readout().dataCsv != nullptr);
  menu_->addSeparator();
  resetZoom_ = add("Reset Zoom", &InteractiveChart::ResetZoom);
  connect(menu_, &QMenu::aboutToShow, this,
          [this] { resetZoom_->setEnabled(!gestures_.Saved().Empty()); });
}

void InteractiveChart::OpenMenu(const QPoint& globalPosition) { menu_->popup(globalPosition); }

QImage InteractiveChart::Picture() {
  const qreal ratio = devicePixelRatioF();
  QImage picture(size() * ratio, QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  QPainter painter(&picture);
  painter.setFont(font());
  Draw(painter);
  return picture;
}

void InteractiveChart::CopyImage() { QGuiApplication::clipboard()->setImage(Picture()); }

// PNG unless the name ends in ".svg".
void InteractiveChart::SaveImage() {
  const QString path = chooseFile_(this, "Save Image As", Text(chart_.Title()), kImageFormats);
  if (path.isEmpty()) return;
  SaveWhole(path, path.endsWith(".svg", Qt::CaseInsensitive) ? Svg() : Png(Picture()));
}

void InteractiveChart::SaveData() {
  const QString path = chooseFile_(this, "Save Data As", Text(chart_.Title()), kDataFormats);
  if (path.isEmpty()) return;
  const std::string csv = chart_.Readout().dataCsv(chart_);
  SaveWhole(path, QByteArray::fromRawData(csv.data(), static_cast<qsizetype>(csv.size())));
}

void InteractiveChart::ResetZoom() {
  gestures_.ResetScales();
  update();
}

// Drawn as for the screen, at its resolution, so text takes the same room,
// and naming the font family the screen shows rather than the first wished.
QByteArray InteractiveChart::Svg() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(size());
  svg.setViewBox(rect());
  svg.setResolution(logicalDpiX());
  svg.setTitle(Text(chart_.Title()));
  QFont shown = font();
  shown.setFamilies({QFontInfo(shown).family()});
  QPainter painter(&svg);
  painter.setFont(shown);
  Draw(painter);
  painter.end();
  return bytes;
}

// The tip stays while the pointer is within reach of the point it names.
void InteractiveChart::ShowPointTip(const QHelpEvent& help) {
  const ChartReadout& readout = chart_.Readout();
  const std::optional<PlotMapping>& mapping = LatestMapping();
  if (readout.pointText != nullptr && mapping) {
    const PointSeries& series = chart_.Series(readout.namedSeries);
    const PixelPoint at{help.pos().x(), help.pos().y()};
    if (const auto point = NearestPoint(series, *mapping, at, kPointReach)) {
      const std::string text = readout.pointText(series.Xs()[point->index],
                                                 series.Ys()[point->index], DecimalSeparator());
      const QPoint pixel(point->pixel.x, point->pixel.y);
      const QPoint reach(kPointReach, kPointReach);
      QToolTip::showText(help.globalPos(), Text(text), this, QRect(pixel - reach, pixel + reach));
      return;
    }
  }
  QToolTip::hideText();
}

}  // namespace inhibition
