#include "model/round_trip_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The shortest digits come from the Schubfach method (R. Giulietti, 2020).
// A double v = c * 2^q reads back from every decimal inside an interval
// [l, r] around it of width 2^q (3/4 * 2^q below a power of two). With
// 10^k <= r - l < 10^(k+1), the interval holds at least one of s * 10^k and
// (s + 1) * 10^k, s = floor(v * 10^-k), and at most one multiple of 10^(k+1):
// that multiple if present is the shortest decimal, else the one of the two
// inside, else the closer of them. The scaled bounds 4l, 4v, 4r times 10^-k
// are products with 10^-k rounded up to 128 bits, cut to an integer whose
// last bit is set when a fraction was cut ("round to odd"): enough to decide
// every comparison above exactly.

namespace inhibition {
namespace {

__extension__ using Uint128 = unsigned __int128;

struct Uint128Parts {
  std::uint64_t high;
  std::uint64_t low;
};

#include "model/powers_of_ten.inc"

constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
constexpr std::uint64_t kSixteenDigits = 10'000'000'000'000'000;  // 10^16
constexpr std::uint32_t kEightDigits = 100'000'000;

// A decimal digits * 10^exponent.
struct Decimal {
  std::uint64_t digits;
  int exponent;
};

// floor(power * scaled / 2^128), its last bit set when that cut a fraction.
// Fractions below 2^-64 come only from rounding the power up (an error below
// 2^-69 here) and are left out: a true fraction is never that small.
std::uint64_t ScaleRoundToOdd(Uint128Parts power, std::uint64_t scaled) {
  const Uint128 high = Uint128{power.high} * scaled;
  const Uint128 low = Uint128{power.low} * scaled;
  const Uint128 middle = static_cast<std::uint64_t>(high) + (low >> 64);
  const auto whole = static_cast<std::uint64_t>((high >> 64) + (middle >> 64));
  return whole | (static_cast<std::uint64_t>(middle) != 0);
}

// The shortest decimal of c * 2^q (a normal double, q within the table),
// with 16 or 17 digits, trailing zeros kept.
Decimal ShortestDecimal(std::uint64_t c, int q) {
  // Just above a power of two the double below is half as far away.
  const bool lowerCloser = c == kHiddenBit && q > kLowestExponent;
  const int k = (q * kLog10Of2 - (lowerCloser ? kLog10Of4Thirds : 0)) >> kLogShift;
  const Uint128Parts power = kPowersOfTen[-k];
  // 10^-k = power * 2^(floor(log2 10^-k) - 127); shifting the quarters of c
  // left by h (1 to 4) leaves the division by 2^128 to ScaleRoundToOdd.
  const int h = q + ((-k * kLog2Of10) >> kLogShift) + 1;
  const std::uint64_t middle = ScaleRoundToOdd(power, (4 * c) << h);
  const std::uint64_t lower = ScaleRoundToOdd(power, (4 * c - (lowerCloser ? 1 : 2)) << h);
  const std::uint64_t upper = ScaleRoundToOdd(power, (4 * c + 2) << h);
  // Whether the bounds themselves read back as v (they do for even c) never
  // matters here: with q <= 0 a bound has 1 - q or 2 - q decimals, more than
  // any multiple of 10^k, so no candidate is ever a bound.
  const auto aboveLower = [&](std::uint64_t n) { return lower < 4 * n; };
  const auto belowUpper = [&](std::uint64_t n) { return 4 * n < upper; };

  const std::uint64_t s = middle / 4;
  const std::uint64_t s10 = s / 10 * 10;
  if (aboveLower(s10) != belowUpper(s10 + 10)) {
    return {aboveLower(s10) ? s10 : s10 + 10, k};
  }
  if (aboveLower(s) != belowUpper(s + 1)) {
    return {aboveLower(s) ? s : s + 1, k};
  }
  const std::uint64_t midpoint = 4 * s + 2;
  const bool takeLower = middle < midpoint || (middle == midpoint && s % 2 == 0);
  return {takeLower ? s : s + 1, k};
}

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// `value` as exactly `width` decimal digits from `first`, two at a time from the last.
void WriteDigits(char* first, std::uint32_t value, int width) {
  char* at = first + width;
  for (; width >= 2; width -= 2) {
    at -= 2;
    std::memcpy(at, &kDigitPairs[value % 100 * 2], 2);
    value /= 100;
  }
  if (width == 1) {
    at[-1] = static_cast<char>('0' + value);
  }
}

char* Copy(char* out, const char* from, int count) {
  std::memcpy(out, from, count);
  return out + count;
}

char* Zeros(char* out, int count) {
  std::memset(out, '0', count);
  return out + count;
}

// Text lengths without the sign, for `count` significant digits whose first
// stands for 10^exponent.
int FixedLength(int count, int exponent) {
  if (exponent < 0) return 1 - exponent + count;  // "0.", zeros, the digits
  if (exponent < count - 1) return count + 1;     // the digits with a point among them
  return exponent + 1;                            // the digits, then zeros
}

int ScientificLength(int count, int exponent) {
  return count + (count > 1) + 2 + (std::abs(exponent) >= 100 ? 3 : 2);
}

char* WriteFixed(char* out, const char* digits, int count, int exponent) {
  if (exponent < 0) {
    return Copy(Zeros(Copy(out, "0.", 2), -exponent - 1), digits, count);
  }
  if (exponent < count - 1) {
    out = Copy(out, digits, exponent + 1);
    *out++ = '.';
    return Copy(out, digits + exponent + 1, count - exponent - 1);
  }
  return Zeros(Copy(out, digits, count), exponent + 1 - count);
}

// "d.ddde+XX": the exponent signed and of at least two digits.
char* WriteScientific(char* out, const char* digits, int count, int exponent) {
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    out = Copy(out, digits + 1, count - 1);
  }
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  auto magnitude = static_cast<std::uint32_t>(std::abs(exponent));
  if (magnitude >= 100) {
    *out++ = static_cast<char>('0' + magnitude / 100);
    magnitude %= 100;
  }
  return Copy(out, &kDigitPairs[magnitude * 2], 2);
}

char* WriteDecimal(char* out, Decimal decimal) {
  const int fullCount = decimal.digits >= kSixteenDigits ? 17 : 16;
  char digits[17];
  WriteDigits(digits, static_cast<std::uint32_t>(decimal.digits / kEightDigits), fullCount - 8);
  WriteDigits(digits + fullCount - 8, static_cast<std::uint32_t>(decimal.digits % kEightDigits), 8);
  int count = fullCount;
  while (digits[count - 1] == '0') {
    --count;
  }
  const int exponent = decimal.exponent + fullCount - 1;
  return FixedLength(count, exponent) <= ScientificLength(count, exponent)
             ? WriteFixed(out, digits, count, exponent)
             : WriteScientific(out, digits, count, exponent);
}

}  // namespace

char* WriteRoundTrip(char* first, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // Zero, subnormals, magnitudes from 2^53 on (whose fixed text std::to_chars
  // writes with all the digits of the integer), infinities and NaN.
  const int q = static_cast<int>(bits >> 52 & 0x7ff) - 1075;
  if (q < kLowestExponent || q > kHighestExponent) {
    return std::to_chars(first, first + kRoundTripRoom, value).ptr;
  }
  if (bits >> 63 != 0) {
    *first++ = '-';
  }
  return WriteDecimal(first, ShortestDecimal((bits & (kHiddenBit - 1)) | kHiddenBit, q));
}

}  // namespace inhibition
