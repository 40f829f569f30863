/*
 * Converts a typed number to a double in three stages. NumberReader splits the text into sign,
 * digits and exponent in one left-to-right scan, Canonical rebuilds them with a point as
 * separator, and the C library converts the result in extended precision before it is rounded to
 * double. Text that does not fit the grammar is refused before the library sees it.
 */
#include "model/number_text.h"

#include <locale.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/errors.h"
#include "model/floating_point.h"

namespace inhibition {
namespace {

// Exponent digits are taken only while the exponent read so far is below this.
constexpr int kExponentDigitLimit = 500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class NumberReader {
 public:
  NumberReader(std::string_view text, std::string_view separator)
      : text_(text), separator_(separator) {}

  std::optional<NumberParts> Read() {
    NumberParts parts;
    SkipBlanks();
    if (Peek('+') || Peek('-')) parts.sign = text_.substr(at_++, 1);
    parts.wholeDigits = TakeDigits();
    // An empty separator would match everywhere and mark each number as having a fraction part.
    if (!separator_.empty() && text_.substr(at_).starts_with(separator_)) {
      at_ += separator_.size();
      parts.hasSeparator = true;
      parts.fractionDigits = TakeDigits();
    }
    // A separator alone passes as a number; Canonical later gives it a digit.
    if (parts.wholeDigits.empty() && parts.fractionDigits.empty() && !parts.hasSeparator) {
      return std::nullopt;
    }
    if (Peek('e') || Peek('E')) {
      ++at_;
      parts.hasExponent = true;
      if (!ReadExponent(parts)) return std::nullopt;
    }
    SkipBlanks();
    if (at_ != text_.size()) return std::nullopt;
    return parts;
  }

 private:
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

  void SkipBlanks() {
    while (Peek(' ')) ++at_;
  }

  std::string_view TakeDigits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  // The limit is tested before each digit, so "4999" is read whole, while "5000" stops at 500 with
  // a digit left over and is refused. An exponent mark with no digits is accepted.
  bool ReadExponent(NumberParts& parts) {
    if (Peek('+') || Peek('-')) parts.negativeExponent = text_[at_++] == '-';
    while (at_ < text_.size() && IsDigit(text_[at_]) && parts.exponent < kExponentDigitLimit) {
      parts.exponent = parts.exponent * 10 + (text_[at_++] - '0');
    }
    return !(at_ < text_.size() && IsDigit(text_[at_]));  // no digit left over
  }

  std::string_view text_;
  std::string_view separator_;
  std::size_t at_ = 0;
};

// The number rewritten for the C library ("-123.45e-6").
std::string Canonical(const NumberParts& parts) {
  std::string canonical(parts.sign);
  canonical += parts.wholeDigits;
  if (parts.hasSeparator) {
    canonical += '.';
    canonical += parts.fractionDigits;
    if (parts.wholeDigits.empty() && parts.fractionDigits.empty()) canonical += '0';
  }
  if (parts.hasExponent) {
    canonical += parts.negativeExponent ? "e-" : "e";
    canonical += std::to_string(parts.exponent);
  }
  return canonical;
}

// The C library's conversion in the "C" locale, whatever the process locale.
long double ToExtended(const std::string& canonical) {
  // Created on the first call and kept for later ones.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtold_l(canonical.c_str(), nullptr, cLocale);
}

}  // namespace

std::optional<NumberParts> ReadNumberParts(std::string_view text,
                                           std::string_view decimalSeparator) {
  return NumberReader(text, decimalSeparator).Read();
}

double TextToDouble(std::string_view text, std::string_view decimalSeparator) {
  const std::optional<NumberParts> parts = ReadNumberParts(text, decimalSeparator);
  if (!parts) {
    throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  const long double value = ToExtended(Canonical(*parts));
  // Must come before Stored, which would report an infinity as a floating point overflow. With
  // 80-bit extended precision, "1e4999" ends here as a ConvertError, while "1e400" is finite here
  // and overflows in Stored.
  if (std::isinf(value)) {
    throw ConvertError("'" + std::string(text) + "' is beyond the extended range");
  }
  return Stored(value);
}

}  // namespace inhibition
