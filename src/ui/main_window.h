#pragma once

#include <QMargins>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "model/parameters.h"
#include "model/uniform_source.h"
#include "series/reaction_session.h"
#include "ui/interactive_chart.h"
#include "ui/trace_view.h"
#include "ui/window_frame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace inhibition {

// The main window: the seven parameter edits, the trace view, the two
// charts, the buttons that run a reaction and begin a new series, the check
// box that shows or hides the trace view, and the help labels, all at fixed
// positions. It shows a reaction session and lends it the edits' texts, its
// message boxes and the trace view.
//
// Every control keeps the form's name as its objectName, by which tests and
// accessibility tools find it:
//
//   objectName            member
//   Form1                 MainWindow
//   ButtonBegin           startReactionButton
//   BitBtn1               newSeriesButton
//   CheckBox1             showTraceCheckBox
//   MemoData              traceView
//   Chart2                reactionTimeChart   (upper)
//   Chart1                inhibitionChart     (lower)
//   EditAcrit … EditY0    parameterEdits, in ParameterId order
//   Label1 … Label15      labels, not kept
//
// Accessibility tools know each edit by the caption above it ("A", "a1", …),
// the trace view as "Trace view" and each chart by its title.
//
// The charts take no focus, so the tab order stays the form's. The Menu key
// or Shift+F10 on a control without a menu of its own (the buttons and the
// check box) opens a chart's menu instead: that of the chart under the
// pointer, at the pointer; elsewhere a menu that offers both charts' menus,
// with that of the chart last clicked (at first the upper one) open at its
// first action. In an edit or the trace view the keys open that control's
// own menu.
//
// Every handler runs through Dispatch(): an error that escapes it is shown
// in the error box and the program goes on.
class MainWindow : public QWidget, private ParameterInput, private MessageReporter {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Replaces the generator behind the uniform draws; it must outlive the
  // window or the next call.
  void UseDraws(UniformSource& draws) { session_.UseDraws(draws); }

  ReactionSession& Session() { return session_; }
  QLineEdit* Edit(ParameterId id) const { return parameterEdits[static_cast<int>(id)]; }

  QPlainTextEdit* const traceView;
  QPushButton* startReactionButton;
  QPushButton* newSeriesButton;
  QCheckBox* showTraceCheckBox;
  InteractiveChart* reactionTimeChart;
  InteractiveChart* inhibitionChart;
  std::array<QLineEdit*, kParameterOrder.size()> parameterEdits;

 protected:
  void changeEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  using Handler = void (MainWindow::*)();

  void CreateControls();
  InteractiveChart* AddChart(const char* name, Chart& chart, const QRect& bounds);
  QLabel* AddLabel(const char* name, const char* caption, int left, int top);
  QLineEdit* AddEdit(const char* name, ParameterId id, int left, QLabel& caption);
  QPushButton* AddButton(const char* name, const char* caption, int left, Handler onClick);
  void SetTabOrder();
  void FitRestoredBounds();
  void OpenChartMenuFromKeyboard(const QPoint& globalPosition);

  void OnCreate();
  void OnStartReaction();
  void OnBeginNewSeries();
  void OnShowTraceToggled();

  void Dispatch(Handler handler);
  void RepaintNow();

  std::string Text(ParameterId id) const override;
  void Report(const std::string& message, ParameterId focus) override;

  QMenu* chartChoice_;
  FramePropertyWatch frameWatch_;
  InteractiveChart* lastUsedChart_ = nullptr;
  TraceView trace_;
  ReactionSession session_;
  // The frame's margins that the restored bounds were last fitted to.
  std::optional<QMargins> restoredFrame_;
  bool fittingRestoredBounds_ = false;
};

}  // namespace inhibition
