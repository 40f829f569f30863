#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "model/parameters.h"
#include "model/reaction.h"
#include "model/uniform_source.h"
#include "series/reaction_series.h"
#include "ui/chart/chart.h"
#include "ui/chart_widget.h"
#include "ui/trace_view.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace inhibition {

// The main window: the seven parameter edits, the trace view, the two
// charts, the buttons that run a reaction and begin a new series, the check
// box that shows or hides the trace view, and the help labels, all at fixed
// positions. It holds the whole state of the program.
//
// Every handler runs through Dispatch(): an error that escapes it is shown
// in the error box and the program goes on.
class TForm1 : public QWidget, private ParameterInput, private MessageReporter {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Replaces the generator behind the uniform draws; it must outlive the
  // window or the next call.
  void UseDraws(UniformSource& draws) { draws_ = &draws; }

  // The controls, in the order in which the form declares them.
  QPushButton* ButtonBegin;
  ChartWidget* Chart1;
  PointSeries* Series1;
  QPlainTextEdit* MemoData;
  QLineEdit* EditAcrit;
  QLineEdit* EditA1;
  QLineEdit* EditA0;
  QLineEdit* EditC1;
  QLineEdit* EditC0;
  QLineEdit* EditM;
  QLineEdit* EditY0;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  ChartWidget* Chart2;
  PointSeries* Series2;
  QLabel* Label9;
  PointSeries* Series3;
  QLabel* Label10;
  QLabel* Label11;
  QLabel* Label13;
  QLabel* Label14;
  QLabel* Label15;
  PointSeries* Series4;
  QPushButton* BitBtn1;
  QCheckBox* CheckBox1;

  // The program's state.
  ModelParameters Parameters;
  ReactionState State;
  ReactionSeries Reactions;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  using Handler = void (TForm1::*)();

  void CreateControls();
  ChartWidget* AddChart(const char* name, Chart& chart, const QRect& bounds);
  QLabel* AddLabel(const char* name, const char* caption, int left, int top);
  QLineEdit* AddEdit(const char* name, ParameterId id, int left);
  QPushButton* AddButton(const char* name, const char* caption, int left, Handler onClick);
  void SetTabOrder();

  void FormCreate();
  void ButtonBeginClick();
  void BitBtn1Click();
  void CheckBox1Click();

  void Dispatch(Handler handler);
  ReactionDisplay Display();
  SeriesDisplay RecordedSeries();
  void RepaintNow();

  QLineEdit* Edit(ParameterId id) const;
  std::string Text(ParameterId id) const override;
  void Report(const std::string& message, ParameterId focus) override;

  std::unique_ptr<Chart> inhibitionChart_ = MakeInhibitionChart();
  std::unique_ptr<Chart> reactionTimeChart_ = MakeReactionTimeChart();
  std::unique_ptr<TraceView> trace_;
  MersenneUniformSource generator_;
  UniformSource* draws_ = &generator_;
  bool outerSizeFitted_ = false;
};

}  // namespace inhibition
