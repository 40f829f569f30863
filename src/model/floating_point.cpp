/*
 * Throws the errors of failed formulas; any value but NaN is reported as overflow.
 */
#include "model/floating_point.h"

namespace inhibition {

void RaiseFloatingPointError(double result) {
  throw FloatingPointError(std::isnan(result) ? kInvalidOperationMessage : kOverflowMessage);
}

void RaiseDivisionByZero() { throw FloatingPointError(kDivisionByZeroMessage); }

}  // namespace inhibition
