#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/chart_ports.h"
#include "model/parameters.h"
#include "model/trace_sink.h"
#include "model/uniform_source.h"

namespace inhibition {

// The simulation state of a reaction. It lives as long as the window: CarryY
// links the reactions of a series, the rest is rewritten by each reaction.
struct ReactionState {
  double Y = 0;       // current inhibition level
  double YBegin = 0;  // Y at the start of the current step
  double YEnd = 0;    // Y at its end; for the completing W step, at completion
  double WTerm = 0;   // duration of the current W step (cut back at completion)
  double DTerm = 0;   // duration of the current D step
  double WDraw = 0;   // uniform draw of the current W step
  double DDraw = 0;   // uniform draw of the current D step
  double Asom = 0;    // accumulated W time, never cut back
  double XValue = 0;  // elapsed time; at the end, the reaction time
  double YValue = 0;  // y of the latest trace point
  std::int32_t N = 0;  // passes begun in this reaction
  std::int32_t K = 0;  // kind of the latest step: 0 none, 1 W, 2 D
  double CarryY = 0;   // level at which the latest reaction completed
  double StationaryMean = 0;  // A1 / A0 * Acrit + Acrit
  double TimeAxisMax = 0;     // twice the stationary mean
  std::string LogLine;        // the trace line being built
};

// Where a reaction shows itself: the trace view, the inhibition path
// (Series1) and the four axes of the two charts.
struct ReactionDisplay {
  TraceSink* trace;                   // null: no trace lines are built
  PointSeriesPort& inhibitionPath;    // Series1
  AxisPort& timeAxis;                 // Chart1.BottomAxis
  AxisPort& inhibitionAxis;           // Chart1.LeftAxis
  AxisPort& reactionNumberAxis;       // Chart2.BottomAxis
  AxisPort& reactionTimeAxis;         // Chart2.LeftAxis
  std::function<void()> repaintNow;   // may be empty; called at a series' start
};

// Everything one reaction reads and writes.
struct ReactionContext {
  ModelParameters& parameters;
  const ParameterInput& input;
  MessageReporter& reporter;
  std::string_view decimalSeparator;
  ReactionState& state;
  UniformSource& draws;
  ReactionDisplay display;
};

// Simulates one reaction. Empties the trace and the inhibition path, checks
// the parameters (false, at once, when they fail), sets the axis ranges, then
// runs W and D steps until the accumulated W time reaches Acrit. The first
// reaction of a series (reactionNumber 1) starts at Y0, a later one at
// CarryY. Errors (a refused axis end, a floating-point error, a full trace
// view) end the reaction where they happen; what was done before stays.
bool RunReaction(ReactionContext& context, std::int32_t reactionNumber);

}  // namespace inhibition
