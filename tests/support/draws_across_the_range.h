#pragma once

// Draws that reach the hard places of the fast logarithm and power: uniform
// ones, those nearest 0 and 1, those at the edges of the table entries and
// the powers of two.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "model/uniform_source.h"

namespace inhibition::testing {

inline std::vector<double> DrawsAcrossTheRange() {
  std::vector<double> draws;
  std::mt19937 engine(11);
  for (int i = 0; i < 100'000; ++i) draws.push_back(UniformFromBits(engine() | 1));
  for (std::uint32_t k = 1; k <= 2000; ++k) {
    draws.push_back(UniformFromBits(k));            // near 0
    draws.push_back(UniformFromBits(~k + 1));       // near 1
    draws.push_back(UniformFromBits(k << 20 | 1));  // table entry edges
    draws.push_back(UniformFromBits((k << 21) - 1));
  }
  for (int e = 1; e <= 32; ++e) draws.push_back(std::ldexp(1.0, -e));
  return draws;
}

}  // namespace inhibition::testing
