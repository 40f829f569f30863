// The main window driven as a user drives it: keys, clicks and the real
// modal boxes, which a timer closes as soon as they show.

#include "ui/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <exception>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "model/errors.h"
#include "support/model_fakes.h"
#include "support/shown_series.h"
#include "support/window_probes.h"
#include "ui/error_box.h"

// Drives a real main window through keys, clicks and modal boxes and checks what the window, its
// charts and its session hold afterwards. Before each test a new window is built, given a scripted
// source of random draws and waited for until active; afterwards it is destroyed. A click on the
// start button returns only once any box it raised has closed, so a repeating timer closes and
// records boxes from inside the box's own event loop. Tests then take the recorded boxes and
// compare texts, looks and focus. A test that expects boxes has to take them itself, as cleanup
// treats leftovers as unexpected.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace inhibition {
namespace {

using testing::ConstantDraws;
using testing::PaintCounter;
using testing::ScriptedDraws;

// The draws of the worked example: a reaction of two passes, time 7.7725887.
constexpr std::initializer_list<double> kExampleDraws = {0.03125, 0.25, 0.03125, 0.25};

// A modal box as it showed, and the window's focus widget once it had
// closed: when the next box showed or, for the last box, when taken.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  // True only if the box has an OK button that is both its default and its escape button, so that
  // Return and Esc both end it.
  bool okIsDefaultAndEscape;
  int width;
  // How far the box's frame is from the centre of its window's frame.
  QPoint offCentre;
  // The text as it wraps: no line wider than the box's text.
  bool textFits;
  // Not owned; points into the watched window and is valid only while that window lives. Stays
  // null if no window is watched.
  QWidget* focusAfter = nullptr;
};

// A QMessageBox shows its text in the label of this name.
bool TextFits(const QMessageBox& box) {
  const auto* label = box.findChild<QLabel*>("qt_msgbox_label");
  return label != nullptr && label->minimumSizeHint().width() <= label->width();
}

// Closes every modal message box as soon as it shows, with a key (Return
// unless told otherwise), and records it.
class BoxCloser {
 public:
  // The timer repeats every 5 ms and needs a running event loop. A modal box runs its own, which
  // is how the callback gets a turn while the click that raised the box is still waiting.
  BoxCloser() {
    timer_.callOnTimeout([this] { CloseActiveBox(); });
    timer_.start(5);
  }

  void Watch(QWidget& window) { window_ = &window; }
  // Stays in force until changed again; init sets it back to Return, so one test's choice does not
  // reach the next.
  void CloseWith(Qt::Key key) { key_ = key; }

  // The boxes seen since the last call.
  std::vector<SeenBox> Take() {
    // The last box has no successor whose showing could note the focus, so it is noted here. This
    // reads the watched window, which therefore must still exist if boxes were recorded.
    NoteFocusAfterLastBox();
    // Leaves the list empty, so a second call returns only boxes that showed in between.
    return std::exchange(boxes_, {});
  }
  bool Idle() const { return boxes_.empty(); }

 private:
  void CloseActiveBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Most ticks find no box, or one that is not on screen yet; its size and position are read
    // only once it is visible.
    if (box == nullptr || !box->isVisible()) return;
    // Must come before the push_back below: the last entry is still the previous box, whose
    // closing has by now moved the focus.
    NoteFocusAfterLastBox();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    // Requires the box to have a parent widget. Both centres are in screen coordinates, so their
    // difference is the offset whatever the window's position.
    const QPoint offCentre =
        box->frameGeometry().center() - box->parentWidget()->window()->frameGeometry().center();
    // Everything is copied before the key is sent, because the box may be gone once its event loop
    // ends.
    boxes_.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                      ok != nullptr && box->defaultButton() == ok && box->escapeButton() == ok,
                      box->width(), offCentre, TextFits(*box)});
    // Sent to the box itself and not to a button, so the box's own handling of Return or Esc picks
    // the button. Closing it lets the waiting code go on, possibly to the next box, which a later
    // tick finds.
    QTest::keyClick(box, key_);
  }

  void NoteFocusAfterLastBox() {
    // Asks the window for its own focus widget, which it remembers while inactive. The
    // application's focus widget would be inside the new box at this moment.
    if (!boxes_.empty() && window_ != nullptr) boxes_.back().focusAfter = window_->focusWidget();
  }

  QWidget* window_ = nullptr;
  Qt::Key key_ = Qt::Key_Return;
  std::vector<SeenBox> boxes_;
  QTimer timer_;
};

QStringList Texts(const std::vector<SeenBox>& boxes) {
  QStringList texts;
  for (const SeenBox& box : boxes) texts << box.text;
  return texts;
}

// Makes a copy that can be compared with a plain vector and that keeps its values when the chart
// changes later.
std::vector<double> AsVector(const PointSeries::Values& values) {
  return {values.begin(), values.end()};
}

std::vector<QWidget*> FocusAfterEach(const std::vector<SeenBox>& boxes) {
  std::vector<QWidget*> focus;
  for (const SeenBox& box : boxes) focus.push_back(box.focusAfter);
  return focus;
}

// Notes how many paints a counter had seen at the first draw.
class PaintsAtFirstDraw : public UniformSource {
 public:
  explicit PaintsAtFirstDraw(const PaintCounter& counter) : counter_(counter) {}
  double NextUniform() override {
    if (paints < 0) paints = counter_.paints;
    return 0.5;
  }
  int paints = -1;

 private:
  const PaintCounter& counter_;
};

// Fails at the first draw, as an error inside a reaction does.
class FailingDraws : public UniformSource {
 public:
  explicit FailingDraws(std::exception_ptr error) : error_(std::move(error)) {}
  double NextUniform() override { std::rethrow_exception(error_); }

 private:
  std::exception_ptr error_;
};

// Empty text gives a list of one empty string, not an empty list, so a test for an empty view has
// to look at the text itself.
QStringList Lines(const QPlainTextEdit& view) { return view.toPlainText().split('\n'); }

}  // namespace

// Qt Test calls the private slots as tests, with init and cleanup around each one and around each
// data row. A slot whose name ends in _data supplies the rows for the slot of the same name. The
// helpers above the slots are plain private methods, so they are not run as tests.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  BoxCloser boxes_;
  std::unique_ptr<MainWindow> form_;
  ScriptedDraws draws_;

  MainWindow& Form() { return *form_; }
  // Finds by object name and returns null for an unknown one, so a misspelt name shows up as a
  // failed comparison or check.
  QWidget* Control(const QString& name) { return form_->findChild<QWidget*>(name); }
  QLabel* Label(const char* name) { return form_->findChild<QLabel*>(name); }
  // Built anew at each call, so that every check starts from the window as it is then.
  testing::ShownSeries Shown() { return testing::ShownSeries(*form_); }
  std::vector<QWidget*> Controls(const QStringList& names) {
    std::vector<QWidget*> controls;
    for (const QString& name : names) controls.push_back(Control(name));
    return controls;
  }
  // Texts go in the order A, a1, a0, c1, c0, M, y0. A list shorter than seven leaves the remaining
  // edits as they were; a longer one would index past the edits.
  void SetTexts(const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) Form().parameterEdits[i]->setText(texts[i]);
  }
  // The focus walk from "Start Reaction Time" with a key, one press per
  // stop, until it comes back.
  QStringList FocusWalk(Qt::KeyboardModifiers modifiers) {
    QStringList visited;
    do {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
      visited << QApplication::focusWidget()->objectName();
    } while (QApplication::focusWidget() != Form().startReactionButton && visited.size() < 20);
    return visited;
  }

 private slots:
  void init() {
    // A fresh script for each test: its position and its count of draws taken start over.
    draws_ = ScriptedDraws(kExampleDraws);
    boxes_.CloseWith(Qt::Key_Return);
    form_ = std::make_unique<MainWindow>();
    boxes_.Watch(*form_);
    // The window keeps referring to the source it is given, so the source must live as long as
    // reactions are started with it. Tests that pass a local source either start no further
    // reaction or switch back to draws_ first.
    form_->UseDraws(draws_);
    form_->showMaximized();
    form_->activateWindow();
    // Focus is only given to widgets of an active window; without this wait the application's
    // focus widget could still be null when a test sends its first key.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() {
    // Has to precede the reset, because taking the boxes asks the window for its focus widget.
    QVERIFY2(boxes_.Idle(), qPrintable("unexpected box: " + Texts(boxes_.Take()).join(" | ")));
    form_.reset();
  }

  void startState() {
    QCOMPARE(Form().windowTitle(), QString("Form1"));
    QCOMPARE(Form().windowIconText(), QCoreApplication::applicationName());
    QCOMPARE(Form().objectName(), QString("Form1"));
    QVERIFY(Form().isMaximized());
    QCOMPARE(QApplication::focusWidget(), Form().startReactionButton);
    QVERIFY(Form().showTraceCheckBox->isChecked());
    QVERIFY(Form().traceView->isVisible());
    QCOMPARE(Form().traceView->toPlainText(), QString("MemoData"));
    QCOMPARE(Form().Session().Series().ReactionNumber, 1);
    QCOMPARE(Form().Session().Parameters().A1, 1.0);
    // The edit for A already shows 5 while the session still holds 0: the texts in the edits have
    // not been read yet.
    QCOMPARE(Form().Session().Parameters().Acrit, 0.0);
    QVERIFY(Shown().Path().Empty() && Shown().ReactionTimes().Empty() && Shown().Marker().Empty() &&
            Shown().Means().Empty());
  }

  // Position, size (-1: the control sizes itself) and text of each control.
  void controls_data() {
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    // The row's name is the control's object name, which the test reads back as its data tag to
    // find the control.
    auto row = [](const char* name, QRect bounds, const char* text) {
      QTest::newRow(name) << bounds << QString(text);
    };
    row("Label1", {57, 8, -1, -1}, "A");
    row("Label2", {112, 8, -1, -1}, "a1");
    row("Label3", {168, 8, -1, -1}, "a0");
    row("Label4", {232, 8, -1, -1}, "c1");
    row("Label5", {288, 8, -1, -1}, "c0");
    row("Label6", {344, 8, -1, -1}, "M");
    row("Label7", {400, 8, -1, -1}, "y0");
    row("Label9", {368, 424, -1, -1}, "  <--- Click again for ");
    row("Label10", {496, 424, -1, -1}, "Yellow triangle indicates");
    row("Label11", {496, 440, -1, -1}, "the reaction time.");
    row("Label13", {392, 440, -1, -1}, "new reaction time.");
    row("Label14", {24, 218, 580, -1},
        "Charts can be zoomed drawing a rectangle around the chart area one wants to see in "
        "detail. Zooming can be done by dragging the left mouse button from top/left to bottom "
        "down. Dragging in the opposite direction resets axis scales (no zoom).");
    row("Label15", {24, 244, -1, -1},
        "Scrolling can be done  by dragging the right mouse button. Red line in the upper "
        "graph indicates the stationary mean.");
    row("Chart2", {24, 60, 593, 153}, "");
    row("ButtonBegin", {256, 424, 109, 25}, "Start Reaction Time");
    row("Chart1", {24, 264, 593, 145}, "");
    row("MemoData", {440, 0, 185, 193}, "MemoData");
    row("EditAcrit", {40, 32, 41, 21}, "5");
    row("EditA1", {97, 32, 41, 21}, "1");
    row("EditA0", {155, 32, 41, 21}, "1");
    row("EditC1", {212, 32, 41, 21}, "0.5");
    row("EditC0", {269, 32, 41, 21}, "0.5");
    row("EditM", {327, 32, 41, 21}, "10");
    row("EditY0", {384, 32, 41, 21}, "5");
    row("BitBtn1", {128, 424, 109, 25}, "Begin new RT series");
    row("CheckBox1", {32, 424, 89, 17}, "Memo On/Off");
  }

  void controls() {
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QWidget* control = Control(QTest::currentDataTag());
    QVERIFY(control != nullptr);
    // Relative to the parent widget, so the expected positions hold although the window is
    // maximized.
    const QRect actual = control->geometry();
    QCOMPARE(actual.topLeft(), bounds.topLeft());
    if (bounds.width() >= 0) QCOMPARE(actual.width(), bounds.width());
    if (bounds.height() >= 0) QCOMPARE(actual.height(), bounds.height());
    // Catches a control that sizes itself but came out with no width or height, which the skipped
    // comparisons would let pass.
    QVERIFY(!actual.isEmpty());
    // Each cast gives null for other kinds of control, so one of these lines applies at most. None
    // applies to the charts, whose text in the table is just a filler.
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), text);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) QCOMPARE(edit->text(), text);
    if (auto* view = qobject_cast<QPlainTextEdit*>(control)) QCOMPARE(view->toPlainText(), text);
  }

  // The whole given width of the check box takes clicks, and accessibility
  // tools see that width.
  void checkBoxTakesClicksOverItsWholeWidth() {
    QCheckBox& box = *Form().showTraceCheckBox;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->rect().size(), QSize(89, 17));
    // The box is 89 wide and 17 high, so (86, 8) lies 3 pixels from its right edge at half height.
    // The box starts checked, so one click that counts leaves it unchecked.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(86, 8));  // right of the caption
    QVERIFY(!box.isChecked());
  }

  void accessibleNames_data() {
    QTest::addColumn<QString>("name");
    const auto row = [](const char* control, const char* name) {
      QTest::newRow(control) << QString(name);
    };
    row("EditAcrit", "A");
    row("EditA1", "a1");
    row("EditA0", "a0");
    row("EditC1", "c1");
    row("EditC0", "c0");
    row("EditM", "M");
    row("EditY0", "y0");
    row("MemoData", "Trace view");
    row("Chart2", "Reaction Time Plot");
    row("Chart1", "Inhibition Plot");
  }

  void accessibleNames() {
    QFETCH(QString, name);
    QWidget* control = Control(QTest::currentDataTag());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->text(QAccessible::Name), name);
  }

  // Each chart is known as a chart, and described by its axes as last drawn
  // and its number of points.
  void chartsAreDescribed() {
    Form().startReactionButton->click();
    // Repaints at once instead of waiting for the event loop. The description tells the axes as
    // last drawn, so without this it could still be that of the empty charts.
    Form().reactionTimeChart->repaint();
    Form().inhibitionChart->repaint();
    // Returns an empty string if the widget has no accessible interface or another role, so a
    // wrong role fails the same comparison as a wrong description.
    const auto described = [](QWidget* chart) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chart);
      return accessible != nullptr && accessible->role() == QAccessible::Chart
                 ? accessible->text(QAccessible::Description)
                 : QString();
    };
    QCOMPARE(described(Form().reactionTimeChart),
             QString("Reaction number 0 to 50, Reaction time 0 to 20, 1 point"));
    QCOMPARE(described(Form().inhibitionChart),
             QString("Time 0 to 20, Inhibition 0 to 10, 5 points"));
  }

  void helpTextWrapsIntoTwoLinesAboveTheSecond() {
    QVERIFY(Label("Label14")->wordWrap());
    QVERIFY(Label("Label14")->geometry().bottom() < Label("Label15")->geometry().top());
    QVERIFY(Label("Label14")->height() >= 2 * Label("Label14")->fontMetrics().height());
  }

  // The outer size, frame included, is the form's once restored. (The
  // offscreen platform puts a restored window at (0, 0), so its position
  // cannot be checked here.)
  void restoredSizeIncludesTheFrame() {
    const QRect memo = Form().traceView->geometry();
    Form().showNormal();
    // The change of state may arrive only after some events, so it is waited for before the size
    // is measured.
    QTRY_VERIFY(!Form().isMaximized());
    QCOMPARE(Form().frameGeometry().size(), QSize(648, 488));
    QCOMPARE(Form().traceView->geometry(), memo);
  }

  void tabOrder_data() {
    QTest::addColumn<bool>("traceShown");
    QTest::addColumn<QStringList>("forward");
    const QStringList edits = {"EditAcrit", "EditA1", "EditA0", "EditC1",
                               "EditC0",    "EditM",  "EditY0"};
    const QStringList tail = {"BitBtn1", "CheckBox1", "ButtonBegin"};
    // The trace view is a stop of its own, so Tab has to leave it instead of putting a tab
    // character into its text.
    QTest::newRow("trace view shown") << true << QStringList{"MemoData"} + edits + tail;
    QTest::newRow("trace view hidden") << false << edits + tail;
  }

  void tabOrder() {
    QFETCH(bool, traceShown);
    QFETCH(QStringList, forward);
    Form().showTraceCheckBox->setChecked(traceShown);
    Form().startReactionButton->setFocus(Qt::TabFocusReason);

    QCOMPARE(FocusWalk(Qt::NoModifier), forward);

    // The same ring the other way round: the start button, last in the forward list, is skipped by
    // the +1 and added again at the end. With the view hidden this gives CheckBox1, BitBtn1,
    // EditY0 and so on down to EditAcrit, then ButtonBegin. The forward walk has left the focus on
    // the start button, where this one must begin.
    QStringList backward(forward.rbegin() + 1, forward.rend());
    backward << "ButtonBegin";
    QCOMPARE(FocusWalk(Qt::ShiftModifier), backward);
  }

  void tabSelectsAnEditsTextAndAClickDoesNot() {
    Form().Edit(ParameterId::Acrit)->setText("12.5");
    Form().traceView->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form().traceView, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Form().Edit(ParameterId::Acrit));
    QCOMPARE(Form().Edit(ParameterId::Acrit)->selectedText(), QString("12.5"));

    QTest::mouseClick(Form().Edit(ParameterId::M), Qt::LeftButton, {}, QPoint(4, 10));
    QCOMPARE(QApplication::focusWidget(), Form().Edit(ParameterId::M));
    QVERIFY(!Form().Edit(ParameterId::M)->hasSelectedText());
  }

  void editsTakeTextOfAnyLength() {
    // Well above the 32767 characters a QLineEdit takes by default, so the text survives whole
    // only if the form raised that limit.
    const QString text(100000, '7');
    Form().Edit(ParameterId::Y0)->setText(text);
    QCOMPARE(Form().Edit(ParameterId::Y0)->text(), text);
  }

  void enterInAnEditRunsNothing() {
    Form().Edit(ParameterId::C0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form().Edit(ParameterId::C0), Qt::Key_Return);
    QTest::keyClick(Form().Edit(ParameterId::C0), Qt::Key_Enter);
    QCOMPARE(Form().Session().Series().ReactionNumber, 1);
    QCOMPARE(Form().traceView->toPlainText(), QString("MemoData"));
    // No draw taken shows that no reaction was even begun, which the reaction number alone would
    // not tell.
    QCOMPARE(draws_.taken, 0);
  }

  void aKeyOnTheFocusedButtonClicksIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("space bar") << int(Qt::Key_Space);
  }

  void aKeyOnTheFocusedButtonClicksIt() {
    QFETCH(int, key);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    // The start button has the focus from the start, so the key counts as its click and the number
    // goes from 1 to 2.
    QCOMPARE(Form().Session().Series().ReactionNumber, 2);
  }

  void validClickRecordsTheReaction() {
    Form().startReactionButton->click();

    // This is the number the next reaction will get; the one just recorded sits at x = 1 in the
    // chart below.
    QCOMPARE(Form().Session().Series().ReactionNumber, 2);
    QCOMPARE(Shown().Path().Count(), std::size_t{5});
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{1});
    QCOMPARE(Shown().ReactionTimes().Xs()[0], 1.0);
    // The three steps of the trace add up to it: 2.5 + 2.7725887 + 2.5 = 7.7725887.
    QVERIFY(qAbs(Shown().ReactionTimes().Ys()[0] - 7.7725887) < 1e-6);
    QCOMPARE(AsVector(Shown().Marker().Ys()), std::vector<double>{0.0});
    QCOMPARE(AsVector(Shown().Means().Ys()), std::vector<double>{10.0});
    // XValue adds up the steps: 2.500, then 5.273, then 7.773. The height rises by a WTerm and
    // falls by a DTerm: 5 + 2.5 = 7.5, 7.5 - 2.773 = 4.727, 4.727 + 2.5 = 7.227. asom stays at
    // 2.500 over the DTerm step and ends at 5.136, past the 5 entered for A, where the reaction
    // stops.
    QCOMPARE(Lines(*Form().traceView),
             QStringList({"N=     1 K=     1 Y-Begin=5.000 Y-End=7.500 WTerm=2.500 "
                          "XValue=2.500 YValue=7.500 asom=2.500",
                          "N=     1 K=     2 Y-Begin=7.500 Y-End=4.727 DTerm=2.773 "
                          "XValue=5.273 YValue=4.727 asom=2.500",
                          "N=     2 K=     1 Y-Begin=4.727 Y-End=7.227 WTerm=2.500 "
                          "XValue=7.773 YValue=7.227 asom=5.136"}));
    // The view shows the last line, scrolled fully to the left.
    QCOMPARE(Form().traceView->textCursor().blockNumber(), 2);
    QCOMPARE(Form().traceView->horizontalScrollBar()->value(), 0);
  }

  // The first reaction of a series paints the emptied trace view before it
  // takes its first draw.
  void firstReactionOfASeriesRepaintsAtOnce() {
    // Delivers the paints still due from showing the window, so that the counter made next sees
    // only those the click causes.
    QCoreApplication::processEvents();
    PaintCounter counter(*Form().traceView->viewport());
    PaintsAtFirstDraw draws(counter);
    Form().UseDraws(draws);
    Form().startReactionButton->click();
    QCOMPARE(draws.paints, 1);
  }

  void newSeriesKeepsTheLatestReaction() {
    // The example's script holds the draws of a single reaction, and this test runs two.
    ConstantDraws constant;
    Form().UseDraws(constant);
    Form().startReactionButton->click();
    Form().startReactionButton->click();
    QCOMPARE(AsVector(Shown().ReactionTimes().Xs()), (std::vector<double>{1, 2}));
    const QString trace = Form().traceView->toPlainText();
    const std::vector<double> path = AsVector(Shown().Path().Ys());

    Form().newSeriesButton->click();
    // A second press, now on a series that is already empty, must change nothing more.
    Form().newSeriesButton->click();

    QCOMPARE(Form().Session().Series().ReactionNumber, 1);
    QVERIFY(Shown().ReactionTimes().Empty() && Shown().Means().Empty());
    QCOMPARE(Shown().Marker().Count(), std::size_t{1});
    QCOMPARE(AsVector(Shown().Path().Ys()), path);
    QCOMPARE(Form().traceView->toPlainText(), trace);
  }

  // Each problem in its own box, in order; after each the edit concerned
  // has the focus.
  void badInputMessages_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("focusAfterEach");
    QTest::addColumn<bool>("recorded");
    // With M at 0 the start height 5 exceeds it, so a single wrong text raises two messages.
    QTest::newRow("M zero") << QStringList{"5", "1", "1", "0.5", "0.5", "0", "5"}
                            << int(Qt::Key_Return)
                            << QStringList{"M less then or equal to 0", "Y0 larger then M"}
                            << QStringList{"EditM", "EditY0"} << false;
    // a1 has no lower limit to violate here, so there is one message only, and the reaction still
    // runs and is recorded.
    QTest::newRow("letters in a1, closed with Esc")
        << QStringList{"5", "abc", "1", "0.5", "0.5", "10", "5"} << int(Qt::Key_Escape)
        << QStringList{"Ongeldige waarde: abc"} << QStringList{"EditA1"} << true;
    // Seven texts that do not convert and five limits make twelve boxes. An edit whose text fails
    // to convert still goes through its range check, which is why all but a1 and y0 come up twice.
    // Y0 is not reported as larger than M, since neither has a usable value.
    QTest::newRow("letters everywhere")
        << QStringList{"x", "x", "x", "x", "x", "x", "x"} << int(Qt::Key_Return)
        << QStringList{"Ongeldige waarde: x",        "A less then or equal to 0",
                       "Ongeldige waarde: x",        "Ongeldige waarde: x",
                       "A0 less then or equal to 0", "Ongeldige waarde: x",
                       "C1 less then or equal to 0", "Ongeldige waarde: x",
                       "C0 less then or equal to 0", "Ongeldige waarde: x",
                       "M less then or equal to 0",  "Ongeldige waarde: x"}
        << QStringList{"EditAcrit", "EditAcrit", "EditA1", "EditA0", "EditA0", "EditC1",
                       "EditC1",    "EditC0",    "EditC0", "EditM",  "EditM",  "EditY0"}
        << false;
  }

  void badInputMessages() {
    QFETCH(QStringList, texts);
    QFETCH(int, closeKey);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, focusAfterEach);
    QFETCH(bool, recorded);
    SetTexts(texts);
    boxes_.CloseWith(Qt::Key(closeKey));

    Form().startReactionButton->click();

    const std::vector<SeenBox> boxes = boxes_.Take();
    QCOMPARE(Texts(boxes), messages);
    // Compares widget pointers, so it is the very edit that must have the focus, not one with the
    // same text.
    QCOMPARE(FocusAfterEach(boxes), Controls(focusAfterEach));
    for (const SeenBox& box : boxes) {
      QCOMPARE(box.title, QCoreApplication::applicationName());
      QCOMPARE(box.icon, QMessageBox::NoIcon);
      QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
      QVERIFY(box.okIsDefaultAndEscape);
      QVERIFY(box.width >= CaptionedBoxWidth(box.title));
      // One pixel is allowed, as the centre of an even size falls between two pixels and is
      // rounded.
      QVERIFY2(box.offCentre.manhattanLength() <= 1,
               qPrintable(QString("%1, %2").arg(box.offCentre.x()).arg(box.offCentre.y())));
      QVERIFY(box.textFits);
    }
    auto* last = qobject_cast<QLineEdit*>(Control(focusAfterEach.back()));
    // The window gets its focus back only when it is active again after the box, which may take a
    // few events.
    QTRY_COMPARE(QApplication::focusWidget(), last);
    QCOMPARE(last->selectedText(), last->text());
    // Earlier boxes put the focus on other edits; their selection must be gone, so that typing
    // replaces just the last one's text.
    for (QLineEdit* edit : Form().findChildren<QLineEdit*>()) {
      if (edit != last) QVERIFY2(!edit->hasSelectedText(), qPrintable(edit->objectName()));
    }
    QCOMPARE(Form().Session().Series().ReactionNumber, recorded ? 2 : 1);
    QCOMPARE(Shown().Marker().Empty(), !recorded);
    QCOMPARE(Shown().Path().Empty(), !recorded);
    // A refused click also empties the view, so not even the start text "MemoData" is left.
    QCOMPARE(Form().traceView->toPlainText().isEmpty(), !recorded);
  }

  // A word wider than the box breaks anywhere; the box keeps its width.
  void longWordsInAMessageWrap() {
    const QString run(150, 'x');
    SetTexts({"5", "and some words " + run + " more words", "1", "0.5", "0.5", "10", "5"});
    Form().startReactionButton->click();

    const std::vector<SeenBox> boxes = boxes_.Take();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY(boxes[0].textFits);
    QVERIFY(boxes[0].width < 800);
    // A zero-width space, U+200B, may stand in the shown text to let it break inside a long word.
    // They are taken out before comparing, so their places don't matter.
    QString shown = boxes[0].text;
    QCOMPARE(shown.remove(QChar(0x200B)),
             "Ongeldige waarde: and some words " + run + " more words");
  }

  void failedClickKeepsTheSeries() {
    Form().startReactionButton->click();
    SetTexts({"5", "1", "1", "0.5", "0.5", "0", "5"});
    Form().startReactionButton->click();

    // Both come from M = 0: the limit of M itself and Y0 above M.
    QCOMPARE(boxes_.Take().size(), std::size_t{2});
    QCOMPARE(Form().Session().Series().ReactionNumber, 2);
    QCOMPARE(Shown().ReactionTimes().Count(), std::size_t{1});
    QCOMPARE(Shown().Means().Count(), std::size_t{1});
    // What belongs to the latest reaction is cleared by the refused click, while the points of the
    // series stay.
    QVERIFY(Shown().Path().Empty() && Shown().Marker().Empty());
    QCOMPARE(Form().traceView->toPlainText(), QString());
  }

  // An error inside a reaction: the error box, with a full stop where the
  // message's last character sorts after it; the program goes on.
  void errorBox_data() {
    // Columns need a type known to Qt's meta-type system, hence the declaration for exception_ptr
    // at the top.
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("shown");
    auto row = [](const char* name, std::exception_ptr error, const char* shown) {
      QTest::newRow(name) << error << QString(shown);
    };
    auto application = [](const char* message) {
      return std::make_exception_ptr(ApplicationError(message));
    };
    row("letter", application("Floating point overflow"), "Floating point overflow.");
    row("digit", application("Error 42"), "Error 42.");
    row("full stop", application("Already ended."), "Already ended.");
    // In ASCII ")" is 0x29 and a blank 0x20, both below the full stop at 0x2E, so nothing is
    // added. Digits and letters lie above it and get one.
    row("parenthesis", application("Axis scales (no zoom)"), "Axis scales (no zoom)");
    row("blank", application("Ends in a blank "), "Ends in a blank ");
    // The text is what() of the exception, which the C++ standard leaves to the library;
    // "std::bad_alloc" is the wording of libstdc++ and libc++.
    row("not an application error", std::make_exception_ptr(std::bad_alloc()), "std::bad_alloc.");
  }

  void errorBox() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, shown);
    FailingDraws failing(error);
    Form().UseDraws(failing);

    Form().startReactionButton->click();

    const std::vector<SeenBox> boxes = boxes_.Take();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].text, shown);
    QCOMPARE(boxes[0].title, QCoreApplication::applicationName());
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The reaction stopped at its first draw, after its start point.
    QCOMPARE(Form().Session().Series().ReactionNumber, 1);
    // The start point is put in the chart before any draw, so it stays when the first draw throws.
    QCOMPARE(Shown().Path().Count(), std::size_t{1});
    QVERIFY(Shown().ReactionTimes().Empty() && Shown().Marker().Empty());

    // The failing source took the whole first click, so the example's script is still unused and
    // completes a reaction.
    Form().UseDraws(draws_);
    Form().startReactionButton->click();
    QCOMPARE(Form().Session().Series().ReactionNumber, 2);
  }

  void overflowInAnEditEndsTheCheck() {
    // 1e400 is beyond the largest double, about 1.8e308. It is the text of c1, and the "abc" after
    // it would raise a message of its own if the check went on to c0.
    SetTexts({"5", "1", "1", "1e400", "abc", "10", "5"});
    Form().startReactionButton->click();

    const std::vector<SeenBox> boxes = boxes_.Take();
    QCOMPARE(Texts(boxes), QStringList{"Floating point overflow."});
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // Still empty: the check ended at c1 and never took over the text of c0.
    QCOMPARE(Form().Session().Parameters().C0Text, std::string());
    QCOMPARE(Form().Session().Series().ReactionNumber, 1);
    QCOMPARE(draws_.taken, 0);
  }

  void memoOnOff() {
    QTest::mouseClick(Form().showTraceCheckBox, Qt::LeftButton);
    QVERIFY(!Form().showTraceCheckBox->isChecked());
    QVERIFY(!Form().traceView->isVisible());

    Form().startReactionButton->click();
    Form().showTraceCheckBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form().showTraceCheckBox, Qt::Key_Space);

    QVERIFY(Form().showTraceCheckBox->isChecked());
    QVERIFY(Form().traceView->isVisible());
    // The lines were written while the view was hidden, so hiding it does not stop the trace.
    QCOMPARE(Lines(*Form().traceView).size(), 3);
  }

  // A reaction that does not complete before its trace fills the view.
  void fullTraceViewEndsTheReaction() {
    ConstantDraws constant;
    Form().UseDraws(constant);
    // A limit this high is not reached before the view is full, so only the full view can end the
    // reaction.
    Form().Edit(ParameterId::Acrit)->setText("1e9");

    Form().startReactionButton->click();

    const std::vector<SeenBox> boxes = boxes_.Take();
    QCOMPARE(Texts(boxes), QStringList{"RichEdit line insertion error."});
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(Form().Session().Series().ReactionNumber, 1);
    QVERIFY(Shown().ReactionTimes().Empty() && Shown().Marker().Empty());
    // Every line that fitted is shown, and the step whose line did not fit
    // has left its point after the start point and the steps shown.
    const QString text = Form().traceView->toPlainText();
    // Line breaks stand between lines only, so there is one line more than there are breaks.
    const auto lines = static_cast<std::size_t>(text.count('\n') + 1);
    QVERIFY(static_cast<std::size_t>(text.size()) + 1 <= kTraceViewCapacity);
    // Less than 200 characters were left over, so the reaction ended because of the capacity and
    // not well before it.
    QVERIFY(static_cast<std::size_t>(text.size()) + 1 + 200 > kTraceViewCapacity);
    // One point for the start, one for each line shown and one for the step whose line was
    // refused.
    QCOMPARE(Shown().Path().Count(), lines + 2);
    QCOMPARE(Form().traceView->textCursor().blockNumber(), static_cast<int>(lines) - 1);

    Form().UseDraws(draws_);
    Form().Edit(ParameterId::Acrit)->setText("5");
    Form().startReactionButton->click();
    // Three lines again, so the new reaction began with an emptied view.
    QCOMPARE(Lines(*Form().traceView).size(), 3);
    QCOMPARE(Form().Session().Series().ReactionNumber, 2);
  }

  // Run with a locale whose decimal separator is a comma (a CTest entry of
  // its own): the start texts "0.5" of c1 and c0 do not convert.
  void startTextsUnderACommaSeparator() {
    // A skip and not a failure, since the usual run has a full stop as separator and nothing to
    // check here.
    if (QLocale::system().decimalPoint() != ",")
      QSKIP("the locale's decimal separator is no comma");
    Form().startReactionButton->click();
    QCOMPARE(Texts(boxes_.Take()),
             (QStringList{"Ongeldige waarde: 0.5", "C1 less then or equal to 0",
                          "Ongeldige waarde: 0.5", "C0 less then or equal to 0"}));

    // The refused click took no draws, so the script is still at its beginning for this one.
    SetTexts({"5", "1", "1", "0,5", "0,5", "10", "5"});
    Form().startReactionButton->click();
    QCOMPARE(Form().Session().Series().ReactionNumber, 2);
    // The separator is used for writing as well as for reading numbers.
    QVERIFY(Lines(*Form().traceView)[0].contains("Y-Begin=5,000"));
  }
};

}  // namespace inhibition

// Supplies main() with a QApplication, which widgets need, and runs the test slots of the class.
QTEST_MAIN(inhibition::MainWindowTest)
#include "main_window_test.moc"
