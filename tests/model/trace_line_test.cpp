/*
 * Checks the text that a reaction's trace gives to numbers and to whole steps, byte for byte.
 * Number texts from FormatTraceNumber are compared first with tables of literal results, then over
 * large sweeps with ReferenceTraceNumber, a slower string version of the same rule built on
 * std::to_chars. ComposeTraceLine is then run on hand-filled ReactionState values, and at the end
 * RunReaction must leave the same example lines through its trace. A change to the number rule
 * therefore has to be made in the tables, the reference and the length bound together. The sweeps
 * use a fixed seed and gather their differences in one string, which must be empty.
 */
#include "model/trace_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/model_fakes.h"

namespace inhibition {
namespace {

// The lines of the worked example: default parameters, draws 0.03125, 0.25,
// 0.03125, 0.25.
constexpr const char* kExampleLines[] = {
    "N=     1 K=     1 Y-Begin=5.000 Y-End=7.500 WTerm=2.500 XValue=2.500 YValue=7.500 asom=2.500",
    "N=     1 K=     2 Y-Begin=7.500 Y-End=4.727 DTerm=2.773 XValue=5.273 YValue=4.727 asom=2.500",
    "N=     2 K=     1 Y-Begin=4.727 Y-End=7.227 WTerm=2.500 XValue=7.773 YValue=7.227 asom=5.136"};

// The text is the one expected with "." as the separator; other separators have their own cases
// further down.
struct TraceNumberCase {
  double value;
  const char* text;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages. The
// hexadecimal form is needed because the default six digits show neighbouring doubles alike:
// 0.0005 and the double just below it both print as 0.0005.
void PrintTo(const TraceNumberCase& c, std::ostream* os) {
  *os << std::hexfloat << c.value << std::defaultfloat << " (" << c.value << ") -> " << c.text;
}

// Instantiated once for each group of values below, so that the group's name in a test report
// tells which boundary of the rule broke.
class TraceNumberText : public ::testing::TestWithParam<TraceNumberCase> {};

TEST_P(TraceNumberText, FollowsTheNumberRule) {
  EXPECT_EQ(FormatTraceNumber(GetParam().value, "."), GetParam().text);
}

// Two of these show the limit of ten significant digits. 123456789.987 keeps 1234567899, and the
// next digit, 8, rounds it to 1234567900, hence 123456790.000. 12345678901 keeps 1234567890 and
// moves to the exponent form, which drops the trailing zero: 1.23456789E10.
INSTANTIATE_TEST_SUITE_P(
    ResultsOfTheRule, TraceNumberText,
    ::testing::Values(TraceNumberCase{0, "0.000"}, TraceNumberCase{-0.0, "0.000"},
                      TraceNumberCase{7.5, "7.500"}, TraceNumberCase{-2.5, "-2.500"},
                      TraceNumberCase{12.3456, "12.346"}, TraceNumberCase{0.0005, "0.001"},
                      TraceNumberCase{0.0004, "0.000"}, TraceNumberCase{-0.0004, "-0.000"},
                      TraceNumberCase{-0.00009, "0.000"}, TraceNumberCase{99999.9996, "100000.000"},
                      TraceNumberCase{123456789.987, "123456790.000"},
                      TraceNumberCase{12345678901, "1.23456789E10"},
                      TraceNumberCase{-2e10, "-2E10"}));

// Below 10^-4 the sign goes; from 10^-4 on a value keeps it, also as -0.000.
INSTANTIATE_TEST_SUITE_P(
    AroundTenToTheMinusFour, TraceNumberText,
    ::testing::Values(TraceNumberCase{0.0001, "0.000"}, TraceNumberCase{-0.0001, "-0.000"},
                      TraceNumberCase{-std::nextafter(0.0001, 0.0), "0.000"},
                      TraceNumberCase{-0.00049, "-0.000"},
                      TraceNumberCase{-std::numeric_limits<double>::denorm_min(), "0.000"}));

// 0.0005 is stored a little above the half, its neighbour below a little under.
INSTANTIATE_TEST_SUITE_P(AroundFiveTenThousandths, TraceNumberText,
                         ::testing::Values(TraceNumberCase{std::nextafter(0.0005, 0.0), "0.000"},
                                           TraceNumberCase{-0.0005, "-0.001"},
                                           TraceNumberCase{0.00051, "0.001"}));

// From 10^7 on only ten significant digits are shown; zeros fill the rest.
INSTANTIATE_TEST_SUITE_P(AroundTenToTheSeven, TraceNumberText,
                         ::testing::Values(TraceNumberCase{9999999.9994, "9999999.999"},
                                           TraceNumberCase{9999999.9995, "10000000.000"},
                                           TraceNumberCase{1e7, "10000000.000"},
                                           TraceNumberCase{12345678.987654, "12345678.990"},
                                           TraceNumberCase{12345678.905, "12345678.900"},
                                           TraceNumberCase{-99999999.99, "-99999999.990"},
                                           TraceNumberCase{-99999999.995, "-100000000.000"}));

// The exponent form starts where the rounded value reaches 10^10.
INSTANTIATE_TEST_SUITE_P(
    AroundTenToTheTen, TraceNumberText,
    ::testing::Values(TraceNumberCase{9999999998.5, "9999999999.000"},
                      TraceNumberCase{9999999999.4, "9999999999.000"},
                      TraceNumberCase{9999999999.5, "1E10"},
                      TraceNumberCase{std::nextafter(1e10, 0.0), "1E10"},
                      TraceNumberCase{1e10, "1E10"}, TraceNumberCase{-1e10, "-1E10"},
                      TraceNumberCase{12345678949.9, "1.234567895E10"},
                      TraceNumberCase{-1e100, "-1E100"}, TraceNumberCase{1.5e300, "1.5E300"},
                      TraceNumberCase{std::numeric_limits<double>::max(), "1.797693135E308"}));

// Stored just below a half at the third decimal, but within half a unit of
// the 18th digit, so that the 18-digit rounding reaches the half and the cut
// rounds up (1.9335 is 1.93349999999999999645 exactly). 1.0005, exactly
// 1.00049999999999994493, stays below it.
INSTANTIATE_TEST_SUITE_P(
    EighteenDigitsDecide, TraceNumberText,
    ::testing::Values(TraceNumberCase{1.9335, "1.934"}, TraceNumberCase{-1.9335, "-1.934"},
                      TraceNumberCase{1.6855, "1.686"}, TraceNumberCase{21.9055, "21.906"},
                      TraceNumberCase{1221.5145, "1221.515"},
                      TraceNumberCase{4190431.1335, "4190431.134"},
                      TraceNumberCase{0.0195, "0.020"}, TraceNumberCase{1.0005, "1.000"}));

// Every double has a text, also those that no stored value holds.
INSTANTIATE_TEST_SUITE_P(
    NonFiniteAndExtremes, TraceNumberText,
    ::testing::Values(TraceNumberCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
                      TraceNumberCase{-std::numeric_limits<double>::quiet_NaN(), "NAN"},
                      TraceNumberCase{std::numeric_limits<double>::signaling_NaN(), "NAN"},
                      TraceNumberCase{std::bit_cast<double>(std::uint64_t{0x7ff0000000000001}),
                                      "NAN"},
                      TraceNumberCase{std::numeric_limits<double>::infinity(), "INF"},
                      TraceNumberCase{-std::numeric_limits<double>::infinity(), "-INF"},
                      TraceNumberCase{std::numeric_limits<double>::lowest(), "-1.797693135E308"},
                      TraceNumberCase{std::numeric_limits<double>::min(), "0.000"},
                      TraceNumberCase{std::numeric_limits<double>::denorm_min(), "0.000"},
                      TraceNumberCase{-9999999999.5, "-1E10"},
                      TraceNumberCase{-9.999999999e307, "-9.999999999E307"},
                      TraceNumberCase{-1.2345678949e-4, "-0.000"}));

// No text is longer than 15 characters and its separator, whatever the
// separator: the bound the line builder reserves.
TEST(TraceNumberText, NeverExceedsFifteenCharactersBesideTheSeparator) {
  // The candidates for the longest text of each form: the words, fixed text with three decimals,
  // and the exponent form with ten digits and a three-digit exponent. -9999999999.4 gives
  // -9999999999.000, which is 14 characters beside its separator.
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::lowest(),
                           -9999999.9994,
                           -9999999999.4,
                           -1.2345678912e300,
                           -0.0001};
  // The separators are 0 to 4 bytes long. size() counts bytes, so a separator of several bytes
  // adds its full byte length to the bound.
  for (const char* separator : {"", ".", "\xD9\xAB", "\xE2\x80\xA4", "\xF0\x9F\x98\x80"}) {
    for (const double value : values) {
      EXPECT_LE(FormatTraceNumber(value, separator).size(), 15 + std::string_view(separator).size())
          << value;
    }
  }
  // Shows that the bound is reached and cannot be lowered: a sign, ten digits, the E and three
  // exponent digits make 1 + 10 + 1 + 3 = 15.
  EXPECT_EQ(FormatTraceNumber(-1.2345678912e300, "").size(), 15u);
}

// The digits of a value's exact decimal expansion, to 25 significant digits.
std::string ExactDigits(double value) {
  char text[64];
  // A precision of 24 counts the digits after the point; with the one before it that makes 25,
  // seven more than the 18 that decide the rounding.
  char* end = std::to_chars(text, std::end(text), value, std::chars_format::scientific, 24).ptr;
  return std::string(text, end);
}

// Guards the choice of the EighteenDigitsDecide cases, which prove nothing unless the stored
// values lie below the half. After its first 18 digits 1.9335 goes on with 6447, so rounding to 18
// digits carries up to 1.9335 and the cut sees a 5. 1.0005 has a 4 as its 18th digit, followed by
// 49, so it stays at 1.00049999999999994 and the cut sees a 4.
TEST(TraceNumberText, EighteenDigitCasesAreStoredBelowTheHalf) {
  EXPECT_EQ(ExactDigits(1.9335), "1.933499999999999996447286e+00");
  EXPECT_EQ(ExactDigits(21.9055), "2.190549999999999997157829e+01");
  EXPECT_EQ(ExactDigits(4190431.1335), "4.190431133499999996274710e+06");
  EXPECT_EQ(ExactDigits(0.0195), "1.949999999999999997224442e-02");
  EXPECT_EQ(ExactDigits(1.0005), "1.000499999999999944932938e+00");
}

struct SeparatorCase {
  double value;
  const char* separator;
  const char* text;
};

class TraceNumberSeparator : public ::testing::TestWithParam<SeparatorCase> {};

// The separator is passed as a string, not as one character, so that separators of several bytes
// can be checked too.
TEST_P(TraceNumberSeparator, StandsBetweenIntegerPartAndDecimals) {
  EXPECT_EQ(FormatTraceNumber(GetParam().value, GetParam().separator), GetParam().text);
}

// The literals are split after the separator because a hexadecimal escape takes in every hex digit
// that follows: "\xAB500" would be read as one oversized escape. -2E10 has a single significant
// digit and so shows no separator at all.
INSTANTIATE_TEST_SUITE_P(Cases, TraceNumberSeparator,
                         ::testing::Values(SeparatorCase{7.5, ",", "7,500"},
                                           SeparatorCase{0, ",", "0,000"},
                                           SeparatorCase{-0.00009, ",", "0,000"},
                                           SeparatorCase{12345678901, ",", "1,23456789E10"},
                                           SeparatorCase{-2e10, ",", "-2E10"},
                                           SeparatorCase{-2.5, "\xD9\xAB",
                                                         "-2\xD9\xAB"
                                                         "500"},
                                           SeparatorCase{0, "\xD9\xAB",
                                                         "0\xD9\xAB"
                                                         "000"},
                                           SeparatorCase{1.5e300, "\xD9\xAB",
                                                         "1\xD9\xAB"
                                                         "5E300"}));

// The rule step by step on the text of std::to_chars, which rounds to 18
// significant digits exactly: the reference for the formatter's integer
// arithmetic.
std::string ReferenceTraceNumber(double value) {
  // -0.0 compares equal to 0 and returns here as well, without a sign.
  if (value == 0) return "0.000";
  char text[32];
  // Taking the magnitude keeps the layout fixed: the first digit at 0, the point at 1, 17 decimals
  // at 2 to 18, the e at 19 and the signed exponent from 20 on. The value must be finite, since
  // the texts of infinities and NaN do not have this layout.
  char* end =
      std::to_chars(text, std::end(text), std::fabs(value), std::chars_format::scientific, 17).ptr;
  const std::string digits = text[0] + std::string(text + 2, text + 19);
  // Adding one reads the value as 0.d1d2d3... times 10^exponent, so that a positive exponent is
  // the number of digits before the point: 7.5 has exponent 1, 0.0195 has -1.
  int exponent = std::stoi(std::string(text + 20, end)) + 1;
  // The digits up to the third decimal, but at most ten. 1.9335 keeps 1 + 3 = 4 digits, 12345678.9
  // would keep 11 and is held to 10.
  const int keptCount = std::min(exponent + 3, 10);
  // Negative from exponent -4 down, that is below 10^-4, where the text has no sign. At exponent
  // -3 the count is 0 and the value goes on: no digit is kept, but the first one may still round
  // up to 0.001.
  if (keptCount < 0) return "0.000";
  std::string kept = digits.substr(0, keptCount);
  // Rounds half up on the 18-digit text, not on the exact value; this second rounding is what
  // turns 1.9335 into 1.934.
  if (digits[keptCount] >= '5') {
    int i = keptCount - 1;
    for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
    // Reached when every kept digit was a 9, or when none was kept. A single 1 is enough, as the
    // missing zeros are filled in below. 99999.9996 keeps 99999999, becomes 1 with exponent 6 and
    // is written 100000.000; 0.0005 keeps nothing, becomes 1 with exponent -2 and is written
    // 0.001.
    if (i < 0) {
      kept = "1";
      ++exponent;
    } else {
      ++kept[i];
    }
  }
  // The sign depends on the value and not on the rounded digits, so -0.0004 gives -0.000.
  std::string result = value < 0 ? "-" : "";
  const int keptSize = static_cast<int>(kept.size());
  // Tested after the carry, so that 9999999999.5, which has exponent 10 before rounding and 11
  // after it, is written 1E10.
  if (exponent > 10) {
    std::string rest = kept.substr(1);
    // When the rest is all zeros, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole rest is erased and no point is written.
    rest.erase(rest.find_last_not_of('0') + 1);
    result += kept[0];
    if (!rest.empty()) result += "." + rest;
    return result + "E" + std::to_string(exponent - 1);
  }
  if (exponent <= 0) result += '0';
  // Zeros stand in where the kept digits end before the point, as after a carry that left a single
  // 1.
  for (int i = 0; i < exponent; ++i) result += i < keptSize ? kept[i] : '0';
  // A negative exponent is the number of zeros between the point and the first digit. 0.0195 has
  // exponent -1 and keeps 19, rounded to 20; one zero and then 20 give the decimals 020.
  std::string decimals(std::max(-exponent, 0), '0');
  if (exponent < keptSize) decimals += kept.substr(std::max(exponent, 0));
  // Only lengthens: the kept digits end at the third decimal at the latest. 12345678.987654 keeps
  // ten digits, rounded to 1234567899, and its decimals 99 become 990.
  decimals.resize(3, '0');
  return result + "." + decimals;
}

// The values, at most ten of them, whose text differs from the reference.
std::string Mismatches(const std::vector<double>& values) {
  std::ostringstream report;
  int count = 0;
  for (double value : values) {
    const std::string text = FormatTraceNumber(value, ".");
    const std::string expected = ReferenceTraceNumber(value);
    // The count moves on only for a mismatch, because && skips it when the texts agree. An empty
    // report therefore means that every value matched.
    if (text != expected && count++ < 10) {
      report << std::hexfloat << value << ": " << text << " instead of " << expected << "\n";
    }
  }
  return report.str();
}

double Parsed(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A value and its neighbours up to `steps` doubles away on both sides.
void AddWithNeighbours(std::vector<double>& values, double value, int steps) {
  double below = value;
  double above = value;
  values.push_back(value);
  for (int i = 0; i < steps; ++i) {
    // Steps by value and not by magnitude, so below grows in size when the value is negative. Each
    // call adds 1 + 2 × steps values, which puts both sides of a rounding boundary into the sweep.
    below = std::nextafter(below, -std::numeric_limits<double>::infinity());
    above = std::nextafter(above, std::numeric_limits<double>::infinity());
    values.push_back(below);
    values.push_back(above);
  }
}

// GoogleTest makes a new fixture for each test, so each sweep starts from the same seed and its
// values do not depend on which other tests ran.
class TraceNumberAgainstReference : public ::testing::Test {
 protected:
  double RandomSign() { return coin_(random_) ? -1.0 : 1.0; }
  std::mt19937_64 random_{20240611};
  std::bernoulli_distribution coin_;
};

TEST_F(TraceNumberAgainstReference, RandomBitPatterns) {
  std::vector<double> values;
  // Loops on the number collected, not on the number drawn, since infinities and NaN are
  // discarded: the reference cannot take them. Random bits spread evenly over the binary
  // exponents, so nearly all values are either below 10^-4 or in the exponent form; the sweeps
  // below fill the range between.
  while (values.size() < 300'000) {
    const double value = std::bit_cast<double>(random_());
    if (std::isfinite(value)) values.push_back(value);
  }
  EXPECT_EQ(Mismatches(values), "");
}

TEST_F(TraceNumberAgainstReference, LogUniformMagnitudesUpToTenToTheSeventeen) {
  // Covers each form of the rule in good measure: 6 of the 27 decades lie below 10^-4, 14 are
  // written in fixed form and 7 in the exponent form.
  std::uniform_real_distribution<double> powerOfTen(-10, 17);
  std::vector<double> values;
  for (int i = 0; i < 500'000; ++i) {
    values.push_back(RandomSign() * std::pow(10.0, powerOfTen(random_)));
  }
  EXPECT_EQ(Mismatches(values), "");
}

// Halves at the last kept digit, where the 18-digit rounding decides, with
// the halves 99…95 that carry out of the first digit.
TEST_F(TraceNumberAgainstReference, HalvesAtTheLastKeptDigit) {
  std::uniform_int_distribution<int> exponents(-2, 17);
  std::vector<double> values;
  for (int i = 0; i < 100'000; ++i) {
    const int exponent = exponents(random_);
    // The same count as in ReferenceTraceNumber, and it must follow any change there, or the 5
    // appended below no longer falls on the first digit cut off.
    const int keptCount = std::min(exponent + 3, 10);
    // Up to 10^10 - 1, which does not fit in 32 bits.
    std::uniform_int_distribution<std::int64_t> kept(
        1, static_cast<std::int64_t>(std::pow(10, keptCount)) - 1);
    // With exponent 1 four digits are kept; 1933 then gives the text 19335e-4, which is 1.9335.
    // Parsing yields the nearest double, on either side of the half or on it, and the neighbours
    // add the rest.
    const std::string half =
        std::to_string(kept(random_)) + "5e" + std::to_string(exponent - keptCount - 1);
    AddWithNeighbours(values, RandomSign() * Parsed(half), 2);
  }
  // Starts one lower than the random exponents, at -3, where no digit is kept and the text is
  // 5e-4. For exponent 5 it is 999999995e-4, or 99999.9995, which carries into a sixth integer
  // digit.
  for (int exponent = -3; exponent <= 17; ++exponent) {
    const int keptCount = std::min(exponent + 3, 10);
    const std::string half =
        std::string(keptCount, '9') + "5e" + std::to_string(exponent - keptCount - 1);
    AddWithNeighbours(values, Parsed(half), 50);
  }
  EXPECT_EQ(Mismatches(values), "");
}

TEST_F(TraceNumberAgainstReference, AroundPowersOfTenAndTwo) {
  std::vector<double> values;
  for (int exponent = -12; exponent <= 22; ++exponent) {
    AddWithNeighbours(values, Parsed("1e" + std::to_string(exponent)), 50);
  }
  for (int exponent = -40; exponent <= 60; ++exponent) {
    // ldexp gives exact powers. The doubles just below a power of two lie half as far apart as
    // those above it, so the 50 steps reach different distances on the two sides.
    AddWithNeighbours(values, std::ldexp(1.0, exponent), 50);
  }
  EXPECT_EQ(Mismatches(values), "");
}

// Has no YValue: the test fills that field of the state from YEnd, and the expected lines repeat
// the number.
struct StepValues {
  std::int64_t N;
  std::int32_t K;
  double YBegin;
  double YEnd;
  double WTerm;
  double DTerm;
  double XValue;
  double Asom;
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct TraceLineCase {
  const char* name;
  StepValues step;
  const char* separator;
  const char* line;
};

void PrintTo(const TraceLineCase& c, std::ostream* os) { *os << c.name; }

class TraceLine : public ::testing::TestWithParam<TraceLineCase> {};

// Starts from a longer stale line, as LogLine holds the previous step's line.
TEST_P(TraceLine, ListsTheStepInFourteenPieces) {
  // Both WTerm and DTerm are set in each case although a line shows one of them: WTerm when K is
  // 1, DTerm in the cases with another K. Giving the two different values exposes a line that
  // picks the wrong one.
  const StepValues& step = GetParam().step;
  ReactionState state;
  state.LogLine = std::string(300, '#');
  state.N = step.N;
  state.K = step.K;
  state.YBegin = step.YBegin;
  state.YEnd = step.YEnd;
  state.WTerm = step.WTerm;
  state.DTerm = step.DTerm;
  state.XValue = step.XValue;
  state.YValue = step.YEnd;
  state.Asom = step.Asom;
  ComposeTraceLine(state, GetParam().separator);
  EXPECT_EQ(state.LogLine, GetParam().line);
}

// The example's values: 7.5 - 2 ln 4 after the first D step, W time
// 2.5 + 0.5 × (10 - that level) when the second W step completes.
constexpr StepValues kFirstW{1, 1, 5, 7.5, 2.5, 0, 2.5, 2.5};
// WTerm still holds 2.5 from the step before, which the line for K = 2 must not show. XValue is
// the running sum 2.5 + 2.7726 = 5.2726, and YEnd is 7.5 - 2.7726 = 4.7274.
constexpr StepValues kFirstD{
    1, 2, 7.5, 4.727411277760219, 2.5, 2.772588722239781, 5.272588722239781, 2.5};
constexpr StepValues kSecondW{2,
                              1,
                              4.727411277760219,
                              7.227411277760219,
                              2.5,
                              2.772588722239781,
                              7.772588722239781,
                              5.136294361119891};

// N and K are padded with spaces to six characters, and a longer number widens the line instead of
// being cut, down to the smallest 64-bit and 32-bit values. The hexadecimal separators are again
// split from the digits that follow them.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceLine,
    ::testing::Values(
        TraceLineCase{"ExampleFirstW", kFirstW, ".", kExampleLines[0]},
        TraceLineCase{"ExampleFirstD", kFirstD, ".", kExampleLines[1]},
        TraceLineCase{"ExampleSecondW", kSecondW, ".", kExampleLines[2]},
        TraceLineCase{"ExampleFirstWComma", kFirstW, ",",
                      "N=     1 K=     1 Y-Begin=5,000 Y-End=7,500 WTerm=2,500 XValue=2,500 "
                      "YValue=7,500 asom=2,500"},
        TraceLineCase{"ExampleFirstDComma", kFirstD, ",",
                      "N=     1 K=     2 Y-Begin=7,500 Y-End=4,727 DTerm=2,773 XValue=5,273 "
                      "YValue=4,727 asom=2,500"},
        TraceLineCase{"ExampleSecondWComma", kSecondW, ",",
                      "N=     2 K=     1 Y-Begin=4,727 Y-End=7,227 WTerm=2,500 XValue=7,773 "
                      "YValue=7,227 asom=5,136"},
        TraceLineCase{"SixDigitPassNumber",
                      {123456, 2, -0.0004, -12345678901, 1, 0.00009, 1e7, 2e10},
                      ".",
                      "N=123456 K=     2 Y-Begin=-0.000 Y-End=-1.23456789E10 DTerm=0.000 "
                      "XValue=10000000.000 YValue=-1.23456789E10 asom=2E10"},
        TraceLineCase{"LongerPassNumberIsNotCut",
                      {1000000, 1, -3.25, 0, 99999.9996, 7, 1.9335, 12.3456},
                      "\xD9\xAB",
                      "N=1000000 K=     1 Y-Begin=-3\xD9\xAB"
                      "250 Y-End=0\xD9\xAB"
                      "000 WTerm=100000\xD9\xAB"
                      "000 XValue=1\xD9\xAB"
                      "934 YValue=0\xD9\xAB"
                      "000 asom=12\xD9\xAB"
                      "346"},
        // The pass counter has 64 bits: past 2^31 - 1 the line goes on counting.
        TraceLineCase{"LargestThirtyTwoBitPassNumber",
                      {2147483647, 2, 1, 2, 3, 4, 5, 6},
                      ".",
                      "N=2147483647 K=     2 Y-Begin=1.000 Y-End=2.000 DTerm=4.000 XValue=5.000 "
                      "YValue=2.000 asom=6.000"},
        TraceLineCase{"PassNumberPastThirtyTwoBits",
                      {2147483648, 1, 1, 2, 3, 4, 5, 6},
                      ".",
                      "N=2147483648 K=     1 Y-Begin=1.000 Y-End=2.000 WTerm=3.000 XValue=5.000 "
                      "YValue=2.000 asom=6.000"},
        TraceLineCase{
            "LongestLine",
            {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int32_t>::min(),
             -1.797e308, -1.797e308, -1.797e308, -1.797e308, -1.797e308, -1.797e308},
            "\xF0\x9F\x98\x80",
            "N=-9223372036854775808 K=-2147483648 Y-Begin=-1\xF0\x9F\x98\x80"
            "797E308 "
            "Y-End=-1\xF0\x9F\x98\x80"
            "797E308 DTerm=-1\xF0\x9F\x98\x80"
            "797E308 "
            "XValue=-1\xF0\x9F\x98\x80"
            "797E308 YValue=-1\xF0\x9F\x98\x80"
            "797E308 "
            "asom=-1\xF0\x9F\x98\x80"
            "797E308"},
        TraceLineCase{"NonFiniteValues",
                      {7, 1, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 0, 1, 2},
                      ".",
                      "N=     7 K=     1 Y-Begin=NAN Y-End=INF WTerm=-INF XValue=1.000 "
                      "YValue=INF asom=2.000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the whole path from draws to trace, where the cases above call the line builder alone. Four
// draws are queued but three lines are expected, in this order and with none besides, and LogLine
// must still hold the third one when the reaction is over.
TEST(TraceLinesOfAReaction, WorkedExampleLeavesItsThreeLines) {
  testing::ModelRig rig;
  for (double draw : {0.03125, 0.25, 0.03125, 0.25}) rig.draws.Add(draw);
  ReactionContext context = rig.Context();
  ASSERT_TRUE(RunReaction(context, 1));
  EXPECT_THAT(rig.trace.lines, ::testing::ElementsAreArray(kExampleLines));
  EXPECT_EQ(rig.state.LogLine, kExampleLines[2]);
}

}  // namespace
}  // namespace inhibition
