#include "model/trace_line.h"

namespace inhibition {

// Placeholder until the number format lands.
std::string FormatTraceNumber(double, std::string_view) { return {}; }

void ComposeTraceLine(ReactionState& state, std::string_view) { state.LogLine.clear(); }

}  // namespace inhibition
