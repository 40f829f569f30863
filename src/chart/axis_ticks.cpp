#include "chart/axis_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/trace_line.h"

namespace inhibition {

namespace {

// Fixed labels wider than this make the axis write its labels in exponent form.
constexpr std::size_t kWidestFixedLabel = 10;
constexpr int kMostLabelDigits = std::numeric_limits<double>::max_digits10;

// A round step: 1, 2 or 5 times a power of ten. Held apart and sized in
// extended precision, so that no step overflows or underflows between the
// largest and the smallest doubles.
struct RoundStep {
  int multiplier = 1;
  int exponent = 0;

  long double Size() const { return multiplier * std::pow(10.0L, exponent); }
};

// The smallest round step at least `smallest` (positive and finite).
RoundStep StepAtLeast(long double smallest) {
  const int exponent = static_cast<int>(std::floor(std::log10(smallest)));
  const long double mantissa = smallest / std::pow(10.0L, exponent);
  for (const int multiplier : {1, 2, 5}) {
    if (mantissa <= multiplier) return {multiplier, exponent};
  }
  return {1, exponent + 1};
}

// Whether each label reads back nearer its own tick than half a step away,
// which keeps neighbouring labels distinct.
bool LabelsTellTheirTicks(const std::vector<AxisTick>& ticks, int digits, long double step) {
  for (const AxisTick& tick : ticks) {
    const std::string label = FormatExponentNumber(tick.value, digits, ".");
    double read = 0;
    std::from_chars(label.data(), label.data() + label.size(), read);
    if (!(std::fabs(static_cast<long double>(read) - tick.value) < step / 2)) return false;
  }
  return true;
}

std::string FixedText(double value, int decimals, std::string_view decimalSeparator) {
  // A sign, up to 309 digits before the point, the point and the decimals.
  std::string text(std::numeric_limits<double>::max_exponent10 + 3 + decimals, '\0');
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                 std::chars_format::fixed, decimals);
  text.resize(end.ptr - text.data());
  if (const auto point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, decimalSeparator);
  }
  return text;
}

// All labels in the exponent form of the trace numbers, with the fewest
// significant digits that tell each tick from its neighbours.
void UseExponentLabels(std::vector<AxisTick>& ticks, long double step,
                       std::string_view decimalSeparator) {
  int digits = 1;
  while (digits < kMostLabelDigits && !LabelsTellTheirTicks(ticks, digits, step)) ++digits;
  for (AxisTick& tick : ticks) {
    tick.label = FormatExponentNumber(tick.value, digits, decimalSeparator);
  }
}

}  // namespace

std::vector<AxisTick> AxisTicks(double low, double high, double pixelLength, double minSpacing,
                                std::string_view decimalSeparator) {
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || !(pixelLength > 0) ||
      !(minSpacing > 0)) {
    return {};
  }
  const long double span = static_cast<long double>(high) - low;
  const RoundStep step = StepAtLeast(span * minSpacing / pixelLength);
  const long double size = step.Size();
  const int decimals = std::max(0, -step.exponent);
  // Bounded by the pixels, also where the values are too large for the step
  // to count in a double.
  const long double first = std::ceil(low / size);
  const long double count =
      std::min(std::floor(high / size) - first + 1, std::floor(pixelLength / minSpacing) + 1.0L);
  std::vector<AxisTick> ticks;
  bool fixedFits = true;
  for (int i = 0; i < count; ++i) {
    const double value = static_cast<double>((first + i) * size) + 0.0;  // no negative zero
    // Below the doubles' resolution neighbouring multiples can round to one
    // double: it is labelled once.
    if (!ticks.empty() && ticks.back().value == value) continue;
    ticks.push_back({value, FixedText(value, decimals, decimalSeparator)});
    fixedFits = fixedFits && ticks.back().label.size() <= kWidestFixedLabel;
  }
  if (!fixedFits) UseExponentLabels(ticks, size, decimalSeparator);
  return ticks;
}

}  // namespace inhibition
