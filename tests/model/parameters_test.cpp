/*
 * Pins down how typed text becomes the model's parameters, from the number grammar up to a whole
 * check of the seven fields. Unusable text ends a bare conversion with ConvertError, which
 * CheckParameters turns into a message while the parameter keeps its previous value. A number too
 * large for a double raises FloatingPointError instead, and that leaves the check as well. Values,
 * recorded texts and conversions live on in ModelParameters between checks, so the later tests run
 * several checks on one object and depend on their order. The last groups establish when a check
 * may reuse earlier work without changing its outcome.
 */
#include "model/parameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/number_text.h"
#include "support/model_fakes.h"

namespace inhibition {
namespace {

using testing::RecordingReporter;
using testing::ReportedMessage;
using testing::TypedTexts;
using Id = ParameterId;

// ---- Text-to-number conversion -------------------------------------------

struct ValidText {
  const char* text;
  const char* separator;
  double value;
};

class ConvertsText : public ::testing::TestWithParam<ValidText> {};

TEST_P(ConvertsText, ToItsValue) {
  const ValidText& c = GetParam();
  const double value = TextToDouble(c.text, c.separator);
  EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  // Needed because -0.0 == 0.0: the comparison above would accept "-." or "-1e-400" even if the
  // minus sign were lost.
  EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << '"' << c.text << '"';
}

// An exponent mark without digits is accepted and ignored, so "5e" and "5E+" give 5, and a
// separator alone gives 0. Leading zeros in the exponent do no harm: "1e0099" is 1e99. The
// separator may be longer than one byte, as the two-byte no-break space shows. That literal is
// split in two because the 5 would otherwise be taken as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ConvertsText,
    ::testing::Values(ValidText{"5", ".", 5}, ValidText{"  5  ", ".", 5}, ValidText{"+5", ".", 5},
                      ValidText{"-5", ".", -5}, ValidText{"5e", ".", 5}, ValidText{"5E+", ".", 5},
                      ValidText{"1.5e1", ".", 15}, ValidText{"15E-1", ".", 1.5},
                      ValidText{".5", ".", 0.5}, ValidText{"5.", ".", 5}, ValidText{".", ".", 0},
                      ValidText{"-.", ".", -0.0}, ValidText{"-0", ".", -0.0},
                      ValidText{"0.1", ".", 0.1}, ValidText{"0,5", ",", 0.5},
                      ValidText{"1e-400", ".", 0}, ValidText{"-1e-400", ".", -0.0},
                      ValidText{"1e0099", ".", 1e99},
                      ValidText{"000000000000000000000000001", ".", 1},
                      ValidText{"1e-4999", ".", 0},
                      ValidText{"12\xC2\xA0"
                                "5",
                                "\xC2\xA0", 12.5}));

// 1e-310 lies below the smallest normal double, about 2.2e-308, but above the smallest subnormal
// one. It must neither be flushed to zero nor reported as an error.
TEST(ConvertsText, TinyValuesBecomeSubnormalWithoutError) {
  const double value = TextToDouble("1e-310", ".");
  EXPECT_GT(value, 0);
  EXPECT_EQ(std::fpclassify(value), FP_SUBNORMAL);
}

class RejectsText : public ::testing::TestWithParam<const char*> {};

TEST_P(RejectsText, WithAConversionError) {
  EXPECT_THROW(TextToDouble(GetParam(), "."), ConvertError) << '"' << GetParam() << '"';
}

// Spaces are accepted around a number but not inside it, and tabs nowhere. Digits are required
// after a bare sign, although a bare separator reads as 0. The exponent must be whole, so "5e3."
// fails on its trailing separator.
INSTANTIATE_TEST_SUITE_P(Grammar, RejectsText,
                         ::testing::Values("", "   ", "+", "-", "- 5", "1,000", "5 e3", "\t5",
                                           "5\t", "abc", "5x", "e5", "1.2.3", "++5", "5e3.", "0x10",
                                           "1e5000",    // the last 0 is left over after 500
                                           "1e4999"));  // beyond the extended range

TEST(ConvertsText, CommaIsNoSeparatorUnderFullStopSettingsAndViceVersa) {
  EXPECT_THROW(TextToDouble("0,5", "."), ConvertError);
  EXPECT_THROW(TextToDouble("0.5", ","), ConvertError);
}

class OverflowsDouble : public ::testing::TestWithParam<const char*> {};

// These texts are valid numbers in extended precision and fail when narrowed to a double, hence a
// different exception from ConvertError. "1e4932" is just inside the extended range, whose largest
// value is about 1.19e4932, while "1e4999" in the rejected list is outside it.
TEST_P(OverflowsDouble, WhenStoredAfterConverting) {
  try {
    TextToDouble(GetParam(), ".");
    FAIL() << "expected an overflow";
  } catch (const FloatingPointError& error) {
    EXPECT_STREQ(error.what(), "Floating point overflow");
  }
}

INSTANTIATE_TEST_SUITE_P(BeyondLargestDouble, OverflowsDouble,
                         ::testing::Values("1e400", "1e499", "-1e499", "1e4932"));

// ---- CheckParameters ---------------------------------------------------------

struct TypedText {
  Id id;
  std::string text;
};

struct ValidationCase {
  const char* name;
  std::vector<TypedText> typed;  // over the start texts
  const char* separator;
  // Compared in full and in order; each entry pairs the message with the field it concerns.
  std::vector<ReportedMessage> messages;
  // Independent of whether messages are expected: letters in A1 produce a message, yet the check
  // passes because the kept value 1 satisfies the rule.
  bool valid;
};

class ChecksParameters : public ::testing::TestWithParam<ValidationCase> {};

// The first check after the window was created: every value 0 but A1 = 1.
TEST_P(ChecksParameters, ReportsInOrderWithTheFocusedField) {
  const ValidationCase& c = GetParam();
  ModelParameters parameters;
  // A failed conversion falls back on the value already present. With 1 here, unreadable A1 text
  // gives one message, while the other parameters fall back on 0 and, except Y0, break their rule
  // too.
  parameters.A1 = 1.0;
  TypedTexts texts;
  for (const TypedText& t : c.typed) texts.Set(t.id, t.text);
  RecordingReporter reporter;
  EXPECT_EQ(CheckParameters(parameters, texts, reporter, c.separator), c.valid);
  EXPECT_EQ(reporter.messages, c.messages);
}

const std::string kAbc = "abc";
// Gives each parameter the same text, so the expected messages show the complete order of the
// check.
std::vector<TypedText> AllSeven(const std::string& text) {
  std::vector<TypedText> typed;
  for (Id id : kParameterOrder) typed.push_back({id, text});
  return typed;
}

// Rules are tested on whatever value is present after reading. Under "," the start text "0.5"
// fails, C1 stays 0, and a second message follows for the broken rule. M typed as -1 is stored
// although it is invalid, so the start value 5 of Y0 is then also reported as larger than M. The
// underflow case sets Y0 to 0 to avoid that second message, since Y0 equal to M passes.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ChecksParameters,
    ::testing::Values(
        ValidationCase{"StartTexts", {}, ".", {}, true},
        ValidationCase{"StartTextsUnderCommaSettings",
                       {},
                       ",",
                       {{"Ongeldige waarde: 0.5", Id::C1},
                        {"C1 less then or equal to 0", Id::C1},
                        {"Ongeldige waarde: 0.5", Id::C0},
                        {"C0 less then or equal to 0", Id::C0}},
                       false},
        ValidationCase{
            "CommaTextsUnderCommaSettings", {{Id::C1, "0,5"}, {Id::C0, "0,5"}}, ",", {}, true},
        ValidationCase{
            "LettersInA",
            {{Id::Acrit, "abc"}},
            ".",
            {{"Ongeldige waarde: abc", Id::Acrit}, {"A less then or equal to 0", Id::Acrit}},
            false},
        ValidationCase{"LettersInA1KeepTheCreationValue",
                       {{Id::A1, "abc"}},
                       ".",
                       {{"Ongeldige waarde: abc", Id::A1}},
                       true},
        ValidationCase{"EmptyA0",
                       {{Id::A0, ""}},
                       ".",
                       {{"Ongeldige waarde: ", Id::A0}, {"A0 less then or equal to 0", Id::A0}},
                       false},
        ValidationCase{"LoneSeparatorReadsAsZero",
                       {{Id::Acrit, "."}},
                       ".",
                       {{"A less then or equal to 0", Id::Acrit}},
                       false},
        ValidationCase{
            "ZeroAndMinusZero",
            {{Id::C1, "0"}, {Id::C0, "-0"}},
            ".",
            {{"C1 less then or equal to 0", Id::C1}, {"C0 less then or equal to 0", Id::C0}},
            false},
        ValidationCase{"UnderflowToZero",
                       {{Id::M, "1e-400"}, {Id::Y0, "0"}},
                       ".",
                       {{"M less then or equal to 0", Id::M}},
                       false},
        ValidationCase{"SubnormalPasses", {{Id::M, "1e-310"}, {Id::Y0, "-1"}}, ".", {}, true},
        ValidationCase{"NegativeMThenY0AboveIt",
                       {{Id::M, "-1"}},
                       ".",
                       {{"M less then or equal to 0", Id::M}, {"Y0 larger then M", Id::Y0}},
                       false},
        ValidationCase{"Y0EqualToMPasses", {{Id::Y0, "10"}}, ".", {}, true},
        ValidationCase{"NegativeY0Passes", {{Id::Y0, "-3"}}, ".", {}, true},
        ValidationCase{"LettersEverywhere",
                       AllSeven("abc"),
                       ".",
                       {{"Ongeldige waarde: abc", Id::Acrit},
                        {"A less then or equal to 0", Id::Acrit},
                        {"Ongeldige waarde: abc", Id::A1},
                        {"Ongeldige waarde: abc", Id::A0},
                        {"A0 less then or equal to 0", Id::A0},
                        {"Ongeldige waarde: abc", Id::C1},
                        {"C1 less then or equal to 0", Id::C1},
                        {"Ongeldige waarde: abc", Id::C0},
                        {"C0 less then or equal to 0", Id::C0},
                        {"Ongeldige waarde: abc", Id::M},
                        {"M less then or equal to 0", Id::M},
                        {"Ongeldige waarde: abc", Id::Y0}},
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckParameters, StoresValuesAndTextsRead) {
  ModelParameters parameters;
  TypedTexts texts;
  texts.Set(Id::Acrit, " 7 ");
  RecordingReporter reporter;
  ASSERT_TRUE(CheckParameters(parameters, texts, reporter, "."));
  EXPECT_EQ(parameters.Acrit, 7);
  // The text is recorded as typed, spaces included, although the value ignores them.
  EXPECT_EQ(parameters.AcritText, " 7 ");
  EXPECT_EQ(parameters.C1, 0.5);
  EXPECT_EQ(parameters.Y0Text, "5");
}

TEST(CheckParameters, AFailedConversionKeepsTheValueReadLastAndRecordsTheText) {
  ModelParameters parameters;
  TypedTexts texts;
  RecordingReporter reporter;
  // This passing check supplies the values that the later failures fall back on: 5 for Acrit and
  // 10 for M.
  ASSERT_TRUE(CheckParameters(parameters, texts, reporter, "."));
  texts.Set(Id::Acrit, "x");
  texts.Set(Id::M, "-2");
  EXPECT_FALSE(CheckParameters(parameters, texts, reporter, "."));
  EXPECT_EQ(parameters.Acrit, 5);
  EXPECT_EQ(parameters.AcritText, "x");
  // A value that broke its rule stays, and is what a later failure keeps.
  texts.Set(Id::M, "y");
  // Without this, the last message could come from the check before.
  reporter.messages.clear();
  EXPECT_FALSE(CheckParameters(parameters, texts, reporter, "."));
  EXPECT_EQ(parameters.M, -2);
  // Y0 is still 5, so this message appears because M was kept at -2. Had M gone back to 10, the
  // comparison would have passed.
  EXPECT_EQ(reporter.messages.back(), (ReportedMessage{"Y0 larger then M", Id::Y0}));
}

TEST(CheckParameters, OverflowEndsTheCheckAtThatParameter) {
  ModelParameters parameters;
  TypedTexts texts;
  texts.Set(Id::C1, "1e400");
  RecordingReporter reporter;
  try {
    CheckParameters(parameters, texts, reporter, ".");
    FAIL() << "expected an overflow";
  } catch (const FloatingPointError& error) {
    EXPECT_STREQ(error.what(), "Floating point overflow");
  }
  // An overflow is not reported through the reporter; the exception is the sole signal.
  EXPECT_TRUE(reporter.messages.empty());
  // The text is recorded before the conversion is stored, so text and value disagree after the
  // exception: C1 is still at its initial 0.
  EXPECT_EQ(parameters.C1Text, "1e400");
  EXPECT_EQ(parameters.C1, 0);
  EXPECT_EQ(parameters.C0Text, "");  // not read
  EXPECT_EQ(parameters.Y0Text, "");
}

// ---- Conversions kept from click to click -------------------------------------

// One click: the texts typed before it, the separator, and what it left.
struct Click {
  std::vector<TypedText> typed;
  const char* separator;
};

// What two runs of a click must agree on. An empty error means that no FloatingPointError was
// raised, and the defaulted comparison covers every member, including any added later.
struct ClickOutcome {
  bool valid = false;
  std::string error;
  std::vector<ReportedMessage> messages;
  std::array<double, 7> values{};
  bool operator==(const ClickOutcome&) const = default;
};

// Texts and parameters belong to the caller and carry over, so a click lists just the fields that
// change. The reporter is new each time, which keeps messages of different clicks apart.
ClickOutcome RunClick(ModelParameters& parameters, TypedTexts& texts, const Click& click) {
  for (const TypedText& t : click.typed) texts.Set(t.id, t.text);
  RecordingReporter reporter;
  ClickOutcome outcome;
  try {
    outcome.valid = CheckParameters(parameters, texts, reporter, click.separator);
  } catch (const FloatingPointError& error) {
    outcome.error = error.what();
  }
  // Copied after the catch so that messages reported before an overflow, and the values stored by
  // then, are part of the outcome.
  outcome.messages = reporter.messages;
  // Uses the id's number as index, so the ids must stay within 0 to 6.
  for (Id id : kParameterOrder) outcome.values[static_cast<int>(id)] = parameters.Value(id);
  return outcome;
}

// The same clicks with the conversions kept, with them forgotten before
// every click, and with texts that keep revisions, whose checks are skipped
// after a silent pass: the same values, messages and errors, every message
// on every click.
TEST(CheckParameters, KeptConversionsAndSkippedChecksGiveWhatCheckingAgainGives) {
  // The order matters. "0,25" for C1 fails under "." in click 4 and becomes 0.25 under "," in
  // click 5 without being retyped, so a kept conversion must not outlive a change of separator.
  // Clicks 3 and 8 repeat a bad text and an overflow with nothing typed. Click 13 changes the
  // separator alone, right after a silent pass.
  const std::vector<Click> clicks = {
      {{}, "."},
      {{}, "."},
      {{{Id::Acrit, "x"}}, "."},
      {{}, "."},
      {{{Id::Acrit, "6"}, {Id::C1, "0,25"}}, "."},
      {{}, ","},
      {{{Id::C0, "0,5"}}, ","},
      {{{Id::M, "1e400"}}, ","},
      {{}, ","},
      {{{Id::M, "-2"}}, ","},
      {{{Id::M, "y"}}, ","},
      {{{Id::M, "10"}, {Id::C1, "0.25"}, {Id::C0, "0.5"}}, "."},
      {{}, "."},
      {{}, ","},
      {{}, "."},
      {{{Id::Y0, "11"}}, "."},
      {{{Id::Y0, "5"}}, "."},
  };
  ModelParameters kept;
  ModelParameters forgotten;
  ModelParameters revised;
  TypedTexts keptTexts;
  TypedTexts forgottenTexts;
  TypedTexts revisedTexts(TypedTexts::Revisions::Kept);
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    // Drops the conversions but not the values, because a failed conversion must still find the
    // value read last.
    forgotten.conversions = ParameterConversions();
    const ClickOutcome withCache = RunClick(kept, keptTexts, clicks[i]);
    EXPECT_EQ(withCache, RunClick(forgotten, forgottenTexts, clicks[i])) << "click " << i;
    EXPECT_EQ(withCache, RunClick(revised, revisedTexts, clicks[i])) << "click " << i;
    // Nothing was typed for this click, so the message for "x" has to come again from a kept
    // conversion.
    if (i == 3) {
      EXPECT_EQ(withCache.messages.front(), (ReportedMessage{"Ongeldige waarde: x", Id::Acrit}));
    }
    if (i == 8) {
      EXPECT_EQ(withCache.error, "Floating point overflow");
    }
    // Guards against skipping on unchanged texts alone: click 12 passed silently under ".", but
    // 0.25 and 0.5 are unreadable under ",".
    if (i == 13) {
      EXPECT_FALSE(withCache.messages.empty());
    }
  }
}

// Texts of a known revision are read again after any check that reported
// something, whatever it returned, and after a change of the separator.
TEST(CheckParameters, ReadsTextsAgainUnlessTheSameRevisionPassedSilently) {
  ModelParameters parameters;
  TypedTexts texts(TypedTexts::Revisions::Kept);
  RecordingReporter reporter;
  // Counts the reads made by one check as the difference in the running total, so 0 means the
  // check was skipped.
  const auto readsOfCheck = [&](const char* separator) {
    const int before = texts.reads;
    CheckParameters(parameters, texts, reporter, separator);
    return texts.reads - before;
  };
  EXPECT_EQ(readsOfCheck("."), 7);
  EXPECT_EQ(readsOfCheck("."), 0);
  // A skipped check must still return the result of the pass it stands for.
  EXPECT_TRUE(CheckParameters(parameters, texts, reporter, "."));
  // 0.5 is no number under ",": the values read last pass, with two messages.
  EXPECT_GT(readsOfCheck(","), 0);
  // Same texts and separator as the check before, but that one reported messages, so it must not
  // be skipped.
  EXPECT_GT(readsOfCheck(","), 0);
  EXPECT_GT(readsOfCheck("."), 0);
  texts.Set(Id::A1, "abc");  // kept the value read last: passes, with a message
  EXPECT_GT(readsOfCheck("."), 0);
  EXPECT_GT(readsOfCheck("."), 0);
  EXPECT_EQ(reporter.messages.size(), 6u);  // 2 and 2 under ",", then "abc" twice
  texts.Set(Id::A1, "2");
  EXPECT_GT(readsOfCheck("."), 0);
  EXPECT_EQ(parameters.A1, 2);
  // The check that read "2" was silent, which makes skipping possible again.
  EXPECT_EQ(readsOfCheck("."), 0);
}

// A value written by anything but the check makes the next check read the
// texts again, even of a revision that passed silently.
TEST(CheckParameters, ReadsTextsAgainAfterInitialiseA1) {
  ModelParameters parameters;
  TypedTexts texts(TypedTexts::Revisions::Kept);
  RecordingReporter reporter;
  ASSERT_TRUE(CheckParameters(parameters, texts, reporter, "."));
  // A separate set of texts changes A1 while the revision of the checked texts stays the same, so
  // the revision alone cannot reveal the write.
  TypedTexts other;
  other.Set(Id::A1, "3");
  InitialiseA1(parameters, other, ".");
  ASSERT_EQ(parameters.A1, 3);
  EXPECT_TRUE(CheckParameters(parameters, texts, reporter, "."));
  // Back to the start text's 1. A skipped check would have left the 3 in place.
  EXPECT_EQ(parameters.A1, 1);
}

// Unlike CheckParameters, this lets a ConvertError reach the caller and takes no reporter. It
// reads A1 alone, so Acrit keeps its initial 0.
TEST(InitialiseA1, ReadsA1Unguarded) {
  ModelParameters parameters;
  TypedTexts texts;
  texts.Set(Id::A1, "2.5");
  InitialiseA1(parameters, texts, ".");
  EXPECT_EQ(parameters.A1, 2.5);
  EXPECT_EQ(parameters.Acrit, 0);
  texts.Set(Id::A1, "x");
  EXPECT_THROW(InitialiseA1(parameters, texts, "."), ConvertError);
}

}  // namespace
}  // namespace inhibition
