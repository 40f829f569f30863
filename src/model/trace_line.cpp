#include "model/trace_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "model/integer_powers.h"

namespace inhibition {
namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr auto kPowersOfTen = Powers<20>(10);  // up to 10^19, for every 64-bit count
constexpr auto kPowersOfFive = Powers<28>(5);  // up to 5^27, below 2^64

constexpr int kRoundedDigits = 18;
constexpr int kMostShownDigits = 10;
constexpr int kDecimals = 3;
constexpr int kMostExponentFormDigits = 17;  // enough to tell any two doubles apart

// Longest number text besides its separator: "-" and ten digits with "E308",
// or with three decimals.
constexpr std::size_t kNumberChars = 15;
// Longest decimal text of a 64-bit integer: "-9223372036854775808".
constexpr std::size_t kIntegerChars = 20;
// "N=" and " K=" with their integers, and the six number labels.
constexpr std::size_t kLineCharsBesideNumbers =
    2 + kIntegerChars + 3 + kIntegerChars + 9 + 7 + 7 + 8 + 8 + 6;

// |v| rounded to 18 significant digits, halves to even: |v| is about
// 0.d1…d18 × 10^exponent, and digits is d1…d18 read as a whole number.
struct RoundedDecimal {
  std::uint64_t digits;
  int exponent;
};

// Magnitudes below 2^-30 (about 9.3 × 10^-10) stay below 0.0001 however they
// are rounded: their text is "0.000".
constexpr double kSmallestShown = 0x1p-30;

// Magnitudes from 2^-30 up to 2^50 are m × 2^e with a 53-bit m and
// -82 <= e <= -3. Scaled by 10^p, 2 <= p <= 27, they are m × 5^p × 2^(e+p):
// a product below 2^116 shifted by at most 82 bits, exact in 128 bits.
constexpr std::uint64_t kFirstCharsBits = std::bit_cast<std::uint64_t>(0x1p50);

// m × 2^e × 10^p rounded to a whole number, halves to even.
std::uint64_t ScaledRounded(std::uint64_t significand, int binaryExponent, int decimalPower) {
  const Uint128 product = Uint128{significand} * kPowersOfFive[decimalPower];
  const int shift = binaryExponent + decimalPower;
  if (shift >= 0) {
    return static_cast<std::uint64_t>(product << shift);
  }
  const Uint128 whole = product >> -shift;
  const Uint128 fraction = product - (whole << -shift);
  const Uint128 half = Uint128{1} << (-shift - 1);
  const bool up = fraction > half || (fraction == half && (whole & 1) != 0);
  return static_cast<std::uint64_t>(whole) + up;
}

RoundedDecimal RoundedInIntegers(std::uint64_t bits) {
  const int biasedExponent = static_cast<int>(bits >> 52);
  const std::uint64_t significand =
      (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int binaryExponent = biasedExponent - 1075;
  // floor(log10(2^b)), exact for |b| up to 2620: the magnitude lies in
  // [10^k, 2 × 10^(k+1)), so it has k + 1 or k + 2 digits before the point.
  const int powerOfTenBelow = ((biasedExponent - 1023) * 315653) >> 20;
  int decimalPower = kRoundedDigits - 1 - powerOfTenBelow;
  std::uint64_t digits = ScaledRounded(significand, binaryExponent, decimalPower);
  if (digits >= kPowersOfTen[kRoundedDigits]) {
    // One digit more before the point, or 99…9.5 rounded up to the next power.
    digits = ScaledRounded(significand, binaryExponent, --decimalPower);
  }
  return {digits, kRoundedDigits - decimalPower};
}

// Larger magnitudes, and the exponent form at any magnitude, take the exact
// rounding of the standard library to `count` significant digits (at most
// 18), read back from its text "d.ddddddddddddddddde+x" ("de+x" for one).
RoundedDecimal RoundedInChars(double magnitude, int count = kRoundedDigits) {
  char text[32];
  const char* const end =
      std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific, count - 1).ptr;
  std::uint64_t digits = text[0] - '0';
  for (int i = 2; i <= count; ++i) {
    digits = digits * 10 + (text[i] - '0');
  }
  const char* exponentText = text + (count > 1 ? count + 2 : 2);
  exponentText += *exponentText == '+';
  int exponent = 0;
  std::from_chars(exponentText, end, exponent);
  return {digits, exponent + 1};
}

// For a magnitude of at least 2^-30.
RoundedDecimal Rounded(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  return bits < kFirstCharsBits ? RoundedInIntegers(bits) : RoundedInChars(magnitude);
}

// Labels and separators: short texts, copied in at most two overlapping
// words instead of by a call.
char* WriteText(char* out, std::string_view text) {
  const std::size_t size = text.size();
  const char* const from = text.data();
  if (size >= 8 && size <= 16) {
    std::memcpy(out, from, 8);
    std::memcpy(out + size - 8, from + size - 8, 8);
  } else if (size >= 4 && size < 8) {
    std::memcpy(out, from, 4);
    std::memcpy(out + size - 4, from + size - 4, 4);
  } else if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
  } else {
    std::memcpy(out, from, size);
  }
  return out + size;
}

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The number of decimal digits of value, at least 1; value below 10^19.
int DigitCount(std::uint64_t value) {
  const int guess = std::bit_width(value) * 1233 >> 12;  // floor(log10(2^bits)), or one less
  return std::max(guess + (value >= kPowersOfTen[guess]), 1);
}

// The decimal digits of value, written from the last, two at a time.
char* WriteDigits(char* out, std::uint64_t value) {
  char* const end = out + DigitCount(value);
  char* at = end;
  while (value >= 100) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[value % 100 * 2], 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(at - 2, &kDigitPairs[value * 2], 2);
  } else {
    at[-1] = static_cast<char>('0' + value);
  }
  return end;
}

char* WriteZero(char* out, std::string_view decimalSeparator) {
  *out++ = '0';
  return WriteText(WriteText(out, decimalSeparator), "000");
}

// The integer part, the separator and exactly three decimals.
char* WriteFixedForm(char* out, std::uint64_t thousandths, std::string_view decimalSeparator) {
  out = WriteText(WriteDigits(out, thousandths / 1000), decimalSeparator);
  const auto decimals = static_cast<unsigned>(thousandths % 1000);
  *out = static_cast<char>('0' + decimals / 100);
  std::memcpy(out + 1, &kDigitPairs[decimals % 100 * 2], 2);
  return out + 3;
}

// The first digit, the others without trailing zeros after the separator,
// then "E" and the power of ten of the first digit.
char* WriteExponentForm(char* out, std::uint64_t digits, int exponent,
                        std::string_view decimalSeparator) {
  while (digits % 10 == 0) {
    digits /= 10;
  }
  char text[20] = {};
  const char* const end = std::to_chars(text, std::end(text), digits).ptr;
  *out++ = text[0];
  if (end - text > 1) {
    out = WriteText(WriteText(out, decimalSeparator), std::string_view(text + 1, end));
  }
  *out++ = 'E';
  return std::to_chars(out, out + 20, exponent - 1).ptr;
}

// From 10^-3 up to 10^7 (a margin below: the 18-digit rounding must stay
// below 10^7) every kept digit is a thousandth: the text is the magnitude
// times 1000, rounded half up after the rounding to 18 digits. That rounding
// can only decide where the magnitude lies within half an 18-digit unit
// below the half thousandth; elsewhere the exact product decides alone.
constexpr double kFirstThousandthsOnly = 1e-3;
constexpr double kBeyondThousandthsOnly = 9999999;

// m × 2^e × 1000 rounded as the text rounds it, or nothing where the
// 18-digit rounding may decide. m × 1000 < 2^63 and 29 <= -e <= 62 here.
std::optional<std::uint64_t> Thousandths(double magnitude) {
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const std::uint64_t scaled =
      ((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52)) * 1000;
  const int shift = 1075 - static_cast<int>(bits >> 52);
  const std::uint64_t whole = scaled >> shift;
  const std::uint64_t fraction = scaled - (whole << shift);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  // Below the half by at most half an 18-digit unit, at most 5 × 10^-18 of
  // the magnitude and so below 2^-57 of it: the 18-digit rounding decides.
  // (At or above the half the difference wraps round to a huge number.)
  if (half - fraction - 1 < scaled >> 57) return std::nullopt;
  return whole + (fraction >= half);
}

char* WriteTraceNumber(char* out, double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) {
    return WriteText(out, "NAN");
  }
  if (std::isinf(value)) {
    return WriteText(out, value < 0 ? "-INF" : "INF");
  }
  const double magnitude = std::fabs(value);
  if (magnitude >= kFirstThousandthsOnly && magnitude < kBeyondThousandthsOnly) {
    if (const std::optional<std::uint64_t> thousandths = Thousandths(magnitude)) {
      *out = '-';
      return WriteFixedForm(out + (value < 0), *thousandths, decimalSeparator);
    }
  }
  if (magnitude < kSmallestShown) {
    return WriteZero(out, decimalSeparator);
  }
  const auto [digits, exponent] = Rounded(magnitude);
  const int keptCount = std::min(exponent + kDecimals, kMostShownDigits);
  if (keptCount < 0) {
    return WriteZero(out, decimalSeparator);
  }
  // Cut to the kept digits, rounding up from a next digit of 5. A carry out of
  // the first digit leaves 10^keptCount: one digit more before the point.
  const std::uint64_t cutUnit = kPowersOfTen[kRoundedDigits - keptCount];
  const std::uint64_t kept = digits / cutUnit + (digits % cutUnit >= cutUnit / 2);
  const bool carriedOut = kept == kPowersOfTen[keptCount];
  if (value < 0) {
    *out++ = '-';
  }
  if (exponent + carriedOut > kMostShownDigits) {
    return WriteExponentForm(out, kept, exponent + carriedOut, decimalSeparator);
  }
  // Up to 10^7 the kept digits are the thousandths; above, zeros fill up.
  const int filledZeros = exponent + kDecimals - keptCount;
  return WriteFixedForm(out, kept * kPowersOfTen[filledZeros], decimalSeparator);
}

// "%6d": the decimal digits, with "-" when negative, padded on the left with
// blanks to 6 characters and never cut.
char* WritePaddedInteger(char* out, std::int64_t value) {
  constexpr int kWidth = 6;
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const int padding = std::max(kWidth - DigitCount(magnitude) - (value < 0), 0);
  std::memset(out, ' ', padding);
  out += padding;
  if (value < 0) *out++ = '-';
  return WriteDigits(out, magnitude);
}

}  // namespace

std::string FormatTraceNumber(double value, std::string_view decimalSeparator) {
  std::string text(kNumberChars + decimalSeparator.size(), '\0');
  text.resize(WriteTraceNumber(text.data(), value, decimalSeparator) - text.data());
  return text;
}

std::string FormatExponentNumber(double value, int significantDigits,
                                 std::string_view decimalSeparator) {
  if (!std::isfinite(value)) return FormatTraceNumber(value, decimalSeparator);
  if (value == 0) return "0";
  const int count = std::clamp(significantDigits, 1, kMostExponentFormDigits);
  // Room for the sign, the digits, "E" and the 20 characters that
  // WriteExponentForm allows the exponent.
  std::string text(kMostExponentFormDigits + 24 + decimalSeparator.size(), '\0');
  char* out = text.data();
  if (value < 0) *out++ = '-';
  const auto [digits, exponent] = RoundedInChars(std::fabs(value), count);
  text.resize(WriteExponentForm(out, digits, exponent, decimalSeparator) - text.data());
  return text;
}

void ComposeTraceLine(ReactionState& state, std::string_view decimalSeparator) {
  const bool wLine = state.K == 1;
  const std::pair<std::string_view, double> numbers[] = {
      {" Y-Begin=", state.YBegin},
      {" Y-End=", state.YEnd},
      wLine ? std::pair<std::string_view, double>{" WTerm=", state.WTerm}
            : std::pair<std::string_view, double>{" DTerm=", state.DTerm},
      {" XValue=", state.XValue},
      {" YValue=", state.YValue},
      {" asom=", state.Asom}};
  std::string& line = state.LogLine;
  line.resize(kLineCharsBesideNumbers +
              std::size(numbers) * (kNumberChars + decimalSeparator.size()));
  char* out = WritePaddedInteger(WriteText(line.data(), "N="), state.N);
  out = WritePaddedInteger(WriteText(out, " K="), state.K);
  for (const auto& [label, value] : numbers) {
    out = WriteTraceNumber(WriteText(out, label), value, decimalSeparator);
  }
  line.resize(out - line.data());
}

}  // namespace inhibition
