/*
 * Runs messages through ErrorBoxText and compares the whole result, with one parameterized test
 * fed from a table of message and expected text.
 */
#include "series/error_box_text.h"

#include <gtest/gtest.h>

#include <string>

namespace inhibition {
namespace {

struct ErrorBoxCase {
  const char* name;
  std::string message;
  std::string shown;
};

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorBoxCase> {};

// A full stop follows a message whose last character sorts after '.'.
TEST_P(ErrorBoxTextTest, AddsAFullStopAfterACharacterThatSortsAfterIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBoxTextTest,
    ::testing::Values(
        ErrorBoxCase{"Letter", "RichEdit line insertion error", "RichEdit line insertion error."},
        ErrorBoxCase{"Capital", "Axis Maximum Value must be >= Minimum",
                     "Axis Maximum Value must be >= Minimum."},
        ErrorBoxCase{"Digit", "Error 0", "Error 0."},
        ErrorBoxCase{"Slash", "a/", "a/."},  // '/' is the first character after '.'
        ErrorBoxCase{"NonAscii", "Ongeldige waarde: \u00e9", "Ongeldige waarde: \u00e9."},
        ErrorBoxCase{"FullStop", "Done.", "Done."},
        ErrorBoxCase{"Hyphen", "a-", "a-"},  // '-' sorts just before '.'
        ErrorBoxCase{"Parenthesis", "scales (no zoom)", "scales (no zoom)"},
        ErrorBoxCase{"Blank", "Ongeldige waarde: ", "Ongeldige waarde: "},
        ErrorBoxCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inhibition
