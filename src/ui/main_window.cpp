#include "ui/main_window.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "ui/decimal_separator.h"
#include "ui/error_box.h"
#include "ui/window_frame.h"

namespace inhibition {
namespace {

// The form's bounds when restored: outer size, frame and title bar included.
constexpr QPoint kRestoredPosition(-4, -4);
constexpr QSize kOuterSize(648, 488);

constexpr int kEditTop = 32;
constexpr QSize kEditSize(41, 21);
constexpr int kButtonTop = 424;
constexpr QSize kButtonSize(109, 25);

// The form's font is "MS Sans Serif", 8 points. Where it is missing, the
// condensed DejaVu comes closest to its widths, but only at 7.5 points does
// the first help text wrap into two lines within its 580 pixels, as the layout
// needs (at 8 points it takes three and runs into the second help text).
QFont WindowFont() {
  QFont font;
  font.setFamilies({"MS Sans Serif", "DejaVu Sans Condensed"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(7.5);
  return font;
}

// The style's click area of a check box ends a little after its caption,
// short of the box's own width, and accessibility tools report that area as
// the box's bounds. This style makes the whole box clickable.
class WholeCheckBoxStyle : public QProxyStyle {
 public:
  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override {
    if (element == SE_CheckBoxClickRect) return option->rect;
    return QProxyStyle::subElementRect(element, option, widget);
  }
};

}  // namespace

// The trace view is made first, as the session writes into it; it still
// stacks where the form puts it (see CreateControls).
MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent),
      traceView(new QPlainTextEdit("MemoData", this)),
      chartChoice_(new QMenu(this)),
      frameWatch_(*this, [this] { FitRestoredBounds(); }),
      trace_(*traceView, kTraceViewCapacity),
      session_({.input = *this,
                .reporter = *this,
                .trace = &trace_,
                .repaintNow = [this] { RepaintNow(); }},
               DecimalSeparator()) {
  setObjectName("Form1");
  setWindowTitle("Form1");
  setWindowIconText(QCoreApplication::applicationName());
  setFont(WindowFont());
  move(kRestoredPosition);
  resize(kOuterSize);
  CreateControls();
  SetTabOrder();
  Dispatch(&MainWindow::OnCreate);
}

// The chart widgets paint chart data that the session owns: they go first.
MainWindow::~MainWindow() {
  delete inhibitionChart;
  delete reactionTimeChart;
}

// In the form's creation order, which is also the stacking order: the trace
// view lies over the top right corner of the upper chart.
void MainWindow::CreateControls() {
  const std::array<QLabel*, kParameterOrder.size()> editCaptions = {
      AddLabel("Label1", "A", 57, 8),   AddLabel("Label2", "a1", 112, 8),
      AddLabel("Label3", "a0", 168, 8), AddLabel("Label4", "c1", 232, 8),
      AddLabel("Label5", "c0", 288, 8), AddLabel("Label6", "M", 344, 8),
      AddLabel("Label7", "y0", 400, 8)};
  AddLabel("Label9", "  <--- Click again for ", 368, 424);
  AddLabel("Label10", "Yellow triangle indicates", 496, 424);
  AddLabel("Label11", "the reaction time.", 496, 440);
  AddLabel("Label13", "new reaction time.", 392, 440);
  QLabel* zoomHelp = AddLabel(
      "Label14",
      "Charts can be zoomed drawing a rectangle around the chart area one wants to see in "
      "detail. Zooming can be done by dragging the left mouse button from top/left to bottom "
      "down. Dragging in the opposite direction resets axis scales (no zoom).",
      24, 218);
  zoomHelp->setWordWrap(true);
  zoomHelp->resize(580, zoomHelp->heightForWidth(580));
  AddLabel("Label15",
           "Scrolling can be done  by dragging the right mouse button. Red line in the upper "
           "graph indicates the stationary mean.",
           24, 244);

  reactionTimeChart = AddChart("Chart2", session_.ReactionTimeChart(), QRect(24, 60, 593, 153));
  startReactionButton =
      AddButton("ButtonBegin", "Start Reaction Time", 256, &MainWindow::OnStartReaction);
  inhibitionChart = AddChart("Chart1", session_.InhibitionChart(), QRect(24, 264, 593, 145));

  traceView->raise();
  traceView->setObjectName("MemoData");
  traceView->setGeometry(440, 0, 185, 193);
  traceView->setLineWrapMode(QPlainTextEdit::NoWrap);
  traceView->setTabChangesFocus(true);
  traceView->setAccessibleName("Trace view");
  traceView->setAccessibleDescription("The steps of the latest reaction, one line each");

  const std::array<std::pair<const char*, int>, kParameterOrder.size()> edits = {{{"EditAcrit", 40},
                                                                                  {"EditA1", 97},
                                                                                  {"EditA0", 155},
                                                                                  {"EditC1", 212},
                                                                                  {"EditC0", 269},
                                                                                  {"EditM", 327},
                                                                                  {"EditY0", 384}}};
  for (ParameterId id : kParameterOrder) {
    const auto& [name, left] = edits[static_cast<int>(id)];
    parameterEdits[static_cast<int>(id)] =
        AddEdit(name, id, left, *editCaptions[static_cast<int>(id)]);
  }
  newSeriesButton = AddButton("BitBtn1", "Begin new RT series", 128, &MainWindow::OnBeginNewSeries);

  showTraceCheckBox = new QCheckBox("Memo On/Off", this);
  showTraceCheckBox->setObjectName("CheckBox1");
  showTraceCheckBox->setGeometry(32, 424, 89, 17);
  auto* wholeBoxStyle = new WholeCheckBoxStyle;
  wholeBoxStyle->setParent(showTraceCheckBox);
  showTraceCheckBox->setStyle(wholeBoxStyle);
  connect(showTraceCheckBox, &QCheckBox::toggled, this,
          [this] { Dispatch(&MainWindow::OnShowTraceToggled); });
}

// A chart is no tab stop; its menu is also offered in the keyboard's choice
// of charts.
InteractiveChart* MainWindow::AddChart(const char* name, Chart& chart, const QRect& bounds) {
  auto* widget = new InteractiveChart(chart, this);
  widget->setObjectName(name);
  widget->setGeometry(bounds);
  widget->setFocusPolicy(Qt::NoFocus);
  chartChoice_->addMenu(widget->Menu());
  connect(widget, &InteractiveChart::Used, this, [this, widget] { lastUsedChart_ = widget; });
  return widget;
}

// A label sizes itself to its caption.
QLabel* MainWindow::AddLabel(const char* name, const char* caption, int left, int top) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// Accessibility tools name an edit by the caption above it.
QLineEdit* MainWindow::AddEdit(const char* name, ParameterId id, int left, QLabel& caption) {
  auto* edit = new QLineEdit(QString::fromUtf8(ParameterStartText(id)), this);
  edit->setObjectName(name);
  edit->setAccessibleName(caption.text());
  caption.setBuddy(edit);
  edit->setGeometry(QRect(QPoint(left, kEditTop), kEditSize));
  edit->setMaxLength(std::numeric_limits<int>::max());
  return edit;
}

// Enter or the space bar on the focused button clicks it (auto-default);
// the window is no dialog, so no button is its default button and Enter in
// an edit clicks nothing.
QPushButton* MainWindow::AddButton(const char* name, const char* caption, int left,
                                   Handler onClick) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  button->setGeometry(QRect(QPoint(left, kButtonTop), kButtonSize));
  button->setAutoDefault(true);
  connect(button, &QPushButton::clicked, this, [this, onClick] { Dispatch(onClick); });
  return button;
}

// "Start Reaction Time" comes first, so it takes the focus when the window
// is first activated.
void MainWindow::SetTabOrder() {
  std::vector<QWidget*> order = {startReactionButton, traceView};
  order.insert(order.end(), parameterEdits.begin(), parameterEdits.end());
  order.insert(order.end(), {newSeriesButton, showTraceCheckBox});
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
  startReactionButton->setFocus();
}

void MainWindow::OnCreate() {
  session_.Seed(ClockSeed());
  showTraceCheckBox->setChecked(!traceView->isHidden());
  session_.Series().ReactionNumber = 1;
}

// The trace lines go to the view once the reaction has ended, also when it
// ended with an error.
void MainWindow::OnStartReaction() {
  session_.SetDecimalSeparator(DecimalSeparator());
  try {
    session_.StartReaction();
  } catch (...) {
    trace_.Show();
    throw;
  }
  trace_.Show();
}

void MainWindow::OnBeginNewSeries() { session_.BeginNewSeries(); }

void MainWindow::OnShowTraceToggled() { traceView->setVisible(showTraceCheckBox->isChecked()); }

// Runs a handler through the shared error guard; the charts redraw whatever
// the handler changed, also when an error ended it.
void MainWindow::Dispatch(Handler handler) {
  const std::optional<std::string> error = CaughtError([this, handler] { (this->*handler)(); });
  inhibitionChart->RefreshIfChanged();
  reactionTimeChart->RefreshIfChanged();
  if (error) {
    ShowErrorBox(this, *error);
    activateWindow();
  }
}

// Paints the parts of the window that wait to be painted, now rather than
// when the event loop comes round.
void MainWindow::RepaintNow() { QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest); }

std::string MainWindow::Text(ParameterId id) const { return Edit(id)->text().toStdString(); }

// One modal box per message; once it is closed the edit concerned has the
// focus with its whole text selected.
void MainWindow::Report(const std::string& message, ParameterId focus) {
  ShowModalBox(this, QMessageBox::NoIcon, message);
  activateWindow();
  QLineEdit* edit = Edit(focus);
  // The window may not be active again yet, and then the edit named before
  // gets no focus-out event to clear its selection.
  if (auto* previous = qobject_cast<QLineEdit*>(focusWidget());
      previous != nullptr && previous != edit) {
    previous->deselect();
  }
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  // While the window is not yet active again, an update of the edit already
  // queued can drop that selection: select once more after the queue.
  QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
}

// Shift+F10 asks the focused control for its menu, as the Menu key does.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  QWidget* focus = focusWidget();
  if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::ShiftModifier || focus == nullptr) {
    QWidget::keyPressEvent(event);
    return;
  }
  const QPoint at = focus->rect().center();
  QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
  QCoreApplication::sendEvent(focus, &request);
}

// A menu asked for from the keyboard that no control took is a chart's.
void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() != QContextMenuEvent::Keyboard) {
    event->ignore();
    return;
  }
  OpenChartMenuFromKeyboard(event->globalPos());
}

void MainWindow::OpenChartMenuFromKeyboard(const QPoint& globalPosition) {
  const QPoint pointer = QCursor::pos();
  if (auto* chart = qobject_cast<InteractiveChart*>(childAt(mapFromGlobal(pointer)))) {
    lastUsedChart_ = chart;
    chart->OpenMenu(pointer);
    return;
  }
  InteractiveChart* first = lastUsedChart_ != nullptr ? lastUsedChart_ : reactionTimeChart;
  chartChoice_->popup(globalPosition);
  chartChoice_->setActiveAction(first->Menu()->menuAction());  // opens that chart's menu
  first->Menu()->setActiveAction(first->Menu()->actions().constFirst());
}

// The form's bounds include the frame, which the window manager makes known
// only once the window is shown, and changes with the window's state: the
// maximised frame may lack the borders of the restored one. From the first
// restore from the maximised start until the next change of state, the
// bounds are fitted again whenever the frame's margins change (also when
// only the frame's property tells so), so that the outer size is the form's.
// A change of size alone, such as the user's, is left as it is.
void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  fittingRestoredBounds_ = windowState() == Qt::WindowNoState && !restoredFrame_;
  FitRestoredBounds();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  FitRestoredBounds();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitRestoredBounds();
}

void MainWindow::FitRestoredBounds() {
  if (!fittingRestoredBounds_) return;
  const QMargins margins = FrameMargins(*this);
  if (restoredFrame_ == margins) return;
  restoredFrame_ = margins;
  setGeometry(QRect(kRestoredPosition, kOuterSize).marginsRemoved(margins));
}

}  // namespace inhibition
