/*
 * Checks the text helpers against literal results: how text is made printable, which strings may
 * separate decimals, and how a double is written with a chosen separator. PrintableText has its
 * own table of cases and also labels the failures of the separator test.
 */
#include "study/common/data_text.h"

#include <gtest/gtest.h>

#include <string>

namespace inhibition::study {
namespace {

// Texts as a terminal shows them: control characters and bytes that are not
// UTF-8 escaped, everything else, backslashes too, as it is.
struct Shown {
  const char* name;
  std::string text;
  std::string printable;
};

class PrintableTexts : public ::testing::TestWithParam<Shown> {};

TEST_P(PrintableTexts, EscapeControlsAndInvalidUtf8Alone) {
  EXPECT_EQ(PrintableText(GetParam().text), GetParam().printable);
}

// Literals are split where a hex escape would swallow the characters after it: unsplit, the digits
// 3 and 1 of "31m" would join the escape of byte 9b. The text with a zero byte is given its
// length, 5, since a char pointer alone would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, PrintableTexts,
    ::testing::Values(Shown{"PlainAscii", "Ongeldige waarde: 1,5 \\x", "Ongeldige waarde: 1,5 \\x"},
                      Shown{"TerminalControls", "\x1b]0;t\x07\x7f", "\\x1b]0;t\\x07\\x7f"},
                      Shown{"LineBreakAndZero", std::string("a\nb\0c", 5), "a\\x0ab\\x00c"},
                      Shown{"C1Control",
                            "\xc2\x9b"
                            "31m",
                            "\\xc2\\x9b"
                            "31m"},
                      Shown{"ValidUtf8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                            "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
                      Shown{"NoBreakSpace", "\xc2\xa0", "\xc2\xa0"},
                      Shown{"InvalidBytes", "\xff(\xc3", "\\xff(\\xc3"},
                      Shown{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalSeparator, IsOneCharacterThatNoNumberOrLineHolds) {
  for (const char* taken : {",", ".", "\xc2\xb7", "\xc2\xa0", "'"}) {
    EXPECT_TRUE(IsDecimalSeparator(taken)) << PrintableText(taken);
  }
  // The last three fail on their bytes: C2 85 is a C1 control, C3 a lead byte without its
  // continuation, and FF never occurs in UTF-8.
  for (const char* refused : {"", "1", "+", "-", "e", "E", " ", "..", "\n", "\t", "\r", "\x7f",
                              "\xc2\x85", "\xc3", "\xff"}) {
    EXPECT_FALSE(IsDecimalSeparator(refused)) << PrintableText(refused);
  }
}

TEST(DataText, ValueTextsReadBackWithTheDecimalSeparator) {
  EXPECT_EQ(ValueText(0.1, ","), "0,1");
  EXPECT_EQ(ValueText(1e-5, "."), "1e-05");
  EXPECT_EQ(ValueText(2, ","), "2");
}

}  // namespace
}  // namespace inhibition::study
