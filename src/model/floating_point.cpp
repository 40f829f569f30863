#include "model/floating_point.h"

#include <cfenv>

namespace inhibition {

void ClearFloatingPointFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

void RaiseFloatingPointError(double result) {
  if (std::isnan(result)) {
    throw FloatingPointError(kInvalidOperationMessage);
  }
  if (std::fetestexcept(FE_DIVBYZERO)) {
    throw FloatingPointError(kDivisionByZeroMessage);
  }
  throw FloatingPointError(kOverflowMessage);
}

}  // namespace inhibition
