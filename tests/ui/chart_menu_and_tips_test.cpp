// The charts as a researcher's desk, in the main window after three
// reactions: the menu of a right click and what each of its actions writes,
// a save that fails, the tooltips that name points, axis labels and tips with
// the locale's decimal separator, and Ctrl+C left to the edits.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImageReader>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolTip>
#include <QXmlStreamReader>
#include <QtTest>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/trace_line.h"
#include "support/chart_pixels.h"
#include "support/shown_series.h"
#include "support/window_probes.h"
#include "ui/decimal_separator.h"
#include "ui/main_window.h"

namespace inhibition {
namespace {

using testing::CyclicDraws;
using testing::ErrorBoxCloser;

// VerifyPictureOfTheUpperChart looks for this exact colour pixel by pixel along the mean line, and
// ParseSvg looks for the same colour written as #ff0000. If the line's pen changes, both places
// must follow.
const QColor kRed(255, 0, 0);
const QStringList kMenuTexts = {"Copy Image", "Save Image As…", "Save Data As…", "", "Reset Zoom"};

// The pixel of a value pair as the latest painting of a chart placed it.
QPoint PixelOf(const InteractiveChart& chart, double x, double y) {
  // Needs a chart that has been painted since its data last changed, because the mapping belongs
  // to the latest painting. Click() and the locale test repaint before they ask for pixels.
  return testing::PixelOf(*chart.LatestMapping(), x, y);
}

// The result is in the chart's own coordinates, ready for QTest's mouse calls. An area from 40 to
// 241 across gives x = 140, since the integer division drops the half.
QPoint PlotCentre(const InteractiveChart& chart) {
  const PixelRect& area = chart.LatestMapping()->area;
  return QPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2);
}

// Qt reports the popup opened last, so with a submenu open this is the submenu and not the menu it
// hangs from. The result is null when no popup is open or when the popup is not a menu.
QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

QStringList ActionTexts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << action->text();
  return texts;
}

// The text must match in full, including the single character "…" that ends the save actions.
// Gives null when no action matches, which Choose() checks before it clicks.
QAction* ActionNamed(const QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
  }
  return nullptr;
}

// Both axes with their flags, to tell whether anything moved them.
struct Ranges {
  AxisFlags bottomFlags;
  double bottomMinimum;
  double bottomMaximum;
  AxisFlags leftFlags;
  double leftMinimum;
  double leftMaximum;
  // Compares flags and limits exactly, with no tolerance. An axis whose flags changed counts as
  // moved even if its limits came out the same.
  bool operator==(const Ranges&) const = default;
};

// Copies the numbers out of the axes, so a snapshot taken before a gesture keeps its values while
// the chart changes.
Ranges RangesOf(InteractiveChart& chart) {
  const Axis& bottom = chart.Data().BottomAxis();
  const Axis& left = chart.Data().LeftAxis();
  return {bottom.Flags, bottom.Minimum(), bottom.Maximum(),
          left.Flags,   left.Minimum(),   left.Maximum()};
}

// std::from_chars reads a point as the decimal separator whatever the locale, and the whole text
// has to be used up. "1.5" gives 1.5; "1,5" stops at the comma and ends the program, as does an
// empty field. So the CSV tests also prove that the saved numbers do not follow the locale.
double NumberOf(const QString& text) {
  const std::string digits = text.toStdString();
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) qFatal("not a number");
  return value;
}

// The split keeps empty parts: "a\nb\n" gives "a", "b" and "". A file that ends with a line break
// therefore has one more entry than it has lines, and the CSV tests count on it. A carriage return
// would stay in the text and fail their comparisons.
QStringList LinesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read the saved file");
  return QString::fromUtf8(file.readAll()).split('\n');
}

// The texts of an SVG document, with whether it parsed and whether any of
// its elements strokes in red.
struct SvgContent {
  bool wellFormed = false;
  bool strokesRed = false;
  QStringList texts;
};

SvgContent ParseSvg(const QByteArray& svg) {
  SvgContent content;
  QXmlStreamReader reader(svg);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    // The attributes are read before the text because readElementText() moves the reader on to the
    // end of the element. Only a stroke attribute counts, not a colour given inside a style
    // attribute.
    if (reader.attributes().value("stroke") == QLatin1String("#ff0000")) content.strokesRed = true;
    if (reader.name() == QLatin1String("text")) content.texts << reader.readElementText();
  }
  // atEnd() also turns true at the first error, so the loop ends on broken XML too, and only
  // hasError() tells the two endings apart. An empty document counts as an error.
  content.wellFormed = !reader.hasError();
  return content;
}

// A file that cannot be opened gives an empty array instead of ending the program as LinesOf()
// does. The callers then fail on their own checks, since ParseSvg() finds no texts in it.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test function, and each row of a data-driven one, gets a new window with three reactions
// from init() and loses it in cleanup(). The draws, the box closer and the folder live as long as
// the test object and are shared by all tests.
class ChartMenuAndTipsTest : public QObject {
  Q_OBJECT

 private:
  // init() hands this same object to each window and does not rewind it, so which draws a test
  // gets can depend on the tests before it. That is why the tests compare with the series the
  // window shows and not with fixed reaction times. It is declared before form_ and so outlives
  // it.
  CyclicDraws draws_{0.03125, 0.25, 0.03125, 0.01};
  // Its timer fires only while an event loop runs. The texts stay until Take() fetches them, and
  // any left over at the end of a test make cleanup() fail.
  ErrorBoxCloser boxes_;
  std::unique_ptr<MainWindow> form_;
  // One folder for the whole run, removed with the test object. Files of earlier tests are still
  // there, so each test uses file names of its own.
  QTemporaryDir folder_;
  // What the charts asked when they asked where to save.
  QString askedCaption_;
  QString suggestedName_;
  QStringList offeredSuffixes_;

  testing::ShownSeries Shown() { return testing::ShownSeries(*form_); }

  // repaint() paints at once, where update() would wait for the event loop. Without it PixelOf()
  // could use a mapping from before this reaction and point beside the new values.
  void Click() {
    QTest::mouseClick(form_->startReactionButton, Qt::LeftButton);
    form_->inhibitionChart->repaint();
    form_->reactionTimeChart->repaint();
  }

  // Every name other than "Chart2" gives the inhibition chart, so a mistyped name in a data row
  // would test that chart without a warning.
  InteractiveChart& Chart(const QByteArray& name) {
    return name == "Chart2" ? *form_->reactionTimeChart : *form_->inhibitionChart;
  }

  // The save actions of both charts are answered with `path`.
  void AnswerSavesWith(const QString& path) {
    // Replaces the file dialog, which would wait for a user. The function keeps its own copy of
    // the path, and a later call to AnswerSavesWith() replaces the answer for both charts.
    for (InteractiveChart* chart : {form_->reactionTimeChart, form_->inhibitionChart}) {
      chart->UseFileChooser([this, path](QWidget*, const QString& caption, const QString& name,
                                         const std::vector<FileFormat>& formats) {
        askedCaption_ = caption;
        suggestedName_ = name;
        // Cleared on each request, so that a second save in the same test does not add its
        // suffixes to those of the first.
        offeredSuffixes_.clear();
        for (const FileFormat& format : formats) offeredSuffixes_ << format.suffix;
        return path;
      });
    }
  }

  QString InFolder(const QString& name) const { return folder_.filePath(name); }

  // A right click in the plot area, then a click on the menu's action.
  void Choose(InteractiveChart& chart, const QString& text) {
    QTest::mouseClick(&chart, Qt::RightButton, Qt::NoModifier, PlotCentre(chart));
    QMenu* menu = OpenMenu();
    // A failing QVERIFY leaves this helper only. The failure is recorded, but the calling test
    // goes on to its next line.
    QVERIFY(menu != nullptr);
    QAction* action = ActionNamed(*menu, text);
    QVERIFY(action != nullptr);
    QVERIFY(action->isEnabled());
    // Clicks at the action's place in the menu instead of calling trigger(), so the test takes the
    // way a user takes. The wait that follows lets the menu close, so that the next OpenMenu()
    // cannot find this one.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    QTRY_VERIFY(OpenMenu() == nullptr);
  }

  // Asks the focused control for its menu from the keyboard: Shift+F10, or
  // the Menu key as the platform delivers it, a keyboard request for a menu.
  void AskForMenu(bool shiftF10) {
    // The request goes to the focused widget, so a test has to set the focus before it calls this.
    QWidget* focus = QApplication::focusWidget();
    if (shiftF10) {
      QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier);
      return;
    }
    const QPoint at(2, 2);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &request);
  }

  // Rests the pointer at a pixel of a chart, as the tooltip timer does.
  void Hover(InteractiveChart& chart, QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &help);
  }

  // A picture of the upper chart in the screen's pixels: its size is the
  // chart's times the device pixel ratio, and the mean line is where the
  // chart shows it, in as many pixels.
  void VerifyPictureOfTheUpperChart(const QImage& image) {
    const InteractiveChart& upper = *form_->reactionTimeChart;
    const qreal ratio = upper.devicePixelRatioF();
    // With a ratio of 1.5 a chart of 400 by 200 must give an image of 600 by 300. The points below
    // are scaled in the same way before their pixels are looked up.
    QCOMPARE(image.size(), upper.size() * ratio);
    const PointSeries& means = Shown().Means();
    const QPoint from = PixelOf(upper, means.Xs().front(), means.Ys().front()) * ratio;
    const QPoint to = PixelOf(upper, means.Xs().back(), means.Ys().back()) * ratio;
    // Keeps the loop below from passing on no pixels or only a few: at a ratio of 2 the line must
    // span more than 30 image pixels. The loop stays on one row, which holds because the mean is
    // the same at both ends.
    QVERIFY(to.x() - from.x() > 15 * ratio);
    for (int x = from.x(); x <= to.x(); ++x) QCOMPARE(image.pixelColor(x, from.y()), kRed);
  }

 private slots:
  void initTestCase() { QVERIFY(folder_.isValid()); }

  void init() {
    form_ = std::make_unique<MainWindow>();
    form_->UseDraws(draws_);
    form_->show();
    // The clicks, focus changes and paintings that follow need a window that is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Gives "0.5" or "0,5", as the system's locale writes it, so the tests can run under either
    // separator.
    const QString half = "0" + QLocale::system().decimalPoint() + "5";  // c1 and c0 as typed
    form_->Edit(ParameterId::C1)->setText(half);
    form_->Edit(ParameterId::C0)->setText(half);
    for (int i = 0; i < 3; ++i) Click();
    // The tests index three reaction times and expect five lines in the CSV file, so a start with
    // any other count stops here.
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{3});
  }

  // The menu and the tip are closed while their window still exists. A test that expects error
  // boxes must take them itself, since any box left here is a failure.
  void cleanup() {
    if (QMenu* menu = OpenMenu()) menu->close();
    QToolTip::hideText();
    QCOMPARE(boxes_.Take(), QStringList());
    form_.reset();
  }

  // Qt Test calls the function of the same name without "_data" once for each row, with init() and
  // cleanup() around every call.
  void stillRightClickOpensTheMenuAndMovesNoAxis_data() {
    QTest::addColumn<QByteArray>("chart");
    QTest::addColumn<bool>("onTheTitle");
    QTest::newRow("reaction times, plot area") << QByteArray("Chart2") << false;
    QTest::newRow("inhibition, plot area") << QByteArray("Chart1") << false;
    QTest::newRow("inhibition, title") << QByteArray("Chart1") << true;
  }

  void stillRightClickOpensTheMenuAndMovesNoAxis() {
    QFETCH(QByteArray, chart);
    QFETCH(bool, onTheTitle);
    InteractiveChart& shown = Chart(chart);
    const Ranges before = RangesOf(shown);
    // Three pixels below the chart's top edge lies the title, outside the plot area.
    const QPoint at = onTheTitle ? QPoint(PlotCentre(shown).x(), 3) : PlotCentre(shown);

    QTest::mouseClick(&shown, Qt::RightButton, Qt::NoModifier, at);

    QMenu* menu = OpenMenu();
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->parentWidget(), &shown);
    QCOMPARE(ActionTexts(*menu), kMenuTexts);
    for (const QAction* action : menu->actions()) QVERIFY(action->shortcut().isEmpty());
    QVERIFY(!ActionNamed(*menu, "Reset Zoom")->isEnabled());  // nothing to go back to
    QVERIFY(RangesOf(shown) == before);
    // The press of a right click could also begin a scroll. Without a movement it must leave no
    // saved scales behind, or there would be something for Reset Zoom to go back to.
    QVERIFY(shown.Gestures().Saved().Empty());
  }

  void rightDragScrollsAndOpensNoMenu_data() {
    QTest::addColumn<QPoint>("away");
    QTest::newRow("dragged 30 pixels left") << QPoint(-30, 0);
    QTest::newRow("dragged away and back") << QPoint(20, 10);
  }

  void rightDragScrollsAndOpensNoMenu() {
    QFETCH(QPoint, away);
    InteractiveChart& upper = *form_->reactionTimeChart;
    const Ranges before = RangesOf(upper);
    const QPoint from = PlotCentre(upper) - QPoint(60, 0);  // clear of the trace view
    // The row (-30, 0) ends 30 pixels left of the start. The row (20, 10) goes away and returns,
    // so press and release fall on the same pixel, and only the movement between them tells the
    // drag from a click.
    const QPoint to = away.x() < 0 ? from + away : from;

    QTest::mousePress(&upper, Qt::RightButton, Qt::NoModifier, from);
    QTest::mouseMove(&upper, from + away);
    QTest::mouseMove(&upper, to);
    QTest::mouseRelease(&upper, Qt::RightButton, Qt::NoModifier, to);

    QCOMPARE(OpenMenu(), nullptr);
    QVERIFY(!upper.Gestures().Saved().Empty());  // it scrolled
    // After a drag that returns to its start the ranges may equal the old ones, so there the saved
    // scales alone show that it scrolled.
    if (to != from) QVERIFY(!(RangesOf(upper) == before));
  }

  // From a button, away from the charts: a menu of both charts' menus, that
  // of the chart last clicked (the upper one before any click) open at its
  // first action, so that Enter copies that chart. The charts stay out of the
  // tab order.
  void keyboardOffersTheChartsMenus_data() {
    QTest::addColumn<bool>("shiftF10");
    QTest::addColumn<QByteArray>("clicked");
    QTest::newRow("Shift+F10") << true << QByteArray();
    QTest::newRow("Menu key") << false << QByteArray();
    QTest::newRow("Shift+F10 after a click on the lower chart") << true << QByteArray("Chart1");
  }

  void keyboardOffersTheChartsMenus() {
    QFETCH(bool, shiftF10);
    QFETCH(QByteArray, clicked);
    // Over a chart the keys would open that chart's menu, as the next test checks, and not the
    // choice between the two.
    QCursor::setPos(form_->mapToGlobal(QPoint(630, 470)));  // beside the charts
    if (!clicked.isEmpty()) QTest::mouseClick(&Chart(clicked), Qt::LeftButton);
    InteractiveChart& first = clicked.isEmpty() ? *form_->reactionTimeChart : Chart(clicked);
    form_->newSeriesButton->setFocus(Qt::TabFocusReason);

    AskForMenu(shiftF10);

    QTRY_COMPARE(OpenMenu(), first.Menu());
    // The empty name matches any menu, and the search stays with the window's direct children. The
    // charts' own menus have the charts as parents and are not found.
    const auto* choice = form_->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(choice != nullptr && first.Menu()->activeAction() != nullptr);
    QCOMPARE(ActionTexts(*choice), QStringList({"Reaction Time Plot", "Inhibition Plot"}));
    QVERIFY(choice->isVisible());
    QCOMPARE(choice->activeAction(), first.Menu()->menuAction());
    QCOMPARE(first.Menu()->activeAction()->text(), QString("Copy Image"));
    // Emptied first, so that the image found afterwards can only come from the Enter key below.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(first.Menu(), Qt::Key_Return);
    QTRY_COMPARE(OpenMenu(), nullptr);
    QCOMPARE(QGuiApplication::clipboard()->image().size(), first.Picture().size());
    QCOMPARE(first.focusPolicy(), Qt::NoFocus);
  }

  // Over a chart, the keys open that chart's menu; in an edit, the edit's.
  void keyboardMenuOfTheChartUnderThePointerOrOfTheEdit_data() {
    QTest::addColumn<bool>("shiftF10");
    QTest::addColumn<QByteArray>("focus");
    QTest::addColumn<QByteArray>("opened");
    QTest::newRow("Shift+F10 on a button") << true << QByteArray("BitBtn1") << QByteArray("Chart1");
    QTest::newRow("Menu key on a button")
        << false << QByteArray("ButtonBegin") << QByteArray("Chart1");
    QTest::newRow("Shift+F10 in an edit") << true << QByteArray("EditM") << QByteArray("EditM");
    QTest::newRow("Menu key in an edit") << false << QByteArray("EditM") << QByteArray("EditM");
  }

  void keyboardMenuOfTheChartUnderThePointerOrOfTheEdit() {
    QFETCH(bool, shiftF10);
    QFETCH(QByteArray, focus);
    QFETCH(QByteArray, opened);
    InteractiveChart& lower = *form_->inhibitionChart;
    // The pointer rests on the lower chart in every row, also in those with the focus in an edit.
    // These show that the edit's own menu goes before the chart under the pointer.
    QCursor::setPos(lower.mapToGlobal(PlotCentre(lower)));
    form_->findChild<QWidget*>(focus)->setFocus(Qt::TabFocusReason);

    AskForMenu(shiftF10);

    QMenu* menu = OpenMenu();
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->parentWidget()->objectName(), QString(opened));
    if (opened == "Chart1") QCOMPARE(ActionTexts(*menu), kMenuTexts);
  }

  void copyImagePutsTheChartAsShownOnTheClipboard() {
    Choose(*form_->reactionTimeChart, "Copy Image");
    const QImage copied = QGuiApplication::clipboard()->image();
    const QImage shown = form_->reactionTimeChart->grab().toImage();
    // QImage's comparison also looks at the format, which may differ between the clipboard and a
    // grab. Converting both leaves only the colours to compare.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             shown.convertToFormat(QImage::Format_RGB32));
    VerifyPictureOfTheUpperChart(copied);
  }

  void saveImageAsPngWritesThePicture() {
    AnswerSavesWith(InFolder("reaction times.png"));
    Choose(*form_->reactionTimeChart, "Save Image As…");

    QCOMPARE(askedCaption_, QString("Save Image As"));
    QCOMPARE(suggestedName_, QString("Reaction Time Plot"));
    QCOMPARE(offeredSuffixes_, QStringList({"png", "svg"}));
    QImageReader reader(InFolder("reaction times.png"));
    QCOMPARE(reader.format(), QByteArray("png"));
    VerifyPictureOfTheUpperChart(reader.read());
  }

  void saveImageAsSvgWritesADrawingWithTheChartsTexts() {
    // The suffix is in capitals, so this also checks that the choice of the SVG format does not
    // depend on case.
    AnswerSavesWith(InFolder("reaction times.SVG"));
    Choose(*form_->reactionTimeChart, "Save Image As…");

    const QByteArray svg = Contents(InFolder("reaction times.SVG"));
    QVERIFY(svg.startsWith("<?xml"));
    const SvgContent content = ParseSvg(svg);
    QVERIFY(content.wellFormed);
    QVERIFY(content.strokesRed);
    for (const char* text : {"Reaction Time Plot", "Reaction number", "Reaction time", "10"}) {
      QVERIFY2(content.texts.contains(text), text);
    }
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // The drawing is measured in the chart's own units, unlike the PNG, whose size grows with the
    // device pixel ratio.
    QCOMPARE(renderer.viewBox(), form_->reactionTimeChart->rect());
  }

  // Values near the ends of the doubles: the labels in exponent form, short
  // enough that the title, the labels and the plot area stay in the chart.
  void extremeValuesKeepTheLabelsShortAndThePlotAreaWhole_data() {
    QTest::addColumn<QString>("c0");
    QTest::addColumn<QString>("y0");
    QTest::newRow("c0 = 1e-300") << "1e-300"
                                 << "5";
    QTest::newRow("y0 = -1e30") << "1"
                                << "-1e30";
  }

  void extremeValuesKeepTheLabelsShortAndThePlotAreaWhole() {
    QFETCH(QString, c0);
    QFETCH(QString, y0);
    form_->Edit(ParameterId::C0)->setText(c0);
    form_->Edit(ParameterId::Y0)->setText(y0);
    form_->newSeriesButton->click();  // y0 starts a series
    Click();
    // One time and not four: the button dropped the three reactions from init(), so the extreme y0
    // is in use.
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{1});
    const QStringList titles = {
        "Reaction Time Plot", "Reaction number", "Reaction time", "Inhibition Plot", "Time",
        "Inhibition"};

    for (InteractiveChart* chart : {form_->reactionTimeChart, form_->inhibitionChart}) {
      const PixelRect& area = chart->LatestMapping()->area;
      QVERIFY(area.left > 0 && area.top > 0);
      QVERIFY(area.right < chart->width() && area.bottom < chart->height());
      QVERIFY(area.right - area.left >= chart->width() / 2);
      QVERIFY(area.bottom - area.top >= chart->height() / 2);
      const QString path = InFolder(chart->objectName() + " extreme.svg");
      AnswerSavesWith(path);
      Choose(*chart, "Save Image As…");
      int labels = 0;
      for (const QString& text : ParseSvg(Contents(path)).texts) {
        if (titles.contains(text)) continue;
        // "1e-300" has 6 characters and fits, while the same value written out in decimals would
        // take hundreds.
        QVERIFY2(text.size() <= 10, qPrintable(text));
        ++labels;
      }
      // Without a lower bound the check would also pass on a file that has no labels or could not
      // be read.
      QVERIFY(labels >= 4);
    }
  }

  void saveDataOfTheReactionTimesReadsBackExactly() {
    AnswerSavesWith(InFolder("reaction times.csv"));
    Choose(*form_->reactionTimeChart, "Save Data As…");

    QCOMPARE(askedCaption_, QString("Save Data As"));
    QCOMPARE(offeredSuffixes_, QStringList{"csv"});
    const QStringList lines = LinesOf(InFolder("reaction times.csv"));
    QCOMPARE(lines.size(), 5);  // header, three rows, and the end of the last line
    QCOMPARE(lines.front(), QString("reaction,reaction_time,stationary_mean"));
    QCOMPARE(lines.back(), QString());
    const PointSeries& times = Shown().ReactionTimes();
    for (std::size_t i = 0; i < 3; ++i) {
      const QStringList fields = lines[static_cast<qsizetype>(i) + 1].split(',');
      QCOMPARE(fields.size(), 3);
      QCOMPARE(NumberOf(fields[0]), static_cast<double>(i + 1));
      QCOMPARE(NumberOf(fields[1]), times.Ys()[i]);
      QCOMPARE(NumberOf(fields[2]), Shown().Means().Ys()[i]);
    }
  }

  void saveDataOfTheInhibitionPathReadsBackExactly() {
    AnswerSavesWith(InFolder("path.csv"));
    Choose(*form_->inhibitionChart, "Save Data As…");

    const QStringList lines = LinesOf(InFolder("path.csv"));
    const PointSeries& path = Shown().Path();
    const auto rows = static_cast<qsizetype>(path.Count());
    // Four lines besides the rows: the header, an empty line, the reaction time, and the empty
    // part after the last line break. With 5 rows that makes 9 entries, the empty line at index 6
    // and the reaction time at 7.
    QCOMPARE(lines.size(), rows + 4);
    QCOMPARE(lines.front(), QString("x,y"));
    for (qsizetype i = 0; i < rows; ++i) {
      const QStringList fields = lines[i + 1].split(',');
      QCOMPARE(NumberOf(fields[0]), path.Xs()[static_cast<std::size_t>(i)]);
      QCOMPARE(NumberOf(fields[1]), path.Ys()[static_cast<std::size_t>(i)]);
    }
    QCOMPARE(lines[rows + 1], QString());
    const QStringList reactionTime = lines[rows + 2].split(',');
    QCOMPARE(reactionTime.front(), QString("reaction_time"));
    QCOMPARE(NumberOf(reactionTime.back()), Shown().Marker().Xs().front());
  }

  void resetZoomPutsBackTheScalesOfTheFirstZoom() {
    InteractiveChart& lower = *form_->inhibitionChart;
    const Ranges before = RangesOf(lower);
    const QPoint from = PlotCentre(lower) - QPoint(80, 30);
    QTest::mousePress(&lower, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&lower, from + QPoint(100, 50));
    QTest::mouseRelease(&lower, Qt::LeftButton, Qt::NoModifier, from + QPoint(100, 50));
    // Proves that the drag zoomed; otherwise the comparison after Reset Zoom would hold without
    // any reset.
    QVERIFY(!(RangesOf(lower) == before));

    Choose(lower, "Reset Zoom");

    QVERIFY(RangesOf(lower) == before);
    QVERIFY(lower.Gestures().Saved().Empty());
  }

  void failedSaveShowsTheErrorBoxAndKeepsTheCharts_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("readOnly");
    // Opening for writing creates the file, and the temporary QFile closes it at once. The second
    // row then uses it where a folder is needed.
    QFile(InFolder("a file")).open(QIODevice::WriteOnly);
    QTest::newRow("missing folder") << InFolder("missing") << "No such file or directory" << false;
    QTest::newRow("a file for a folder") << InFolder("a file") << "Not a directory" << false;
    QTest::newRow("read-only folder") << InFolder("read-only") << "Permission denied" << true;
  }

  void failedSaveShowsTheErrorBoxAndKeepsTheCharts() {
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QFETCH(bool, readOnly);
    if (readOnly) {
      QVERIFY(QDir().mkpath(folder));
      QFile(folder).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
      // Some users, such as root, may write in spite of the permissions. The probe finds that out,
      // and the row is skipped because the save would not fail.
      QFile probe(folder + "/probe");
      if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QSKIP("This user may write into a read-only folder.");
      }
    }
    InteractiveChart& upper = *form_->reactionTimeChart;
    const Ranges before = RangesOf(upper);
    const QImage shown = upper.Picture();
    const QString path = folder + "/reaction times.csv";
    AnswerSavesWith(path);

    for (const char* action : {"Save Data As…", "Save Image As…"}) {
      Choose(upper, action);
      // Take() also empties the list, so each action must bring exactly one box of its own and
      // cleanup() finds none left.
      QCOMPARE(boxes_.Take(),
               QStringList{
                   QString("Cannot save \"%1\": %2.").arg(QDir::toNativeSeparators(path), reason)});
    }

    QVERIFY(!QFile::exists(path));
    QVERIFY(RangesOf(upper) == before);
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{3});
    QCOMPARE(upper.Picture(), shown);
  }

  void pointerRestingNearAPointNamesIt() {
    InteractiveChart& upper = *form_->reactionTimeChart;
    const PointSeries& times = Shown().ReactionTimes();
    const std::string separator = DecimalSeparator();
    // Reaction 2 is at index 1. The pointer is 2 pixels right of the point and 3 above it, so the
    // tip must also come for a near miss.
    Hover(upper, PixelOf(upper, 2, times.Ys()[1]) + QPoint(2, -3));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QString::fromStdString("Reaction 2: " + FormatTraceNumber(times.Ys()[1], separator)));

    InteractiveChart& lower = *form_->inhibitionChart;
    const PointSeries& path = Shown().Path();
    Hover(lower, PixelOf(lower, path.Xs()[1], path.Ys()[1]));
    QCOMPARE(QToolTip::text(),
             QString::fromStdString("t = " + FormatTraceNumber(path.Xs()[1], separator) +
                                    ", Y = " + FormatTraceNumber(path.Ys()[1], separator)));

    // Empty space hides the tip.
    const PixelRect& area = upper.LatestMapping()->area;
    Hover(upper, QPoint(area.left + 2, area.top + 2));
    // Qt may keep a tip on screen for a moment after it is told to hide, hence the wait.
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  // The tooltip timer itself, after the pointer rests.
  void restingPointerShowsTheTipByItself() {
    InteractiveChart& upper = *form_->reactionTimeChart;
    const PointSeries& times = Shown().ReactionTimes();
    // Only moves the pointer, without the help event that Hover() sends, so Qt's own timer has to
    // ask for the tip.
    QTest::mouseMove(&upper, PixelOf(upper, 1, times.Ys()[0]));
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().startsWith("Reaction 1: "));
  }

  // Run again under a comma locale: the labels and tips follow it.
  void axisLabelsAndTipsUseTheLocaleSeparator() {
    const QString separator = QLocale::system().decimalPoint();
    const QString other = separator == "," ? "." : ",";
    InteractiveChart& lower = *form_->inhibitionChart;
    // A range from 0 to 1 needs labels between whole numbers. On a longer axis the labels could
    // all be whole and show no separator at all.
    lower.Data().BottomAxis().Place(0, 1);  // decimals on the time axis
    lower.repaint();
    AnswerSavesWith(InFolder("labels.svg"));
    Choose(lower, "Save Image As…");

    int decimalLabels = 0;
    for (const QString& text : ParseSvg(Contents(InFolder("labels.svg"))).texts) {
      QVERIFY2(!text.contains(other), qPrintable(text));
      // Adds 1 for a label that contains the separator and 0 for any other.
      decimalLabels += text.contains(separator);
    }
    QVERIFY(decimalLabels >= 3);
    const PointSeries& path = Shown().Path();
    Hover(lower, PixelOf(lower, path.Xs()[0], path.Ys()[0]));
    // The tip has a comma of its own before "Y", so it cannot be searched for the other separator
    // as the labels are. Its start is compared instead: "t = 0.000, Y = " or "t = 0,000, Y = ".
    QVERIFY(QToolTip::text().startsWith("t = 0" + separator + "000, Y = "));
  }

  void ctrlCStaysWithTheEditsAndTheTraceView() {
    QLineEdit* edit = form_->Edit(ParameterId::M);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    // init() changes only c1 and c0, so this edit still holds its start value.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("10"));

    form_->traceView->setFocus();
    form_->traceView->selectAll();
    QTest::keyClick(form_->traceView, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("N=     1 K=     1 Y-Begin="));
  }
};

}  // namespace inhibition

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates is included
// after it, where the class is already known.
QTEST_MAIN(inhibition::ChartMenuAndTipsTest)
#include "chart_menu_and_tips_test.moc"
