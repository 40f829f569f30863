/*
 * Checks how the text given for one parameter becomes a list of value texts, and how several such
 * lists multiply into a grid of numbered points. Two parameterised suites run AxisTexts directly,
 * one comparing the texts it returns and the other the message of the GridError it throws. Another
 * test holds its ranges to the same reading of numbers as TextToDouble. The grid tests fill a
 * ParameterTexts through Given, build a ParameterGrid from it and look at its point count, its
 * order and its refusals.
 */
#include "study/runs/parameter_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/errors.h"
#include "model/number_text.h"

namespace inhibition::study {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct AxisCase {
  // Becomes part of the test's name, so it has to be unique in its suite and made of letters and
  // digits.
  std::string name;
  std::string value;
  // The decimal separator. When it is a comma, lists are split at semicolons instead, so
  // "0,1;0,25" is two texts and "0,5" is one.
  std::string separator;
  std::vector<std::string> texts;
};

class Axis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(Axis, StandsForTheseTexts) {
  EXPECT_THAT(AxisTexts("--c1", GetParam().value, GetParam().separator),
              ElementsAreArray(GetParam().texts));
}

// Single texts and list items come back untouched, blanks and non-numbers included, while range
// values are written anew, so 1e-3 becomes 0.001. A range ends at the last step that does not pass
// its stop: 0:1:0.3 gives 0.9 last. Steps must be exact in decimal, since adding 0.1 repeatedly as
// a double would drift away from texts such as 0.3. Trailing zeros do not use up the digits a
// range may have.
INSTANTIATE_TEST_SUITE_P(
    Values, Axis,
    ::testing::Values(
        AxisCase{"OneText", "0.5", ".", {"0.5"}},
        AxisCase{"OneTextTakenAsItIs", " abc ", ".", {" abc "}},
        AxisCase{"EmptyText", "", ".", {""}},
        AxisCase{"List", "0.1,0.25,x", ".", {"0.1", "0.25", "x"}},
        AxisCase{"CommaDecimalsSeparatedBySemicolons", "0,1;0,25", ",", {"0,1", "0,25"}},
        AxisCase{"CommaDecimalIsOneText", "0,5", ",", {"0,5"}},
        AxisCase{"RangeWithoutDrift", "0.1:0.3:0.1", ".", {"0.1", "0.2", "0.3"}},
        AxisCase{"LongRangeWithoutDrift",
                 "0:1:0.1",
                 ".",
                 {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}},
        AxisCase{"StopNotOnAStep", "0:1:0.3", ".", {"0", "0.3", "0.6", "0.9"}},
        AxisCase{"Downwards", "1:0:-0.25", ".", {"1", "0.75", "0.5", "0.25", "0"}},
        AxisCase{"StartIsStop", "7:7:2", ".", {"7"}},
        AxisCase{"RangeWithCommaDecimals", "0,1:0,3:0,1", ",", {"0,1", "0,2", "0,3"}},
        AxisCase{"Exponents", "1e-3:3E-3:1e-3", ".", {"0.001", "0.002", "0.003"}},
        AxisCase{"Large", "1e20:3e20:1e20", ".", {"1e+20", "2e+20", "3e+20"}},
        AxisCase{"BlanksAndSigns", " -1 : +1 : 1 ", ".", {"-1", "0", "1"}},
        AxisCase{"WholeNumbers", "10:20:5", ".", {"10", "15", "20"}},
        AxisCase{"LoneSeparatorIsZero", ".:1:0.5", ".", {"0", "0.5", "1"}},
        AxisCase{"ExponentWithoutDigits", "1e:2E+:1", ".", {"1", "2"}},
        AxisCase{"TrailingZerosOfAWholeNumber",
                 "1000000000000000000000:3000000000000000000000:1000000000000000000000",
                 ".",
                 {"1e+21", "2e+21", "3e+21"}},
        AxisCase{"TrailingZerosOfAFraction",
                 "0.10000000000000000000:0.3:0.1",
                 ".",
                 {"0.1", "0.2", "0.3"}}),
    [](const auto& info) { return info.param.name; });

struct BadAxis {
  std::string name;
  std::string value;
  // The message without the option's name, which the test puts in front.
  std::string message;
};

class RefusedAxis : public ::testing::TestWithParam<BadAxis> {};

TEST_P(RefusedAxis, NamesTheOptionInOneLine) {
  try {
    AxisTexts("--c1", GetParam().value, ".");
    // FAIL records the failure and returns; it throws nothing that the handler below could catch.
    FAIL() << "accepted";
  } catch (const GridError& error) {
    EXPECT_EQ(error.what(), "--c1: " + GetParam().message);
  }
}

// A colon makes the value a range before commas are looked at, so 0,1:1:1 is refused as a range
// and not split as a list. The number of values is worked out before the limit is applied:
// 0:1:1e-7 has 10^7 steps and so 10000001 values.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedAxis,
    ::testing::Values(
        BadAxis{"StepZero", "1:2:0", "the range '1:2:0' has a step of 0"},
        BadAxis{"WrongSign", "1:2:-0.5", "the range '1:2:-0.5' steps away from its stop"},
        BadAxis{"WrongSignDownwards", "2:1:1", "the range '2:1:1' steps away from its stop"},
        BadAxis{"NotANumber", "a:2:1", "the range 'a:2:1' has 'a', which is not a number"},
        BadAxis{"EmptyStep", "1:2:", "the range '1:2:' has '', which is not a number"},
        BadAxis{"CommaUnderFullStop", "0,1:1:1",
                "the range '0,1:1:1' has '0,1', which is not a number"},
        BadAxis{"TwoParts", "1:2", "the range '1:2' is not start:stop:step"},
        BadAxis{"FourParts", "1:2:3:4", "the range '1:2:3:4' is not start:stop:step"},
        BadAxis{
            "TooManyValues", "0:1:1e-7",
            "the range '0:1:1e-7' has 10000001 values, more than the 1000000 points of a sweep"},
        BadAxis{"TooManyDigits", "0.1234567890123456789:1:1",
                "the range '0.1234567890123456789:1:1' has '0.1234567890123456789', with more "
                "than 18 significant digits"},
        BadAxis{"ExponentDigitsLeftOver", "1e5000:1:1",
                "the range '1e5000:1:1' has '1e5000', which is not a number"},
        BadAxis{"TooFarApart", "1e300:2e300:1e-300",
                "the range '1e300:2e300:1e-300' needs more than 18 digits to be counted exactly"},
        BadAxis{"BeyondADouble", "1e400:2e400:1e400",
                "the range '1e400:2e400:1e400' reaches 1e400, which is beyond a double"},
        BadAxis{"EmptyTextInList", "0.1,,0.5", "the list '0.1,,0.5' has an empty text"},
        BadAxis{"TrailingListSeparator", "0.1,", "the list '0.1,' has an empty text"},
        // A span of -2^63 units in steps of -1: counted without dividing -2^63 by -1.
        BadAxis{"SpanOfTheLeastWholeNumber", "8:-922337203685477580e1:-1",
                "the range '8:-922337203685477580e1:-1' has 9223372036854775809 values, more "
                "than the 1000000 points of a sweep"}),
    [](const auto& info) { return info.param.name; });

// A range item is read by the grammar of the parameter edits: it reads
// where the edits read, as the same number, and is refused where they refuse.
TEST(RangeItems, ReadAsTheEditsConvert) {
  for (const std::string text :
       {"0.5", " -2.5e3 ", "+.25", ".", "-.", "5.", "1e", "1E-", "7e499", "1e5000", "1e+4999",
        "0.000001", "1.5.", "e5", "--1", "1 e5", "", " "}) {
    // The quotes make blank and empty texts visible in a failure.
    SCOPED_TRACE("'" + text + "'");
    double converted = 0;
    bool convertible = true;
    try {
      converted = TextToDouble(text, ".");
    } catch (const ConvertError&) {
      convertible = false;
    } catch (const FloatingPointError&) {
      continue;  // beyond a double for both
    }
    try {
      // With the text as both start and stop, the range has exactly one value, the number that the
      // text was read as.
      const std::vector<std::string> texts = AxisTexts("--c1", text + ":" + text + ":1", ".");
      ASSERT_TRUE(convertible) << "accepted by the range only";
      ASSERT_EQ(texts.size(), 1u);
      // Compared as numbers because the range rewrites its text: "5." need not come back as "5.".
      EXPECT_EQ(TextToDouble(texts[0], "."), converted);
    } catch (const GridError& error) {
      EXPECT_FALSE(convertible) << "refused by the range only: " << error.what();
    }
  }
}

// Sets the given parameters only; the others keep their start texts.
ParameterTexts Given(std::initializer_list<std::pair<ParameterId, std::string>> values) {
  ParameterTexts texts;
  for (const auto& [id, value] : values) texts.Set(id, value);
  return texts;
}

// The 2 x 3 x 2 values make 12 points, numbered like digits with Y0 last. Point 7 is 1 x 6 + 0 x 2
// + 1, so it takes the second C1, the first M and the second Y0: "0.5 10 2".
TEST(ParameterGrid, IsEveryCombinationWithY0ChangingFastest) {
  const ParameterGrid grid(
      Given(
          {{ParameterId::C1, "0.25,0.5"}, {ParameterId::M, "10:30:10"}, {ParameterId::Y0, "1,2"}}),
      ".");
  ASSERT_EQ(grid.PointCount(), 12u);
  std::vector<std::string> points;
  for (std::uint32_t point = 0; point < grid.PointCount(); ++point) {
    const ParameterTexts texts = grid.Point(point);
    EXPECT_EQ(texts.Text(ParameterId::Acrit), "5");  // not given: the start text
    points.push_back(texts.Text(ParameterId::C1) + " " + texts.Text(ParameterId::M) + " " +
                     texts.Text(ParameterId::Y0));
  }
  EXPECT_THAT(points, ElementsAre("0.25 10 1", "0.25 10 2", "0.25 20 1", "0.25 20 2", "0.25 30 1",
                                  "0.25 30 2", "0.5 10 1", "0.5 10 2", "0.5 20 1", "0.5 20 2",
                                  "0.5 30 1", "0.5 30 2"));
}

// 1000 x 1000 values just reach the limit. Starting M at 0 adds one value to that axis, which
// makes 1001 x 1000 = 1001000 points.
TEST(ParameterGrid, OfAMillionPointsRunsAndOneMoreIsRefused) {
  EXPECT_EQ(ParameterGrid(Given({{ParameterId::A1, "1:1000:1"}, {ParameterId::M, "1:1000:1"}}), ".")
                .PointCount(),
            1'000'000u);
  try {
    ParameterGrid(Given({{ParameterId::A1, "1:1000:1"}, {ParameterId::M, "0:1000:1"}}), ".");
    FAIL() << "accepted";
  } catch (const GridError& error) {
    EXPECT_STREQ(error.what(),
                 "the grid has more than 1000000 points, from the values of --A to --M");
  }
}

// Colons part a range's start, stop and step, so a decimal colon would be ambiguous. It is refused
// even when no parameter is given.
TEST(ParameterGrid, ColonCannotBeTheDecimalSeparator) {
  EXPECT_THROW(ParameterGrid(ParameterTexts{}, ":"), GridError);
}

}  // namespace
}  // namespace inhibition::study
