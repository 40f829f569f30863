#pragma once

#include <array>
#include <cstdint>

namespace inhibition {

// base^0 … base^(Count - 1), each below 2^64, for exact decimal scaling.
template <std::size_t Count>
constexpr std::array<std::uint64_t, Count> Powers(std::uint64_t base) {
  std::array<std::uint64_t, Count> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= base;
  }
  return powers;
}

}  // namespace inhibition
