#pragma once

#include <string>
#include <string_view>

#include "model/reaction_state.h"

namespace inhibition {

// Fixed-point text of a trace number: 10 significant digits, 3 decimals,
// exponent form from 10^10 on ("7.500", "-0.000", "1.23456789E10"). The
// digits come from the value rounded to 18 significant digits, halves to
// even, and are then cut with halves rounded up. No stored value is ever
// NaN or infinite, but the text is defined for them too: "NAN" (whatever its
// sign), "INF" and "-INF". The text never takes more than 15 characters
// besides the separator.
std::string FormatTraceNumber(double value, std::string_view decimalSeparator);

// The exponent form of the trace numbers at the given number of significant
// digits (1 to 17): the value rounded to them, halves to even, its first
// digit, then the separator and the others without trailing zeros, then "E"
// and the power of ten of the first digit ("-1.5E300", "5E-301"). Zero is
// "0"; NaN and the infinities are written as by FormatTraceNumber.
std::string FormatExponentNumber(double value, int significantDigits,
                                 std::string_view decimalSeparator);

// Builds the trace line of the step just taken into state.LogLine: a W line
// when state.K is 1, a D line when it is 2. N and K are written as "%6d":
// all their decimal digits, padded on the left to 6 characters and never cut.
// The pass counter N has 64 bits, so from 2^31 passes on the line simply
// goes on counting ("N=2147483648"): it never wraps to a negative number. Reuses the capacity of
// LogLine, so a reaction's lines cost no allocation after its first.
void ComposeTraceLine(ReactionState& state, std::string_view decimalSeparator);

}  // namespace inhibition
