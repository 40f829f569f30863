#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

#include "model/chart_ports.h"
#include "model/parameters.h"
#include "model/prepared_draws.h"
#include "model/reaction_state.h"
#include "model/trace_sink.h"
#include "model/uniform_source.h"

namespace inhibition {

// Where a reaction shows itself: the trace view, the inhibition path
// (Series1) and the four axes of the two charts.
struct ReactionDisplay {
  TraceSink* trace;                  // null: no trace lines are built
  PointSeriesPort& inhibitionPath;   // Series1
  AxisPort& timeAxis;                // Chart1.BottomAxis
  AxisPort& inhibitionAxis;          // Chart1.LeftAxis
  AxisPort& reactionNumberAxis;      // Chart2.BottomAxis
  AxisPort& reactionTimeAxis;        // Chart2.LeftAxis
  std::function<void()> repaintNow;  // may be empty; called at a series' start
};

// Passes a reaction may begin when nothing limits them.
inline constexpr std::int64_t kUnlimitedPasses = std::numeric_limits<std::int64_t>::max();
// Passes between two checkpoints of a long reaction.
inline constexpr std::int64_t kPassesPerCheckpoint = 65536;

// How far a reaction may run, and who hears of a long one. The window sets
// no limit: its trace view fills long before any limit would matter.
struct PassBudget {
  std::int64_t most = kUnlimitedPasses;  // passes a reaction may begin
  // Called, when set, before the pass after every kPassesPerCheckpoint
  // passes, with the passes done; it may throw to end the reaction there.
  std::function<void(std::int64_t passesDone)> checkpoint = {};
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
  PassBudget passes = {};
  // The draws with work done ahead, kept from reaction to reaction.
  PreparedDraws preparedDraws = {};
};

// Simulates one reaction. Empties the trace and the inhibition path, checks
// the parameters (false, at once, when they fail), sets the axis ranges, then
// runs W and D steps until the accumulated W time reaches Acrit. The first
// reaction of a series (reactionNumber 1) starts at Y0, a later one at
// CarryY. Errors (a refused axis end, a floating-point error, a full trace
// view, a pass beyond the budget: PassLimitError) end the reaction where they
// happen; what was done before stays.
bool RunReaction(ReactionContext& context, std::int64_t reactionNumber);

}  // namespace inhibition
