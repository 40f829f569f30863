#pragma once

#include <string>
#include <string_view>

#include "model/reaction_state.h"

namespace inhibition {

// Fixed-point text of a trace number: 10 significant digits, 3 decimals,
// exponent form from 10^10 on ("7.500", "-0.000", "1.23456789E10"). The
// digits come from the value rounded to 18 significant digits, halves to
// even, and are then cut with halves rounded up. The value must be finite,
// as every stored value is.
std::string FormatTraceNumber(double value, std::string_view decimalSeparator);

// Builds the trace line of the step just taken into state.LogLine: a W line
// when state.K is 1, a D line when it is 2. Reuses the capacity of LogLine,
// so a reaction's lines cost no allocation after its first.
void ComposeTraceLine(ReactionState& state, std::string_view decimalSeparator);

}  // namespace inhibition
