#include "model/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "model/errors.h"
#include "model/floating_point.h"

namespace inhibition {
namespace {

// Exponent digits are taken only while the exponent read so far is below this.
constexpr int kExponentDigitLimit = 500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the text by the grammar; on success returns the number rewritten for
// the C library ("-123.45e-6"), else nothing.
class NumberReader {
 public:
  NumberReader(std::string_view text, std::string_view separator)
      : text_(text), separator_(separator) {}

  bool Read(std::string& canonical) {
    SkipBlanks();
    if (Peek('+') || Peek('-')) {
      canonical += text_[at_++];
    }
    const std::size_t digitsBefore = TakeDigits(canonical);
    bool hasSeparator = false;
    if (!separator_.empty() && text_.substr(at_).starts_with(separator_)) {
      at_ += separator_.size();
      hasSeparator = true;
      canonical += '.';
    }
    const std::size_t digitsAfter = hasSeparator ? TakeDigits(canonical) : 0;
    if (digitsBefore + digitsAfter == 0) {
      if (!hasSeparator) return false;
      canonical += '0';  // a lone separator reads as 0
    }
    if (Peek('e') || Peek('E')) {
      ++at_;
      if (!ReadExponent(canonical)) return false;
    }
    SkipBlanks();
    return at_ == text_.size();
  }

 private:
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

  void SkipBlanks() {
    while (Peek(' ')) ++at_;
  }

  std::size_t TakeDigits(std::string& canonical) {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) canonical += text_[at_++];
    return at_ - start;
  }

  bool ReadExponent(std::string& canonical) {
    bool negative = false;
    if (Peek('+') || Peek('-')) negative = text_[at_++] == '-';
    int exponent = 0;
    while (at_ < text_.size() && IsDigit(text_[at_]) && exponent < kExponentDigitLimit) {
      exponent = exponent * 10 + (text_[at_++] - '0');
    }
    if (at_ < text_.size() && IsDigit(text_[at_])) return false;  // digit left over
    canonical += negative ? "e-" : "e";
    canonical += std::to_string(exponent);
    return true;
  }

  std::string_view text_;
  std::string_view separator_;
  std::size_t at_ = 0;
};

// The C library's conversion in the "C" locale, whatever the process locale.
long double ToExtended(const std::string& canonical) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtold_l(canonical.c_str(), nullptr, cLocale);
}

}  // namespace

double TextToDouble(std::string_view text, std::string_view decimalSeparator) {
  std::string canonical;
  if (!NumberReader(text, decimalSeparator).Read(canonical)) {
    throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  const long double value = ToExtended(canonical);
  if (std::isinf(value)) {
    throw ConvertError("'" + std::string(text) + "' is beyond the extended range");
  }
  return Stored(value);
}

}  // namespace inhibition
