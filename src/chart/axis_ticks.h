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
// pixels apart along pixelLength pixels: at most pixelLength / minSpacing + 1
// ticks, for any finite ends; multiples that round to the same double (below
// the doubles' resolution) give one tick. Labels show the decimals the step
// needs, after the given decimal separator; where one of them would be wider
// than 10 characters, all are written in the exponent form of the trace
// numbers instead ("-1.5E300", "5E-301", "0"), with the fewest significant
// digits at which each label reads back nearer its tick than half a step
// away, so that neighbouring labels always differ.
// Nothing for an empty range or length, or an end that is not finite.
std::vector<AxisTick> AxisTicks(double low, double high, double pixelLength, double minSpacing,
                                std::string_view decimalSeparator = ".");

}  // namespace inhibition
