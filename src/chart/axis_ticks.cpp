#include "chart/axis_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace inhibition {

namespace {

std::string FixedText(double value, int decimals, std::string_view decimalSeparator) {
  char text[400];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string fixed(text, end.ptr);
  if (const auto point = fixed.find('.'); point != std::string::npos) {
    fixed.replace(point, 1, decimalSeparator);
  }
  return fixed;
}

}  // namespace

std::vector<AxisTick> AxisTicks(double low, double high, double pixelLength, double minSpacing,
                                std::string_view decimalSeparator) {
  if (!(high > low) || !(pixelLength > 0) || !(minSpacing > 0)) return {};
  const double smallest = (high - low) * minSpacing / pixelLength;
  if (!std::isnormal(smallest)) return {};
  int exponent = static_cast<int>(std::floor(std::log10(smallest)));
  const double mantissa = smallest / std::pow(10.0, exponent);
  double roundMantissa = mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10;
  if (roundMantissa == 10) {
    roundMantissa = 1;
    ++exponent;
  }
  const double step = roundMantissa * std::pow(10.0, exponent);
  const int decimals = std::max(0, -exponent);
  // Bounded by the pixels, also where the values are too large for the step
  // to count in a double.
  const double first = std::ceil(low / step);
  const int count = static_cast<int>(
      std::min(std::floor(high / step) - first + 1, std::floor(pixelLength / minSpacing) + 1));
  std::vector<AxisTick> ticks;
  for (int i = 0; i < count; ++i) {
    const double value = (first + i) * step + 0.0;  // no negative zero
    ticks.push_back({value, FixedText(value, decimals, decimalSeparator)});
  }
  return ticks;
}

}  // namespace inhibition
