#pragma once

// Formulas are evaluated in long double (x87 80-bit extended precision) and
// rounded to double when stored. A result that is not finite is never kept:
// it becomes a FloatingPointError with the message of its cause, found from
// the value itself.

#include <cmath>

#include "model/errors.h"

namespace inhibition {

inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kOverflowMessage = "Floating point overflow";

// Raises the error for a non-finite result: NaN is an invalid operation, an
// infinity an overflow. A division by zero is known before its result (the
// logarithm of a draw of 0): its caller raises it with RaiseDivisionByZero.
[[noreturn]] void RaiseFloatingPointError(double result);
[[noreturn]] void RaiseDivisionByZero();

// A stored double, raising when it is not finite.
inline double Checked(double result) {
  if (!std::isfinite(result)) [[unlikely]] {
    RaiseFloatingPointError(result);
  }
  return result;
}

// Rounds an extended-precision result to the double it is stored as. A
// value from the midpoint between the largest double and 2^1024 on rounds to
// an infinity: the rounding overflows. NaN stays NaN.
inline double Stored(long double value) { return Checked(static_cast<double>(value)); }

}  // namespace inhibition
