#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace inhibition {

// A labelled value on an axis.
struct AxisTick {
  double value = 0;
  std::string label;
  bool operator==(const AxisTick&) const = default;
};

// The multiples of a round step (1, 2 or 5 times a power of ten) from low to
// high, the step the smallest that keeps neighbours at least minSpacing
// pixels apart along pixelLength pixels. Labels show the decimals the step
// needs, after the given decimal separator. Nothing for an empty range or
// length.
std::vector<AxisTick> AxisTicks(double low, double high, double pixelLength, double minSpacing,
                                std::string_view decimalSeparator = ".");

}  // namespace inhibition
