#include "model/reaction.h"

#include "model/floating_point.h"
#include "model/step_terms.h"
#include "model/trace_line.h"

namespace inhibition {
namespace {

using Extended = long double;

void SetAxisRanges(const ReactionDisplay& display, double timeAxisMax, double ceiling) {
  display.timeAxis.SetMinimum(0);
  display.timeAxis.SetMaximum(timeAxisMax);
  display.inhibitionAxis.SetMaximum(ceiling);
  display.reactionNumberAxis.SetMinimum(0);
  display.reactionNumberAxis.SetMaximum(50);
  display.reactionTimeAxis.SetMinimum(0);
  display.reactionTimeAxis.SetMaximum(timeAxisMax);
}

// The passes of one reaction: a W step, in which Y rises at rate A1 towards
// M, then a D step, in which it falls at rate A0, until the accumulated W
// time reaches Acrit. Every formula runs in extended precision and is stored
// as a double.
class Passes {
 public:
  explicit Passes(ReactionContext& context)
      : p_(context.parameters),
        s_(context.state),
        draws_(context.preparedDraws),
        path_(context.display.inhibitionPath),
        trace_(context.display.trace),
        decimalSeparator_(context.decimalSeparator),
        budget_(context.passes),
        termPath_(CurrentTermPath()),
        exponent_(static_cast<Extended>(p_.A1) / (static_cast<Extended>(p_.C1) * p_.M)),
        inverseA1_(1.0L / p_.A1),
        inverseC0_(1.0L / p_.C0) {
    draws_.Bind(context.draws, exponent_, inverseC0_, termPath_ == TermPath::Fast);
  }

  void Run() {
    while (s_.Asom < p_.Acrit) {
      if (s_.N == nextCheckpoint_) [[unlikely]] {
        Checkpoint();
      }
      WStep();
      DStep();
    }
  }

 private:
  // Before a pass when the budget is spent or a checkpoint is due.
  void Checkpoint() {
    if (s_.N >= budget_.most) {
      throw PassLimitError(budget_.most);
    }
    if (budget_.checkpoint) {
      budget_.checkpoint(s_.N);
    }
    nextCheckpoint_ = NextCheckpoint(s_.N);
  }

  std::int64_t NextCheckpoint(std::int64_t passes) const {
    return budget_.most - passes > kPassesPerCheckpoint ? passes + kPassesPerCheckpoint
                                                        : budget_.most;
  }

  bool Completed() const { return s_.Asom >= p_.Acrit; }

  void WStep() {
    ++s_.N;
    s_.YBegin = s_.Y;
    const PreparedDraw draw = draws_.Take();
    s_.WDraw = draw.draw;
    const Extended reach = inverseA1_ * (static_cast<Extended>(p_.M) - s_.Y);
    s_.WTerm = Checked(WTermOf(draw, exponent_, reach, termPath_));
    s_.Y = Stored(static_cast<Extended>(p_.A1) * s_.WTerm + s_.Y);
    s_.YEnd = s_.Y;
    s_.K = 1;
    s_.Asom = Stored(static_cast<Extended>(s_.Asom) + s_.WTerm);
    if (Completed()) {
      // Cut the step back to the moment the W time reached Acrit.
      const Extended excess = static_cast<Extended>(s_.Asom) - p_.Acrit;
      s_.YEnd = Stored(s_.YEnd - excess * p_.A1);
      s_.CarryY = s_.YEnd;
      s_.WTerm = Stored(s_.WTerm - excess);
    }
    s_.YValue = s_.YEnd;
    s_.XValue = Stored(static_cast<Extended>(s_.XValue) + s_.WTerm);
    path_.AddXY(s_.XValue, s_.YValue);
    AppendTraceLine();
  }

  void DStep() {
    s_.YBegin = s_.Y;
    const PreparedDraw draw = draws_.Take();
    s_.DDraw = draw.draw;
    if (s_.DDraw == 0) {
      RaiseDivisionByZero();  // its logarithm
    }
    s_.DTerm = Checked(DTermOf(draw, inverseC0_, termPath_));
    s_.Y = Stored(s_.Y - static_cast<Extended>(p_.A0) * s_.DTerm);
    s_.YEnd = s_.Y;
    s_.K = 2;
    s_.YValue = s_.YEnd;
    s_.XValue = Stored(static_cast<Extended>(s_.XValue) + s_.DTerm);
    if (Completed()) {
      // The completing pass adds no D time: its point is the completion point.
      s_.XValue = Stored(static_cast<Extended>(s_.XValue) - s_.DTerm);
      s_.YValue = s_.CarryY;
    }
    path_.AddXY(s_.XValue, s_.YValue);
    if (!Completed()) {
      AppendTraceLine();
    }
  }

  void AppendTraceLine() {
    if (trace_ != nullptr) {
      ComposeTraceLine(s_, decimalSeparator_);
      trace_->AppendLine(s_.LogLine);
    }
  }

  const ModelParameters& p_;
  ReactionState& s_;
  PreparedDraws& draws_;
  PointSeriesPort& path_;
  TraceSink* trace_;
  std::string_view decimalSeparator_;
  const PassBudget& budget_;
  std::int64_t nextCheckpoint_ = NextCheckpoint(0);
  const TermPath termPath_;
  // Kept in extended precision, as the formulas compute them: q = A1 / (C1 * M),
  // 1 / A1 and 1 / C0.
  const Extended exponent_;
  const Extended inverseA1_;
  const Extended inverseC0_;
};

}  // namespace

bool RunReaction(ReactionContext& context, std::int64_t reactionNumber) {
  const ReactionDisplay& display = context.display;
  if (display.trace != nullptr) {
    display.trace->Clear();
  }
  display.inhibitionPath.Clear();
  if (!CheckParameters(context.parameters, context.input, context.reporter,
                       context.decimalSeparator)) {
    return false;
  }
  const ModelParameters& p = context.parameters;
  ReactionState& s = context.state;
  const Extended stationaryMean = static_cast<Extended>(p.A1) / p.A0 * p.Acrit + p.Acrit;
  s.TimeAxisMax = Stored(stationaryMean * 2);
  SetAxisRanges(display, s.TimeAxisMax, p.M);
  s.StationaryMean = Stored(stationaryMean);
  s.Asom = 0;
  if (reactionNumber == 1) {
    s.Y = p.Y0;
    if (display.repaintNow) {
      display.repaintNow();
    }
  } else {
    s.Y = s.CarryY;
  }
  s.N = 0;
  s.K = 0;
  s.YValue = s.Y;
  s.XValue = 0;
  display.inhibitionPath.AddXY(s.XValue, s.YValue);
  Passes(context).Run();
  return true;
}

}  // namespace inhibition
