// The round-trip text of doubles is byte for byte that of the plain
// std::to_chars, over millions of values of every kind.

#include "model/round_trip_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "model/round_trip_text.h"

namespace inhibition {
namespace {

struct NamedText {
  const char* name;
  double value;
  const char* text;
};

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(RoundTripText, WritesTheShortestTextInTheShorterNotation) {
  const NamedText cases[] = {
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "-0"},
      {"one", 1.0, "1"},
      {"negative", -2.5, "-2.5"},
      {"a tenth, not its 17 digits", 0.1, "0.1"},
      {"a third, 16 digits", 1.0 / 3, "0.3333333333333333"},
      {"17 digits", 0.30000000000000004, "0.30000000000000004"},
      {"fixed on a tie below one", 0.001, "0.001"},
      {"scientific when shorter below one", 0.0001, "1e-04"},
      {"two digits: fixed on a tie", 0.00012, "0.00012"},
      {"two digits: scientific when shorter", 0.000012, "1.2e-05"},
      {"fixed on a tie above one", 10000.0, "10000"},
      {"scientific when shorter above one", 100000.0, "1e+05"},
      {"zeros after three digits", 12300000.0, "12300000"},
      {"scientific with trailing zeros cut", 123450000000000.0, "1.2345e+14"},
      {"point among the digits", 1234.5678, "1234.5678"},
      {"17 digits before and after the point", 4503599627370495.5, "4503599627370495.5"},
      {"halfway between two shortest: the even one", 0x1p50 + 0.25, "1125899906842624.2"},
      {"halfway, rounding up to the even one", 0x1p50 + 0.75, "1125899906842624.8"},
      {"largest below 2^53", 9007199254740991.0, "9007199254740991"},
      {"2^53", 9007199254740992.0, "9007199254740992"},
      {"2^63: every digit of the integer", 0x1p63, "9223372036854775808"},
      {"1e23 is not exact", 1e23, "1e+23"},
      {"three-digit exponent", -1.5e-100, "-1.5e-100"},
      {"smallest normal", 0x1p-1022, "2.2250738585072014e-308"},
      {"just above the smallest normal", 0x1.0000000000001p-1022, "2.225073858507202e-308"},
      {"largest subnormal", 0x0.fffffffffffffp-1022, "2.225073858507201e-308"},
      {"smallest subnormal", 0x0.0000000000001p-1022, "5e-324"},
      {"largest", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {"infinity", kInfinity, "inf"},
      {"negative infinity", -kInfinity, "-inf"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const NamedText& c : cases) {
    EXPECT_EQ(RoundTrip(c.value), c.text) << c.name;
  }
}

TEST(RoundTripText, AppendsAfterWhatIsThere) {
  std::string row = "reaction,";
  AppendRoundTrip(row, 0.25);
  row += ',';
  AppendRoundTrip(row, -1e-7);
  EXPECT_EQ(row, "reaction,0.25,-1e-07");
}

// Compares the text of each value checked with that of std::to_chars and
// reports the first few that differ, or that wrote beyond kRoundTripRoom.
class RoundTripTextSweep : public ::testing::Test {
 protected:
  void Check(double value) {
    constexpr char kUntouched = '#';
    char text[kRoundTripRoom + 16];
    std::fill(std::begin(text), std::end(text), kUntouched);
    const std::string_view written(text, WriteRoundTrip(text, value));
    char expected[64];
    const std::string_view expectedText(expected,
                                        std::to_chars(expected, std::end(expected), value).ptr);
    const bool withinRoom =
        std::all_of(text + kRoundTripRoom, std::end(text), [](char c) { return c == kUntouched; });
    if ((written != expectedText || !withinRoom) && ++mismatches_ <= 10) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint64_t>(value) << ": '"
                    << written << "' instead of '" << expectedText << "'"
                    << (withinRoom ? "" : ", written beyond the room");
    }
  }

  void CheckBothSigns(double value) {
    Check(value);
    Check(-value);
  }

  // The value and its `steps` nearest neighbours on either side.
  void CheckNeighbours(double value, int steps) {
    double below = value;
    double above = value;
    CheckBothSigns(value);
    for (int i = 0; i < steps; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, kInfinity);
      CheckBothSigns(below);
      CheckBothSigns(above);
    }
  }

  // The double nearest to digits * 10^power.
  static double Decimal(std::uint64_t digits, int power) {
    const std::string text = std::to_string(digits) + 'e' + std::to_string(power);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  }

  std::uint64_t Below(std::uint64_t limit) {
    return std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(random_);
  }

  std::mt19937_64 random_{20240611};

 private:
  int mismatches_ = 0;
};

TEST_F(RoundTripTextSweep, RandomBitPatterns) {
  for (int i = 0; i < 3'000'000; ++i) {
    Check(std::bit_cast<double>(random_()));
  }
}

// Reaction times and levels: magnitudes from 10^-6 to 10^6, evenly spread
// over their logarithm, with all their digits.
TEST_F(RoundTripTextSweep, TypicalValues) {
  std::uniform_real_distribution<double> logarithm(std::log(1e-6), std::log(1e6));
  for (int i = 0; i < 1'500'000; ++i) {
    CheckBothSigns(std::exp(logarithm(random_)));
  }
}

// Every binary exponent, subnormals included, with random significands and
// the ends of its range (a power of two is closer to the double below it).
TEST_F(RoundTripTextSweep, EveryBinaryExponent) {
  constexpr std::uint64_t kFractionBits = (std::uint64_t{1} << 52) - 1;
  for (std::uint64_t exponent = 0; exponent < 2047; ++exponent) {
    for (const std::uint64_t fraction : {std::uint64_t{0}, std::uint64_t{1}, kFractionBits}) {
      CheckBothSigns(std::bit_cast<double>(exponent << 52 | fraction));
    }
    for (int i = 0; i < 500; ++i) {
      CheckBothSigns(std::bit_cast<double>(exponent << 52 | (random_() & kFractionBits)));
    }
  }
}

// Texts of few digits: whole numbers, thousandths, and powers of two and ten
// with their neighbours.
TEST_F(RoundTripTextSweep, FewDigits) {
  for (int i = 0; i <= 1'000'000; ++i) {
    CheckBothSigns(i);
    CheckBothSigns(i / 1000.0);
  }
  for (int power = -1074; power <= 1023; ++power) {
    CheckNeighbours(std::ldexp(1.0, power), 3);
  }
  for (int power = -323; power <= 308; ++power) {
    CheckNeighbours(Decimal(1, power), 3);
  }
}

// Around 2^-31 and 2^52, where the fast path ends; just below 2^52 the
// longest fixed texts of the fast path ("4503599627370495.5").
TEST_F(RoundTripTextSweep, AroundTheEndsOfTheFastPath) {
  CheckNeighbours(0x1p-31, 100'000);
  CheckNeighbours(0x1p52, 100'000);
}

// Decimals of 1 to 17 significant digits whose first digit stands for 10^-9
// to 10^24: around every length where fixed and scientific text swap.
TEST_F(RoundTripTextSweep, FixedAndScientificSwaps) {
  std::uint64_t smallest = 1;
  for (int count = 1; count <= 17; ++count, smallest *= 10) {
    for (int exponent = -9; exponent <= 24; ++exponent) {
      for (int i = 0; i < 300; ++i) {
        const std::uint64_t digits = smallest + Below(9 * smallest);
        CheckBothSigns(Decimal(digits, exponent - count + 1));
      }
    }
  }
}

}  // namespace
}  // namespace inhibition
