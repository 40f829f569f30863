/*
 * Checks the replay of a reaction from given draws, and the reading of such draws from text. The
 * replay tests print to a string through ReplayWith and cut it up again with ReplayPrint, so that
 * numbers rather than layout are compared. One worked example of four draws is the base: tests
 * shorten it, lengthen it, or change a draw, the start level or the decimal separator. The
 * collected tests run the same input into text and into values and want both equal. The ReadDraws
 * tests feed strings, or a stream that fails, and check the numbers read or the message of the
 * refusal.
 */
#include "study/runs/replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "study/common/data_text.h"
#include "study/common/parameter_texts.h"
#include "study/common/stream_ports.h"
#include "support/text_fields.h"

namespace inhibition::study {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::Lines;

// The worked reaction: default parameters, two passes.
const std::vector<double> kWorkedDraws = {0.03125, 0.25, 0.03125, 0.25};

// Each line takes one draw: 0.03125 lifts 5 to 7.5, 0.25 lowers that by 2 ln 4 = 2.7726 to 4.7274,
// and the next 0.03125 lifts it to 7.2274. The fourth draw is used up as well but shows no line,
// because the reaction completes there.
const std::vector<std::string> kWorkedLines = {
    "N=     1 K=     1 Y-Begin=5.000 Y-End=7.500 WTerm=2.500 XValue=2.500 YValue=7.500 asom=2.500",
    "N=     1 K=     2 Y-Begin=7.500 Y-End=4.727 DTerm=2.773 XValue=5.273 YValue=4.727 asom=2.500",
    "N=     2 K=     1 Y-Begin=4.727 Y-End=7.227 WTerm=2.500 XValue=7.773 YValue=7.227 asom=5.136"};

struct Point {
  double x;
  double y;
};

// The replay output cut into its parts.
struct ReplayPrint {
  std::vector<std::string> traceLines;
  std::vector<Point> points;
  std::vector<std::string> result;  // "reaction_time,..." and "completion_level,..."

  // Reads the text front to back: trace lines up to an empty line, the header "x,y", points up to
  // the next empty line or the end, then the result. A layout that departs from this order fails
  // the test that builds the object.
  explicit ReplayPrint(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    auto line = lines.begin();
    for (; line != lines.end() && !line->empty(); ++line) traceLines.push_back(*line);
    EXPECT_NE(line, lines.end());
    EXPECT_EQ(*++line, "x,y");
    for (++line; line != lines.end() && !line->empty(); ++line) {
      // The first comma parts x from y, which works because the points keep the full stop even
      // when the trace lines use a decimal comma.
      const auto comma = line->find(',');
      points.push_back({ParseNumber(line->substr(0, comma)).value(),
                        ParseNumber(line->substr(comma + 1)).value()});
    }
    // After a failed reaction the text ends with its points, so result stays empty and tests read
    // that as "no time or level shown". Otherwise line stands on the empty separator, and the
    // result begins one past it.
    if (line != lines.end()) result.assign(line + 1, lines.end());
  }

  double Result(const std::string& name) const {
    for (const std::string& line : result) {
      // The comma belongs to the match, so a name that merely begins with the one asked for is not
      // taken for it.
      if (line.starts_with(name + ",")) return ParseNumber(line.substr(name.size() + 1)).value();
    }
    // FAIL() returns without a value and would not compile in a function that returns a double;
    // ADD_FAILURE() marks the test failed and lets it go on with 0.
    ADD_FAILURE() << "no " << name;
    return 0;
  }
};

struct Replayed {
  ReplayOutcome outcome;
  std::string text;
};

// Runs one replay into a string and hands back its outcome with the text. Without a start the
// reaction begins at the level the parameters give, 5 by default.
Replayed ReplayWith(std::vector<double> draws, std::optional<double> start = std::nullopt,
                    const ParameterTexts& texts = {}, std::string_view separator = ".") {
  std::ostringstream out;
  ReplayText text(out);
  Replayed replayed;
  replayed.outcome = Replay(texts, separator, std::move(draws), start, text);
  replayed.text = out.str();
  return replayed;
}

// The expected coordinates are written to seven decimals, so they may be off by 5e-8; the
// tolerance of 1e-6 covers that rounding.
MATCHER_P2(IsPoint, x, y, "") { return std::abs(arg.x - x) < 1e-6 && std::abs(arg.y - y) < 1e-6; }

TEST(Replay, WorkedExampleShowsLinesPointsTimeAndLevel) {
  const Replayed replayed = ReplayWith(kWorkedDraws);
  ASSERT_FALSE(replayed.outcome.failure);
  EXPECT_EQ(replayed.outcome.unusedDraws, 0u);
  const ReplayPrint print(replayed.text);
  EXPECT_EQ(print.traceLines, kWorkedLines);
  // The path is the start, the three steps shown, and an end point that repeats the last step: x =
  // 2.5 + 2.7725887 + 2.5 = 7.7725887.
  EXPECT_THAT(print.points,
              ElementsAre(IsPoint(0, 5), IsPoint(2.5, 7.5), IsPoint(5.2725887, 4.7274113),
                          IsPoint(7.7725887, 7.2274113), IsPoint(7.7725887, 7.2274113)));
  EXPECT_NEAR(print.Result("reaction_time"), 7.7725887, 1e-7);
  EXPECT_NEAR(print.Result("completion_level"), 7.2274113, 1e-7);
  // The reaction time is the x of the last point, exactly.
  EXPECT_EQ(print.Result("reaction_time"), print.points.back().x);
}

// The comma applies to reading the parameter texts as well as to the trace. The points stay with
// the full stop, since a comma already parts their two columns.
TEST(Replay, TraceLinesUseTheDecimalSeparatorAndDataKeepsTheFullStop) {
  ParameterTexts texts;
  texts.Set(ParameterId::C1, "0,5");
  texts.Set(ParameterId::C0, "0,5");
  const Replayed replayed = ReplayWith(kWorkedDraws, std::nullopt, texts, ",");
  const ReplayPrint print(replayed.text);
  ASSERT_EQ(print.traceLines.size(), 3u);
  EXPECT_EQ(print.traceLines[0],
            "N=     1 K=     1 Y-Begin=5,000 Y-End=7,500 WTerm=2,500 XValue=2,500 "
            "YValue=7,500 asom=2,500");
  EXPECT_THAT(replayed.text, HasSubstr("\n2.5,7.5\n"));
}

// The start is the completion level of the worked example, as if this reaction followed that one.
// The point carries it in full, while the trace line rounds it to 7.227.
TEST(Replay, GivenStartLevelStartsThereInsteadOfY0) {
  const ReplayPrint print(ReplayWith(kWorkedDraws, 7.2274113).text);
  ASSERT_FALSE(print.points.empty());
  EXPECT_THAT(print.points.front(), IsPoint(0, 7.2274113));
  EXPECT_THAT(print.traceLines.front(), HasSubstr(" Y-Begin=7.227 "));
}

// Three draws cover the three steps but not the fourth draw that completes the reaction. So there
// are four points, the start and three steps, without the repeated end point and without a result.
TEST(Replay, RunningOutOfDrawsEndsTheReactionAfterWhatItShowed) {
  const Replayed replayed = ReplayWith({0.03125, 0.25, 0.03125});
  EXPECT_EQ(replayed.outcome.failure,
            "the draws ran out: the reaction needs more than the 3 given");
  const ReplayPrint print(replayed.text);
  EXPECT_THAT(print.traceLines, ElementsAre(kWorkedLines[0], kWorkedLines[1], kWorkedLines[2]));
  EXPECT_EQ(print.points.size(), 4u);
  EXPECT_TRUE(print.result.empty());
}

// The zero is the second draw, the first one used for a decline. The step before it stays shown,
// and the failing step adds neither a line nor a point.
TEST(Replay, ZeroDrawForAStepOfDeclineIsADivisionByZero) {
  const Replayed replayed = ReplayWith({0.03125, 0.0});
  EXPECT_EQ(replayed.outcome.failure, "Floating point division by zero.");
  const ReplayPrint print(replayed.text);
  EXPECT_THAT(print.traceLines, ElementsAre(kWorkedLines[0]));
  EXPECT_THAT(print.points, ElementsAre(IsPoint(0, 5), IsPoint(2.5, 7.5)));
  EXPECT_TRUE(print.result.empty());
}

TEST(Replay, DrawsLeftOverAreCounted) {
  std::vector<double> draws = kWorkedDraws;
  draws.push_back(0.5);
  EXPECT_EQ(ReplayWith(draws).outcome.unusedDraws, 1u);
}

// A replay collected as values holds what its text shows, number for
// number: a completed reaction, one that failed, and one whose path goes
// back before its start.
struct CollectedCase {
  const char* name;
  std::vector<double> draws;
  std::optional<double> start;
  ParameterTexts texts;
};

// GoogleTest finds this by the namespace of the type and prints the case's name instead of the
// bytes of the object.
void PrintTo(const CollectedCase& c, std::ostream* os) { *os << c.name; }

// M is set to 9 so that the start of 9.5 in the StartAboveM case lies above it.
ParameterTexts AboveM() {
  ParameterTexts texts;
  texts.Set(ParameterId::A1, "2");
  texts.Set(ParameterId::M, "9");
  return texts;
}

class CollectedReplay : public ::testing::TestWithParam<CollectedCase> {};

// Compares numbers with exact equality, so the printed text must carry enough digits to parse back
// to the same double. Rounding in either receiver would show here.
TEST_P(CollectedReplay, HoldsWhatTheTextShows) {
  const CollectedCase& given = GetParam();
  const Replayed replayed = ReplayWith(given.draws, given.start, given.texts);
  const ReplayPrint print(replayed.text);
  ReplayCollector collector;
  const ReplayOutcome outcome = Replay(given.texts, ".", given.draws, given.start, collector);
  EXPECT_EQ(outcome.failure, replayed.outcome.failure);
  EXPECT_EQ(outcome.unusedDraws, replayed.outcome.unusedDraws);
  const ReplayRecord& record = collector.record;
  EXPECT_EQ(record.trace, print.traceLines);
  // Sizes are asserted before the loop, since a shorter record would be indexed past its end.
  ASSERT_EQ(record.x.size(), print.points.size());
  ASSERT_EQ(record.y.size(), print.points.size());
  for (std::size_t i = 0; i < print.points.size(); ++i) {
    EXPECT_EQ(record.x[i], print.points[i].x) << "point " << i;
    EXPECT_EQ(record.y[i], print.points[i].y) << "point " << i;
  }
  // A failed reaction must leave both values unset rather than zero, which could pass for a real
  // result.
  if (print.result.empty()) {
    EXPECT_FALSE(record.reactionTime);
    EXPECT_FALSE(record.completionLevel);
  } else {
    EXPECT_EQ(record.reactionTime, print.Result("reaction_time"));
    EXPECT_EQ(record.completionLevel, print.Result("completion_level"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replays, CollectedReplay,
    ::testing::Values(
        CollectedCase{"Completed", kWorkedDraws, std::nullopt, {}},
        CollectedCase{"DrawsRanOut", {0.03125, 0.25, 0.03125}, std::nullopt, {}},
        CollectedCase{"StartAboveM", {0.5, 0.25, 0.7, 0.1, 0.9, 0.3, 0.99, 0.01}, 9.5, AboveM()}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks around a number, a carriage return and an empty line are skipped, so six lines give five
// draws. 0x1.fffffffep-1 is 1 - 2^-32, just below the excluded 1.
TEST(ReadDraws, ReadsDecimalAndHexadecimalDrawsOneALine) {
  std::istringstream in("0.03125\n  0x1p-2 \r\n\n0\n0x1.fffffffep-1\n9.5e-1\n");
  EXPECT_THAT(ReadDraws(in), ElementsAre(0.03125, 0.25, 0.0, 1 - 0x1p-32, 0.95));
}

class BadDrawLine : public ::testing::TestWithParam<std::string> {};

TEST_P(BadDrawLine, IsRefusedWithItsLineNumber) {
  std::istringstream in("0.5\n" + GetParam() + "\n0.25\n");
  try {
    ReadDraws(in);
    FAIL() << "read " << GetParam();
  } catch (const DrawsError& error) {
    EXPECT_THAT(error.what(), HasSubstr("line 2 "));
  }
}

// Several of these are valid numbers outside [0, 1), such as 0x1p0 = 1. The 5000 zeros would read
// as 0 but are too long a line, and the three NUL bytes are built by count because a literal would
// end at the first.
INSTANTIATE_TEST_SUITE_P(OutsideTheUnitIntervalOrNotNumbers, BadDrawLine,
                         ::testing::Values("1", "1.0", "0x1p0", "-0.25", "2e3", "abc", "0.5x",
                                           "0,5", "0.5 0.25", "+0.5", "--0.5", "nan", "inf", "0x",
                                           ".", std::string(5000, '0'), std::string(3, '\0')));

// "0." and 1022 zeros make 1024 bytes, the longest line accepted; the OverLongLine case below
// refuses 1025.
TEST(ReadDraws, TakesALastLineWithoutBreakAndLinesUpToTheBound) {
  std::istringstream in("0.25\n0." + std::string(1022, '0') + "\n0x1p-1");
  EXPECT_THAT(ReadDraws(in), ElementsAre(0.25, 0.0, 0.5));
}

// What a refusal says of the line: its number, counted in 64 bits, and an
// excerpt that puts no control byte, no long line and no raw byte beyond
// ASCII on the terminal.
struct RefusedDraws {
  const char* name;
  std::string input;
  std::uint64_t firstLine;
  std::string message;
};

void PrintTo(const RefusedDraws& c, std::ostream* os) { *os << c.name; }

class RefusedDrawLine : public ::testing::TestWithParam<RefusedDraws> {};

TEST_P(RefusedDrawLine, IsQuotedShortAndEscaped) {
  std::istringstream in(GetParam().input);
  try {
    ReadDraws(in, GetParam().firstLine);
    FAIL() << "read";
  } catch (const DrawsError& error) {
    EXPECT_EQ(error.what(), GetParam().message);
  }
}

const std::string kNotADraw = " of the draws is not a number in [0, 1): ";

// Excerpts stop after 40 bytes of input: "0.5" and 37 x, then dots. The NUL literal is split so
// that "\0" and "5" do not merge into one octal escape. Empty lines count, so a first line of
// 2147483646 puts the bad third line at 2147483648. Blanks alone are refused too once the line is
// over-long.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedDrawLine,
    ::testing::Values(
        RefusedDraws{"PlainText", "0.5\n1.25\n", 1, "line 2" + kNotADraw + "1.25"},
        RefusedDraws{"EscapeSequence", "\x1b[2J\x1b]0;title\x07", 1,
                     "line 1" + kNotADraw + "\\x1b[2J\\x1b]0;title\\x07"},
        RefusedDraws{"NulAndBackslash",
                     std::string("0.\0"
                                 "5\\",
                                 5),
                     1, "line 1" + kNotADraw + "0.\\x005\\\\"},
        RefusedDraws{"BeyondAscii", "0\xC3\xA9\xFF", 1, "line 1" + kNotADraw + "0\\xc3\\xa9\\xff"},
        RefusedDraws{"LongBadLine", "0.5" + std::string(100, 'x'), 1,
                     "line 1" + kNotADraw + "0.5" + std::string(37, 'x') + "..."},
        RefusedDraws{
            "OverLongLine", "0.5\n" + std::string(1025, '7') + "\n", 1,
            "line 2 of the draws is longer than 1024 bytes: " + std::string(40, '7') + "..."},
        RefusedDraws{
            "OverLongBlanks", std::string(4096, ' ') + "\n0.5\n", 1,
            "line 1 of the draws is longer than 1024 bytes: " + std::string(40, ' ') + "..."},
        RefusedDraws{"LineNumberPastThirtyTwoBits", "0.5\n\n2\n", 2147483646,
                     "line 2147483648" + kNotADraw + "2"},
        RefusedDraws{"LargestLineNumber", "x", 18446744073709551615u,
                     "line 18446744073709551615" + kNotADraw + "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// An input that fails after its first line, as a disk that cannot be read.
class FailingInput : public std::streambuf {
 public:
  // The end pointer leaves out the closing NUL, so four bytes are read before underflow is called.
  // The body runs after text_ has been initialised, so the pointers refer to filled memory.
  FailingInput() { setg(text_, text_, text_ + 4); }

 protected:
  int_type underflow() override {
    // errno is set before the throw because the expected message ends with the system's text for
    // EIO.
    errno = EIO;
    throw std::ios_base::failure("cannot read");
  }

 private:
  char text_[5] = "0.5\n";
};

// The first line is a good draw, so treating the failure as an ordinary end of input would return
// one draw and hide that the rest was lost.
TEST(ReadDraws, AReadErrorIsReportedAsSuch) {
  FailingInput failing;
  std::istream in(&failing);
  try {
    ReadDraws(in);
    FAIL() << "read";
  } catch (const DrawsError& error) {
    EXPECT_STREQ(error.what(), "cannot read the draws: Input/output error");
  }
}

}  // namespace
}  // namespace inhibition::study
