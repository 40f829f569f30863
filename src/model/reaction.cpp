/*
 * Runs one reaction from parameter check to completion. After the check, the axis ranges and
 * starting state are set, and a loop then alternates W and D steps on the shared ReactionState
 * until it counts as completed. Each step takes one prepared draw, so the order of the steps fixes
 * which draw each gets. Every step adds a path point, while trace lines are composed only when a
 * trace is attached.
 */
#include "model/reaction.h"

#include "model/extended_pass.h"
#include "model/floating_point.h"
#include "model/trace_line.h"

namespace inhibition {
namespace {

using Extended = long double;

void SetAxisRanges(const ReactionDisplay& display, double timeAxisMax, double ceiling) {
  display.timeAxis.SetMinimum(0);
  display.timeAxis.SetMaximum(timeAxisMax);
  // Only the upper end is set here; the lower end of this axis stays as it was.
  display.inhibitionAxis.SetMaximum(ceiling);
  display.reactionNumberAxis.SetMinimum(0);
  display.reactionNumberAxis.SetMaximum(50);
  display.reactionTimeAxis.SetMinimum(0);
  display.reactionTimeAxis.SetMaximum(timeAxisMax);
}

// The passes of one reaction (model/extended_pass.h), each point shown on
// the inhibition path and each step written as a trace line.
class Passes {
 public:
  explicit Passes(ReactionContext& context)
      : s_(context.state),
        draws_(context.preparedDraws),
        path_(context.display.inhibitionPath),
        trace_(context.display.trace),
        decimalSeparator_(context.decimalSeparator),
        budget_(context.passes),
        values_(ExtendedValuesOf(context.parameters, CurrentTermPath())) {
    // Members are initialised in declaration order, so values_ is ready by the time the body reads
    // it.
    draws_.Bind(context.draws, values_.exponent, values_.inverseC0, values_.path == TermPath::Fast);
  }

  void Run() {
    while (!Completed(values_, s_)) {
      // An equality test suffices only while N rises by one per pass and starts at 0, as
      // nextCheckpoint_ does.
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
    // Tested before the callback, so a spent budget throws without a last report; a budget of 0
    // throws before the first pass.
    if (s_.N >= budget_.most) {
      throw PassLimitError(budget_.most);
    }
    if (budget_.checkpoint) {
      budget_.checkpoint(s_.N);
    }
    nextCheckpoint_ = NextCheckpoint(s_.N);
  }

  std::int64_t NextCheckpoint(std::int64_t passes) const {
    // Subtracting avoids the overflow that passes + kPassesPerCheckpoint could meet near the
    // largest budget. With most = 70000 the checkpoints fall at 65536 and then 70000.
    return budget_.most - passes > kPassesPerCheckpoint ? passes + kPassesPerCheckpoint
                                                        : budget_.most;
  }

  void WStep() {
    ExtendedWStep(values_, draws_.Take(), s_);
    path_.AddXY(s_.XValue, s_.YValue);
    AppendTraceLine();
  }

  void DStep() {
    ExtendedDStep(values_, draws_.Take(), s_);
    path_.AddXY(s_.XValue, s_.YValue);
    // The completing pass's D step is no line of its own.
    if (!Completed(values_, s_)) {
      AppendTraceLine();
    }
  }

  void AppendTraceLine() {
    if (trace_ != nullptr) {
      ComposeTraceLine(s_, decimalSeparator_);
      trace_->AppendLine(s_.LogLine);
    }
  }

  ReactionState& s_;
  PreparedDraws& draws_;
  PointSeriesPort& path_;
  TraceSink* trace_;
  std::string_view decimalSeparator_;
  const PassBudget& budget_;
  const ExtendedStepValues values_;
  // Reads budget_, so it must stay declared after it.
  std::int64_t nextCheckpoint_ = NextCheckpoint(0);
};

}  // namespace

bool RunReaction(ReactionContext& context, std::int64_t reactionNumber) {
  const ReactionDisplay& display = context.display;
  if (display.trace != nullptr) {
    display.trace->Clear();
  }
  display.inhibitionPath.Clear();
  // A failed check leaves the axes and the state, CarryY included, as this function found them.
  if (!CheckParameters(context.parameters, context.input, context.reporter,
                       context.decimalSeparator)) {
    return false;
  }
  const ModelParameters& p = context.parameters;
  ReactionState& s = context.state;
  // The cast keeps the whole expression in extended precision. With A1 = 2, A0 = 1 and Acrit = 3
  // the mean is 9 and the time axis ends at 18.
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
