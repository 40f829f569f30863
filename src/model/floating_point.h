#pragma once

// Formulas are evaluated in long double (x87 80-bit extended precision) and
// rounded to double when stored. A result that is not finite is never kept:
// it becomes a FloatingPointError with the message of its cause.

#include <cmath>

#include "model/errors.h"

namespace inhibition {

inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kOverflowMessage = "Floating point overflow";

// Forgets earlier floating-point exception flags, so that a later error is
// attributed to its own cause. Call before a sequence of Stored() formulas.
void ClearFloatingPointFlags();

// Raises the error for a non-finite result: NaN is an invalid operation; an
// infinity is a division by zero when that flag is set, else an overflow.
[[noreturn]] void RaiseFloatingPointError(double result);

// Rounds an extended-precision result to the double it is stored as.
inline double Stored(long double value) {
  const double result = static_cast<double>(value);
  if (!std::isfinite(result)) [[unlikely]] {
    RaiseFloatingPointError(result);
  }
  return result;
}

}  // namespace inhibition
