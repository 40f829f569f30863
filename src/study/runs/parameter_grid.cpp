/*
 * Turns the value given for each parameter into a list of texts and numbers every combination of
 * them. A value with a colon is expanded as a range in integer arithmetic: start, stop and step
 * become digits times one shared power of ten, so points are counted and stepped without rounding,
 * and a double appears only when a point is written out. Other values are split as lists. The
 * constructor fills one axis per parameter, and Point then decodes an index into one position on
 * each axis.
 */
#include "study/runs/parameter_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "model/number_text.h"
#include "study/common/data_text.h"

namespace inhibition::study {
namespace {

constexpr char kRangeSeparator = ':';
constexpr int kMostDigits = 18;  // significant digits that a 64-bit whole number holds

// digits x 10^exponent, exactly.
struct Decimal {
  std::int64_t digits = 0;
  int exponent = 0;
};

// The exact decimal value of a number written as parameter texts are, by the
// same grammar. Leading and trailing zeros are no significant digits. Throws
// GridError when the text is not such a number or has too many digits.
Decimal ReadDecimal(std::string_view text, std::string_view separator, const std::string& context) {
  const std::optional<NumberParts> parts = ReadNumberParts(text, separator);
  if (!parts) throw GridError(context + " has " + Quoted(text) + ", which is not a number");
  std::string digits(parts->wholeDigits);
  digits += parts->fractionDigits;
  // Each fraction digit moves the point one place: "1.50e2" gives digits 150 and exponent 2 - 2 =
  // 0. Dropping its trailing zero below then makes that 15 x 10^1.
  int exponent = (parts->negativeExponent ? -parts->exponent : parts->exponent) -
                 static_cast<int>(parts->fractionDigits.size());
  const std::size_t last = digits.find_last_not_of('0');
  // Any spelling of zero becomes 0 x 10^0, so "0e-50" does not pull the shared exponent of a range
  // down.
  if (last == std::string::npos) return {};  // zero
  exponent += static_cast<int>(digits.size() - 1 - last);
  digits.erase(last + 1);
  digits.erase(0, digits.find_first_not_of('0'));
  // At most 18 digits stay below 10^18, which is under 2^63, so neither the conversion nor the
  // negation below can overflow.
  if (digits.size() > kMostDigits) {
    throw GridError(context + " has " + Quoted(text) + ", with more than " +
                    std::to_string(kMostDigits) + " significant digits");
  }
  Decimal value{.digits = 0, .exponent = exponent};
  std::from_chars(digits.data(), digits.data() + digits.size(), value.digits);
  if (parts->sign == "-") value.digits = -value.digits;
  return value;
}

// `value` in units of 10^exponent, no larger than `value`'s own exponent.
std::optional<std::int64_t> Scaled(Decimal value, int exponent) {
  std::int64_t digits = value.digits;
  // Each step down in exponent costs a factor of ten: 15 x 10^1 in units of 10^-1 is 1500.
  // Overflow gives nullopt, never a wrapped value.
  for (int e = value.exponent; e > exponent; --e) {
    if (__builtin_mul_overflow(digits, 10, &digits)) return std::nullopt;
  }
  return digits;
}

// The shortest text that reads back as the double nearest digits x 10^exponent.
std::string NumberText(std::int64_t digits, int exponent, std::string_view separator,
                       const std::string& context) {
  // Parsing "3e-1" rounds once, to the double nearest 0.3; multiplying the double 0.1 by 3 would
  // give 0.30000000000000004.
  std::string exact = std::to_string(digits);
  exact += 'e';
  exact += std::to_string(exponent);
  double value = 0;
  const auto read = std::from_chars(exact.data(), exact.data() + exact.size(), value);
  // A result of zero is accepted only for zero digits; otherwise the number was too small for a
  // double.
  if (read.ec != std::errc() || !std::isfinite(value) || (value == 0 && digits != 0)) {
    throw GridError(context + " reaches " + exact + ", which is beyond a double");
  }
  char buffer[32];
  const std::string shortest(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  std::string text;
  // to_chars writes '.' in every locale, so the separator is put in here for the text to follow
  // the parameter grammar.
  for (const char c : shortest) {
    if (c == '.') {
      text += separator;
    } else {
      text += c;
    }
  }
  return text;
}

// The values start, start + step, ... up to a span of `span` units: their
// number, counted on magnitudes so that no division overflows (a span of
// -2^63 and a step of -1 has 2^63 + 1 values). The step is not 0 and leads
// towards the stop.
std::uint64_t ValueCount(std::int64_t span, std::int64_t step) {
  // The negation is done unsigned because -2^63 has no positive counterpart in the signed type.
  const auto magnitude = [](std::int64_t value) {
    return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                     : static_cast<std::uint64_t>(value);
  };
  // The division drops an incomplete last step: a span of 10 and a step of 3 give 4 values, at
  // offsets 0, 3, 6 and 9. A span of 0 gives one value.
  return magnitude(span) / magnitude(step) + 1;  // at most 2^63 + 1
}

// For "0:1:0.25" the shared exponent is -2, so the numbers become 0, 100 and 25; the span of 100
// holds 5 values, written 0, 0.25, 0.5, 0.75 and 1.
std::vector<std::string> RangeTexts(std::string_view option, std::string_view range,
                                    std::string_view separator) {
  const std::string context = std::string(option) + ": the range " + Quoted(range);
  const std::size_t first = range.find(kRangeSeparator);
  // AxisTexts has already found a colon, so `first` is a real position here.
  const std::size_t second = range.find(kRangeSeparator, first + 1);
  if (second == std::string_view::npos ||
      range.find(kRangeSeparator, second + 1) != std::string_view::npos) {
    throw GridError(context + " is not start:stop:step");
  }
  const auto read = [&](std::string_view text) { return ReadDecimal(text, separator, context); };
  const Decimal start = read(range.substr(0, first));
  const Decimal stop = read(range.substr(first + 1, second - first - 1));
  const Decimal step = read(range.substr(second + 1));
  // The smallest exponent is the coarsest unit in which all three numbers, as reduced, are whole.
  const int exponent = std::min({start.exponent, stop.exponent, step.exponent});
  const std::optional<std::int64_t> from = Scaled(start, exponent);
  const std::optional<std::int64_t> to = Scaled(stop, exponent);
  const std::optional<std::int64_t> by = Scaled(step, exponent);
  std::int64_t span = 0;
  // The difference can overflow even when both ends fit, as from -9e18 to 9e18 in units of 1.
  if (!from || !to || !by || __builtin_sub_overflow(*to, *from, &span)) {
    throw GridError(context + " needs more than " + std::to_string(kMostDigits) +
                    " digits to be counted exactly");
  }
  // This must come before ValueCount, which divides by the step.
  if (*by == 0) throw GridError(context + " has a step of 0");
  // Equal start and stop pass with a step of either sign: "5:5:-1" is the single value 5.
  if ((span > 0 && *by < 0) || (span < 0 && *by > 0)) {
    throw GridError(context + " steps away from its stop");
  }
  const std::uint64_t count = ValueCount(span, *by);
  // Checked before any text is made, so a huge range costs no memory.
  if (count > kMostGridPoints) {
    throw GridError(context + " has " + std::to_string(count) + " values, more than the " +
                    std::to_string(kMostGridPoints) + " points of a sweep");
  }
  std::vector<std::string> texts;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Multiplying by the index keeps every value exact, and the product cannot overflow because it
    // never goes beyond the span.
    texts.push_back(
        NumberText(*from + static_cast<std::int64_t>(i) * *by, exponent, separator, context));
  }
  return texts;
}

std::vector<std::string> ListTexts(std::string_view option, std::string_view list,
                                   char listSeparator) {
  std::vector<std::string> texts;
  for (std::size_t start = 0;;) {
    const std::size_t end = list.find(listSeparator, start);
    texts.emplace_back(list.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // "1,2," ends in an empty text and is refused, while a wholly empty value passes on as one empty
  // text.
  if (texts.size() > 1 && std::find(texts.begin(), texts.end(), "") != texts.end()) {
    throw GridError(std::string(option) + ": the list " + Quoted(list) + " has an empty text");
  }
  return texts;
}

}  // namespace

std::vector<std::string> AxisTexts(std::string_view option, std::string_view value,
                                   std::string_view decimalSeparator) {
  if (value.find(kRangeSeparator) != std::string_view::npos) {
    return RangeTexts(option, value, decimalSeparator);
  }
  // With a decimal comma, "0,5;1" is the two texts "0,5" and "1".
  return ListTexts(option, value, decimalSeparator == "," ? ';' : ',');
}

ParameterGrid::ParameterGrid(const ParameterInput& values, std::string_view decimalSeparator) {
  // A number written with ':' could not be told from a range.
  if (decimalSeparator == std::string_view(&kRangeSeparator, 1)) {
    throw GridError("--decimal-separator: ':' separates the numbers of a range in a sweep");
  }
  std::uint64_t points = 1;
  for (const ParameterId id : kParameterOrder) {
    std::vector<std::string>& axis = axes_[static_cast<int>(id)];
    axis = AxisTexts("--" + std::string(ParameterLabel(id)), values.Text(id), decimalSeparator);
    points *= axis.size();  // at most 10^6 times 10^6: no overflow
    if (points > kMostGridPoints) {
      throw GridError("the grid has more than " + std::to_string(kMostGridPoints) +
                      " points, from the values of --A to --" + std::string(ParameterLabel(id)));
    }
  }
  pointCount_ = static_cast<std::uint32_t>(points);
}

// Peels off positions from the last axis back, by remainder and quotient. If the last two axes
// have 2 and 3 texts, point 4 takes position 4 % 3 = 1 on the last and 4 / 3 = 1 on the one
// before. No axis is empty, so the remainder is defined. The index must be below PointCount(): a
// larger one wraps round to an existing point.
ParameterTexts ParameterGrid::Point(std::uint32_t point) const {
  ParameterTexts texts;
  for (auto id = kParameterOrder.rbegin(); id != kParameterOrder.rend(); ++id) {
    const std::vector<std::string>& axis = axes_[static_cast<int>(*id)];
    texts.Set(*id, axis[point % axis.size()]);
    point /= static_cast<std::uint32_t>(axis.size());
  }
  return texts;
}

}  // namespace inhibition::study
