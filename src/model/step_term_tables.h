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

}  // namespace inhibition::step_term_tables
