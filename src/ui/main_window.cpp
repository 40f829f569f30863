#include "ui/main_window.h"

#include <limits>
#include <optional>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/error_box.h"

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

// The decimal separator of the user's locale, read afresh each time.
std::string DecimalSeparator() {
  const std::string separator = QLocale::system().decimalPoint().toStdString();
  return separator.empty() ? "." : separator;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName("Form1");
  setWindowTitle("Form1");
  setFont(WindowFont());
  move(kRestoredPosition);
  resize(kOuterSize);
  CreateControls();
  SetTabOrder();
  Dispatch(&TForm1::FormCreate);
}

// The chart widgets paint chart data that this window owns: they go first.
TForm1::~TForm1() {
  delete Chart1;
  delete Chart2;
}

// In the form's creation order, which is also the stacking order: the trace
// view lies over the top right corner of the upper chart.
void TForm1::CreateControls() {
  Label1 = AddLabel("Label1", "A", 57, 8);
  Label2 = AddLabel("Label2", "a1", 112, 8);
  Label3 = AddLabel("Label3", "a0", 168, 8);
  Label4 = AddLabel("Label4", "c1", 232, 8);
  Label5 = AddLabel("Label5", "c0", 288, 8);
  Label6 = AddLabel("Label6", "M", 344, 8);
  Label7 = AddLabel("Label7", "y0", 400, 8);
  Label9 = AddLabel("Label9", "  <--- Click again for ", 368, 424);
  Label10 = AddLabel("Label10", "Yellow triangle indicates", 496, 424);
  Label11 = AddLabel("Label11", "the reaction time.", 496, 440);
  Label13 = AddLabel("Label13", "new reaction time.", 392, 440);
  Label14 = AddLabel(
      "Label14",
      "Charts can be zoomed drawing a rectangle around the chart area one wants to see in "
      "detail. Zooming can be done by dragging the left mouse button from top/left to bottom "
      "down. Dragging in the opposite direction resets axis scales (no zoom).",
      24, 218);
  Label14->setWordWrap(true);
  Label14->resize(580, Label14->heightForWidth(580));
  Label15 = AddLabel(
      "Label15",
      "Scrolling can be done  by dragging the right mouse button. Red line in the upper graph "
      "indicates the stationary mean.",
      24, 244);

  Chart2 = AddChart("Chart2", *reactionTimeChart_, QRect(24, 60, 593, 153));
  Series2 = &reactionTimeChart_->Series(0);
  Series4 = &reactionTimeChart_->Series(1);
  ButtonBegin = AddButton("ButtonBegin", "Start Reaction Time", 256, &TForm1::ButtonBeginClick);
  Chart1 = AddChart("Chart1", *inhibitionChart_, QRect(24, 264, 593, 145));
  Series1 = &inhibitionChart_->Series(0);
  Series3 = &inhibitionChart_->Series(1);

  MemoData = new QPlainTextEdit("MemoData", this);
  MemoData->setObjectName("MemoData");
  MemoData->setGeometry(440, 0, 185, 193);
  MemoData->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoData->setTabChangesFocus(true);
  trace_ = std::make_unique<TraceView>(*MemoData, kTraceViewCapacity);

  EditAcrit = AddEdit("EditAcrit", ParameterId::Acrit, 40);
  EditA1 = AddEdit("EditA1", ParameterId::A1, 97);
  EditA0 = AddEdit("EditA0", ParameterId::A0, 155);
  EditC1 = AddEdit("EditC1", ParameterId::C1, 212);
  EditC0 = AddEdit("EditC0", ParameterId::C0, 269);
  EditM = AddEdit("EditM", ParameterId::M, 327);
  EditY0 = AddEdit("EditY0", ParameterId::Y0, 384);
  BitBtn1 = AddButton("BitBtn1", "Begin new RT series", 128, &TForm1::BitBtn1Click);

  CheckBox1 = new QCheckBox("Memo On/Off", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(32, 424, 89, 17);
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { Dispatch(&TForm1::CheckBox1Click); });
}

// A chart is no tab stop.
ChartWidget* TForm1::AddChart(const char* name, Chart& chart, const QRect& bounds) {
  auto* widget = new ChartWidget(chart, this);
  widget->setObjectName(name);
  widget->setGeometry(bounds);
  widget->setFocusPolicy(Qt::NoFocus);
  return widget;
}

// A label sizes itself to its caption.
QLabel* TForm1::AddLabel(const char* name, const char* caption, int left, int top) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(name);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLineEdit* TForm1::AddEdit(const char* name, ParameterId id, int left) {
  auto* edit = new QLineEdit(QString::fromUtf8(ParameterStartText(id)), this);
  edit->setObjectName(name);
  edit->setGeometry(QRect(QPoint(left, kEditTop), kEditSize));
  edit->setMaxLength(std::numeric_limits<int>::max());
  return edit;
}

// Enter or the space bar on the focused button clicks it (auto-default);
// the window is no dialog, so no button is its default button and Enter in
// an edit clicks nothing.
QPushButton* TForm1::AddButton(const char* name, const char* caption, int left, Handler onClick) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  button->setGeometry(QRect(QPoint(left, kButtonTop), kButtonSize));
  button->setAutoDefault(true);
  connect(button, &QPushButton::clicked, this, [this, onClick] { Dispatch(onClick); });
  return button;
}

// "Start Reaction Time" comes first, so it takes the focus when the window
// is first activated.
void TForm1::SetTabOrder() {
  QWidget* const order[] = {ButtonBegin, MemoData, EditAcrit, EditA1,  EditA0,   EditC1,
                            EditC0,      EditM,    EditY0,    BitBtn1, CheckBox1};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    setTabOrder(order[i - 1], order[i]);
  }
  ButtonBegin->setFocus();
}

void TForm1::FormCreate() {
  generator_.Seed(ClockSeed());
  InitialiseA1(Parameters, *this, DecimalSeparator());
  CheckBox1->setChecked(!MemoData->isHidden());
  Reactions.ReactionNumber = 1;
}

// The trace lines go to the view once the reaction has ended, also when it
// ended with an error.
void TForm1::ButtonBeginClick() {
  const std::string separator = DecimalSeparator();
  ReactionContext context{Parameters, *this, *this, separator, State, *draws_, Display()};
  try {
    Reactions.StartReaction(context, RecordedSeries());
  } catch (...) {
    trace_->Show();
    throw;
  }
  trace_->Show();
}

void TForm1::BitBtn1Click() { Reactions.BeginNewSeries(RecordedSeries()); }

void TForm1::CheckBox1Click() { MemoData->setVisible(CheckBox1->isChecked()); }

// Runs a handler through the shared error guard; the charts redraw whatever
// the handler changed, also when an error ended it.
void TForm1::Dispatch(Handler handler) {
  const std::optional<std::string> error = CaughtError([this, handler] { (this->*handler)(); });
  Chart1->RefreshIfChanged();
  Chart2->RefreshIfChanged();
  if (error) {
    ShowErrorBox(this, *error);
    activateWindow();
  }
}

ReactionDisplay TForm1::Display() {
  return {trace_.get(),
          *Series1,
          inhibitionChart_->BottomAxis(),
          inhibitionChart_->LeftAxis(),
          reactionTimeChart_->BottomAxis(),
          reactionTimeChart_->LeftAxis(),
          [this] { RepaintNow(); }};
}

SeriesDisplay TForm1::RecordedSeries() { return {*Series2, *Series3, *Series4}; }

// Paints the parts of the window that wait to be painted, now rather than
// when the event loop comes round.
void TForm1::RepaintNow() { QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest); }

QLineEdit* TForm1::Edit(ParameterId id) const {
  QLineEdit* const edits[] = {EditAcrit, EditA1, EditA0, EditC1, EditC0, EditM, EditY0};
  return edits[static_cast<int>(id)];
}

std::string TForm1::Text(ParameterId id) const { return Edit(id)->text().toStdString(); }

// One modal box per message; once it is closed the edit concerned has the
// focus with its whole text selected.
void TForm1::Report(const std::string& message, ParameterId focus) {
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

// The form's bounds include the frame, which the window system makes known
// only once the window is shown. On the first restore from the maximised
// start, the client area is fitted so that the outer size is the form's.
void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState &&
      !outerSizeFitted_) {
    outerSizeFitted_ = true;
    resize(kOuterSize - (frameGeometry().size() - size()));
  }
}

}  // namespace inhibition
