#pragma once

// What the C library's powl and logl may return, by GCC's 113-bit quadmath:
// every extended value within 1 ulp of the exact power or logarithm. Built
// where the fast step terms are and the compiler is GCC, which then defines
// INHIBITION_QUADMATH_CHECKS.

#include "model/step_terms.h"

#if defined(INHIBITION_FAST_STEP_TERMS) && defined(__GNUC__) && !defined(__clang__)
#define INHIBITION_QUADMATH_CHECKS 1
#include <quadmath.h>

namespace inhibition::testing {

inline __float128 Wide(long double value) { return value; }

// The extended values the library may return for an exact result: those
// within 1 ulp of it, from the lowest to the highest.
struct LibraryValues {
  long double lowest;
  long double highest;
};

// The ulp of the extended values next to a positive value.
inline __float128 ExtendedUlpOf(__float128 value) { return ldexpq(1, ilogbq(value) - 63); }

inline LibraryValues WithinAnUlpOf(__float128 exact) {
  const __float128 ulp = ExtendedUlpOf(exact);
  return {static_cast<long double>(ceilq((exact - ulp) / ulp) * ulp),
          static_cast<long double>(floorq((exact + ulp) / ulp) * ulp)};
}

}  // namespace inhibition::testing

#endif
