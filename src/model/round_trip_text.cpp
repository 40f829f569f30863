#include "model/round_trip_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/integer_powers.h"

// The shortest digits come from the Schubfach method (R. Giulietti, 2020). A
// double v = c * 2^q reads back from every decimal less than half a step from
// it, the step to the next double either way (just above a power of two the
// one below is half as far). With 10^k <= 2^q < 10^(k+1) (3/4 * 2^q just
// above a power of two), those decimals include s * 10^k or (s + 1) * 10^k,
// s = floor(v * 10^-k), and span less than 10^(k+1): a multiple of 10^(k+1)
// among them is the shortest, else the one of s and s + 1 nearest to v that
// reads back (the even one on a tie). On the fast path, 2^-31 <= v < 2^52,
// v * 10^-k = c * 5^-k / 2^(k-q) with -k <= 26: exact in 128 bits, so whole
// numbers decide every comparison.
//
// The text is built in registers, eight digits to a word, and written out in
// whole words, so that no read of it waits for small writes to reach memory.

namespace inhibition {
namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr int kLowestExponent = -83;  // q of 2^-31
constexpr int kHighestExponent = -1;  // q of the doubles just below 2^52

constexpr auto kPowersOfFive = Powers<27>(5);  // up to 5^26

constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 52;
constexpr std::uint32_t kEightDigits = 100'000'000;
constexpr std::uint64_t kSixteenDigits = 10'000'000'000'000'000;

// A decimal digits * 10^exponent.
struct Decimal {
  std::uint64_t digits;
  int exponent;
};

// `ifTrue` or `ifFalse` by `condition`, without the branch the compiler would
// otherwise take: on the digits, it would often be mispredicted.
std::uint64_t Select(bool condition, std::uint64_t ifTrue, std::uint64_t ifFalse) {
  const std::uint64_t mask = 0 - static_cast<std::uint64_t>(condition);
  return (ifTrue & mask) | (ifFalse & ~mask);
}

// The shortest decimal of c * 2^q, q on the fast path: 16 or 17 digits,
// trailing zeros kept.
Decimal ShortestDecimal(std::uint64_t c, int q) {
  const bool lowerCloser = c == kHiddenBit;
  // floor(log10 2^q) and floor(log10(3/4 * 2^q)), exact for |q| < 1075.
  const int k = (q * 315653 - (lowerCloser ? 131008 : 0)) >> 20;
  const Uint128 scaled = Uint128{c} * kPowersOfFive[-k];
  const int shift = k - q;  // 0 to 58
  // v * 10^-k = s + position / 2^(shift + 2): position is v * 10^-k - s in
  // quarters of 2^-shift, as are the half steps either side (below 2^62). s
  // takes two word shifts, shift being below 64.
  const auto low = static_cast<std::uint64_t>(scaled);
  const auto s = (low >> shift) | (static_cast<std::uint64_t>(scaled >> 64) << (63 - shift) << 1);
  const std::uint64_t fraction = low & ((std::uint64_t{1} << shift) - 1);
  const auto position = static_cast<std::int64_t>(fraction << 2);
  const auto halfStepAbove = static_cast<std::int64_t>(2 * kPowersOfFive[-k]);
  const std::int64_t halfStepBelow = lowerCloser ? halfStepAbove / 2 : halfStepAbove;
  // The decimals that read back are n * 10^k, lowest <= n <= highest. (A
  // bound has 1 - q or 2 - q decimals, more than any n * 10^k: no bound is
  // ever such a decimal, so whether the bounds read back never matters.)
  const int unitShift = shift + 2;
  const std::uint64_t lowest =
      s + static_cast<std::uint64_t>(((position - halfStepBelow) >> unitShift) + 1);
  const std::uint64_t highest =
      s + static_cast<std::uint64_t>((position + halfStepAbove) >> unitShift);
  // A multiple of ten among them (at most one: they span less than ten) is
  // shortest; else the nearest to v of s and s + 1 that reads back.
  const std::uint64_t ten = highest - highest % 10;
  const std::int64_t half = std::int64_t{2} << shift;
  const std::uint64_t nearest = s + ((position > half) | ((position == half) & (s % 2 != 0)));
  return {Select(ten >= lowest, ten, std::clamp(nearest, lowest, highest)), k};
}

// The eight decimal digits of `value` (below 10^8), one per byte, the first
// in the lowest byte: split into halves, pairs and digits, each step in all
// lanes of the word at once (x / 100 = x * 10486 >> 20 for x < 10^4, and
// x / 10 = x * 103 >> 10 for x < 100). A lane x with quotient q by d becomes
// q + (x - d * q) << width, computed as (x << width) + q * (1 - d << width).
std::uint64_t EightDigits(std::uint32_t value) {
  std::uint64_t quotients = value / 10000;
  std::uint64_t lanes =
      (std::uint64_t{value} << 32) + quotients * (1 - (std::uint64_t{10000} << 32));
  quotients = (lanes * 10486 >> 20) & 0x0000007f0000007f;
  lanes = (lanes << 16) + quotients * (1 - (std::uint64_t{100} << 16));
  quotients = (lanes * 103 >> 10) & 0x000f000f000f000f;
  return (lanes << 8) + quotients * (1 - (std::uint64_t{10} << 8));
}

constexpr std::uint64_t kAsciiZeros = 0x3030303030303030;  // "00000000"

// The 16 or 17 digits of a decimal from ShortestDecimal as text: the first of
// 17 apart, the next 16 in one 128-bit word.
struct DigitText {
  explicit DigitText(std::uint64_t digits) {
    static_assert(std::endian::native == std::endian::little);
    const std::uint64_t leadDigit = digits / kSixteenDigits;
    const std::uint64_t high = digits / kEightDigits - leadDigit * kEightDigits;
    const std::uint64_t first = EightDigits(static_cast<std::uint32_t>(high));
    const std::uint64_t second = EightDigits(static_cast<std::uint32_t>(digits % kEightDigits));
    hasLead = leadDigit != 0;
    lead = static_cast<char>('0' + leadDigit);
    // Trailing zero digits are the zero bytes at the top.
    const int trailingZeros =
        second != 0 ? std::countl_zero(second) / 8 : 8 + std::countl_zero(first) / 8;
    count = 16 + hasLead - trailingZeros;
    body = Uint128{first | kAsciiZeros} | Uint128{second | kAsciiZeros} << 64;
  }

  // All 16 or 17 digits, trailing zeros too: 17 characters at the most.
  void Store(char* out) const {
    *out = lead;
    std::memcpy(out + hasLead, &body, 16);
  }

  // The first `before` digits (1 to 16), a point, the others: all digits,
  // then those after the point again one further along, then the point over
  // the first of them. Up to 33 characters.
  void StoreWithPoint(char* out, int before) const {
    *out = lead;
    out += hasLead;
    before -= hasLead;
    const Uint128 rest = body >> 8 * before;
    std::memcpy(out, &body, 16);
    std::memcpy(out + before + 1, &rest, 16);
    out[before] = '.';
  }

  Uint128 body;  // 16 digits, one per byte, the first lowest
  char lead;     // the first of 17 digits
  bool hasLead;
  int count;  // without trailing zeros
};

// The digits with the point after the first, "e", the sign and two digits of
// `exponent` (on the fast path from -10 to 15).
char* WriteScientific(char* out, const DigitText& text, int exponent) {
  text.StoreWithPoint(out, 1);
  out += text.count > 1 ? text.count + 1 : 1;
  const int magnitude = std::abs(exponent);
  out[0] = 'e';
  out[1] = exponent < 0 ? '-' : '+';
  out[2] = static_cast<char>('0' + magnitude / 10);
  out[3] = static_cast<char>('0' + magnitude % 10);
  return out + 4;
}

// Fixed notation, the first digit standing for 10^exponent. A whole number
// (exponent >= count - 1) needs no zeros of its own: below 2^52 it has at
// most 16 digits, all present among the 16 or 17 stored.
char* WriteFixed(char* out, const DigitText& text, int exponent) {
  if (exponent < 0) {  // "0.", -exponent - 1 zeros, the digits
    std::memcpy(out, "0.000", 5);
    text.Store(out + 1 - exponent);
    return out + 1 - exponent + text.count;
  }
  if (exponent >= text.count - 1) {
    text.Store(out);
    return out + exponent + 1;
  }
  text.StoreWithPoint(out, exponent + 1);
  return out + text.count + 1;
}

// Text lengths without the sign, for `count` significant digits whose first
// stands for 10^exponent, a two-digit exponent in scientific notation.
int FixedLength(int count, int exponent) {
  if (exponent < 0) return 1 - exponent + count;  // "0.", zeros, the digits
  if (exponent < count - 1) return count + 1;     // the digits with a point among them
  return exponent + 1;                            // the digits, then zeros
}

int ScientificLength(int count) { return count + (count > 1) + 4; }

char* WriteDecimal(char* out, Decimal decimal) {
  const DigitText text(decimal.digits);
  const int exponent = decimal.exponent + 15 + text.hasLead;
  return FixedLength(text.count, exponent) <= ScientificLength(text.count)
             ? WriteFixed(out, text, exponent)
             : WriteScientific(out, text, exponent);
}

}  // namespace

char* WriteRoundTrip(char* first, double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int q = static_cast<int>(bits >> 52 & 0x7ff) - 1075;
  // Zero, magnitudes outside the fast path, infinities and NaN.
  if (q < kLowestExponent || q > kHighestExponent) {
    return std::to_chars(first, first + kRoundTripRoom, value).ptr;
  }
  *first = '-';
  first += bits >> 63;
  return WriteDecimal(first, ShortestDecimal((bits & (kHiddenBit - 1)) | kHiddenBit, q));
}

// Written in place, in room made first and then cut to the text: copying it
// from a buffer would read words just written in smaller parts, which waits.
void AppendRoundTrip(std::string& out, double value) {
  const std::size_t size = out.size();
  out.resize(size + kRoundTripRoom);
  out.resize(static_cast<std::size_t>(WriteRoundTrip(out.data() + size, value) - out.data()));
}

std::string RoundTrip(double value) {
  std::string text;
  AppendRoundTrip(text, value);
  return text;
}

void AppendWhole(std::string& out, std::int64_t value) {
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace inhibition
