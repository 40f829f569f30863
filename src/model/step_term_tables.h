#pragma once

// The tables and constants of the fast logarithm and power, shared by the
// scalar estimates and the prepared draws.

#include <cstdint>

namespace inhibition::step_term_tables {

// ln(c) for c near the draw's significand: inverse / 2^32 = 1 / c, with at
// most 32 bits, and -ln(inverse / 2^32) = logHigh + logLow, logHigh a
// multiple of 2^-53.
struct LogEntry {
  std::uint32_t inverse;
  double logHigh;
  double logLow;
};

// 2^(j / 256) = high + low.
struct PowerOfTwoEntry {
  double high;
  double low;
};

#include "model/step_term_tables.inc"

// A power below e^-46 < 2^-66, and anything within 1 ulp of it, leaves
// 1 - power at 1 when rounded to extended precision.
inline constexpr double kNegligibleExponent = -46;

}  // namespace inhibition::step_term_tables
