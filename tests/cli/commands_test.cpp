/*
 * Drives the inhibition-sim command line with string streams in place of the terminal and checks
 * three things of a run: exit status, standard output and standard error. Tables of parameter
 * texts, refused command lines and help requests feed parameterized tests, so a new case is a new
 * row; single tests cover what needs its own setup. Most runs go through RunTool, while tests that
 * need a locale's separator or a throwing output stream build a Console and call RunCommandLine
 * directly. Later tests replay short lists of draws or compare two runs of one seed, so they can
 * state which rows and messages must appear.
 */
#include "cli/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/options.h"
#include "study/engine/run_limits.h"
#include "study/engine/seeds.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::RunTool;
using ::testing::StartsWith;

// Four draws, one a line. With the start values a replay uses all four and finishes in two passes,
// which the tests on leftover draws and on pass limits rely on. Changing a draw or adding one
// breaks their expected texts and counts.
const std::string kWorkedDraws = "0.03125\n0.25\n0.03125\n0.25\n";

// Parameter texts that fail the check, with the window's messages in order.
struct BadTexts {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits, without blanks or dashes.
  std::string name;
  // Added to both a series and a replay command line, so a row can hold only options that both
  // commands know.
  std::vector<std::string> options;
  // The whole of standard error, a line an entry. A message that is missing, extra or out of order
  // fails the row.
  std::vector<std::string> messages;
};

class FailedCheck : public ::testing::TestWithParam<BadTexts> {};

// A row makes two runs, one a command, and both must print the same messages. Standard output
// stays empty although the draws given to replay are good, which shows that the parameters are
// checked before a reaction writes anything.
TEST_P(FailedCheck, PrintsTheWindowsMessagesAndNoData) {
  for (const char* command : {"series", "replay"}) {
    std::vector<std::string> arguments = {command, "--draws", "-"};
    // series refuses --draws as an unknown option, so the list is replaced rather than extended.
    // The conversion to std::string makes this a comparison of texts; comparing the two char
    // pointers would compare addresses.
    if (std::string(command) == "series") arguments = {command, "--seed", "1"};
    // The row's options go last because the command has to be the first argument.
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const testing::Run run = RunTool(arguments, kWorkedDraws);
    EXPECT_EQ(run.status, kExitUsage) << command;
    EXPECT_THAT(run.ErrLines(), ElementsAreArray(GetParam().messages)) << command;
    EXPECT_EQ(run.out, "") << command;
  }
}

// The messages follow the order A, a1, a0, c1, c0, M, y0. A text that does not convert leaves the
// creation value, which is then checked too: for A that gives a second message, for a1 it does
// not. With M at 0 the start value 5 of y0 is above it, hence two messages. 1e-400 underflows to 0
// and fails as 0 does, while 1e400 ends the check at c1, so the bad M after it goes unreported.
// Under a comma only c1 and c0 fail, as their start texts are "0.5".
INSTANTIATE_TEST_SUITE_P(
    Texts, FailedCheck,
    ::testing::Values(
        BadTexts{"CeilingZero", {"--M", "0"}, {"M less then or equal to 0", "Y0 larger then M"}},
        BadTexts{
            "LettersForA", {"--A", "abc"}, {"Ongeldige waarde: abc", "A less then or equal to 0"}},
        BadTexts{"EmptyA", {"--A="}, {"Ongeldige waarde: ", "A less then or equal to 0"}},
        BadTexts{"NegativeZeroA0", {"--a0", "-0"}, {"A0 less then or equal to 0"}},
        BadTexts{"UnderflowToZeroC0", {"--c0", "1e-400"}, {"C0 less then or equal to 0"}},
        BadTexts{
            "NegativeCeiling", {"--M", "-1"}, {"M less then or equal to 0", "Y0 larger then M"}},
        BadTexts{"Y0AboveM", {"--y0", "10.5"}, {"Y0 larger then M"}},
        BadTexts{
            "OverflowEndsTheCheck",
            {"--A", "abc", "--c1", "1e400", "--M", "0"},
            {"Ongeldige waarde: abc", "A less then or equal to 0", "Floating point overflow."}},
        BadTexts{"CommaSeparatorWithStartTexts",
                 {"--decimal-separator", ","},
                 {"Ongeldige waarde: 0.5", "C1 less then or equal to 0", "Ongeldige waarde: 0.5",
                  "C0 less then or equal to 0",
                  "inhibition-sim: c1 and c0 have texts with '.' while the decimal separator is "
                  "',': --decimal-separator . reads them"}},
        BadTexts{"CommaSeparatorWithOneStartText",
                 {"--decimal-separator", ",", "--c1", "0,5", "--M", "0"},
                 {"Ongeldige waarde: 0.5", "C0 less then or equal to 0",
                  "M less then or equal to 0", "Y0 larger then M",
                  "inhibition-sim: c0 has a text with '.' while the decimal separator is ',': "
                  "--decimal-separator . reads them"}},
        BadTexts{"ControlBytesAndInvalidUtf8Escaped",
                 {"--A", "\x1b]0;title\x07\xff\xc3\xa9", "--a1", "\xc2\x9b"},
                 {"Ongeldige waarde: \\x1b]0;title\\x07\\xff\xc3\xa9", "A less then or equal to 0",
                  "Ongeldige waarde: \\xc2\\x9b"}},
        BadTexts{"LettersEverywhere",
                 {"--A", "x", "--a1", "x", "--a0", "x", "--c1", "x", "--c0", "x", "--M", "x",
                  "--y0", "x"},
                 {"Ongeldige waarde: x", "A less then or equal to 0", "Ongeldige waarde: x",
                  "Ongeldige waarde: x", "A0 less then or equal to 0", "Ongeldige waarde: x",
                  "C1 less then or equal to 0", "Ongeldige waarde: x", "C0 less then or equal to 0",
                  "Ongeldige waarde: x", "M less then or equal to 0", "Ongeldige waarde: x"}}),
    [](const auto& info) { return info.param.name; });

// The counterpart of the LettersForA row: a bad text alone does not stop the run, only a value
// that fails its check does.
TEST(ParameterCheck, TextThatDoesNotConvertKeepsTheCreationValueAndRuns) {
  // a1 keeps 1.0 from the window's creation: the stationary mean stays 10.
  const testing::Run run = RunTool({"series", "--seed", "1", "--reactions", "3", "--a1", "abc"});
  EXPECT_EQ(run.status, kExitOk);
  // The message comes first on standard error, before the report of the run that follows it.
  EXPECT_THAT(run.ErrLines().front(), "Ongeldige waarde: abc");
  EXPECT_THAT(run.err, HasSubstr("stationary mean: 10\n"));
  // One header line and a row for each of the 3 reactions.
  EXPECT_EQ(run.OutLines().size(), 4u);
}

// The separator works both ways: "0,5" is read as 0.5 and the trace prints 5,000. It does not
// reach the draws, which are still written with a full stop and read as such. Both c1 and c0 must
// be given, since their start texts would fail under a comma.
TEST(ParameterCheck, CommaTextsPassWithACommaSeparator) {
  const testing::Run run =
      RunTool({"replay", "--draws", "-", "--decimal-separator", ",", "--c1", "0,5", "--c0", "0,5"},
              kWorkedDraws);
  EXPECT_EQ(run.status, kExitOk);
  // Empty also because the run uses all four draws; a leftover draw would be reported here.
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(run.out, StartsWith("N=     1 K=     1 Y-Begin=5,000 Y-End=7,500 "));
}

// The last member of the Console is the separator of the locale. When it, and not the option, is
// the source of the comma, the hint adds "the locale's", so that a user who typed no separator
// learns where it came from.
TEST(ParameterCheck, StartTextsUnderTheLocalesCommaNameTheSeparatorOption) {
  std::istringstream in;
  std::ostringstream out, err;
  const Console console{in, out, err, false, ","};
  EXPECT_EQ(RunCommandLine(std::vector<std::string>{"series", "--seed", "1"}, console), kExitUsage);
  EXPECT_THAT(err.str(), ::testing::EndsWith("inhibition-sim: c1 and c0 have texts with '.' while "
                                             "the decimal separator is ',', the locale's: "
                                             "--decimal-separator . reads them\n"));
}

// In a sweep bad parameter values belong to a point of the grid and not to the command line. The
// sweep therefore runs on, counts the point as failed and ends with kExitFailed, where series ends
// with kExitUsage for the same texts. The hint about the separator comes last, after the report.
TEST(ParameterCheck, SweepPointsFailedUnderACommaNameTheSeparatorOption) {
  const testing::Run run =
      RunTool({"sweep", "--seed", "1", "--reactions", "2", "--decimal-separator", ","});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_THAT(run.err, ::testing::EndsWith("points that failed: 1\nseed: 1\ninhibition-sim: c1 "
                                           "and c0 have texts with '.' while the decimal "
                                           "separator is ',': --decimal-separator . reads them\n"));
}

// No --decimal-separator is given here, so the comma of the Console has to be used for reading c1
// and c0 as well as for printing 5,000.
TEST(ParameterCheck, NonFullStopSeparatorComesFromTheLocaleUnlessOverridden) {
  std::istringstream in(kWorkedDraws);
  std::ostringstream out, err;
  const Console console{in, out, err, false, ","};
  EXPECT_EQ(RunCommandLine(
                std::vector<std::string>{"replay", "--draws", "-", "--c1", "0,5", "--c0", "0,5"},
                console),
            kExitOk);
  EXPECT_THAT(out.str(), StartsWith("N=     1 K=     1 Y-Begin=5,000 "));
}

// Command lines that cannot run: one line on standard error, status 2.
const std::string kSeparatorRefusal =
    "--decimal-separator: needs one character other than a digit, a sign, E, a blank or a "
    "control character, not ";

struct Refusal {
  std::string name;
  // The command line without the tool's name; an empty list stands for a call without arguments.
  std::vector<std::string> arguments;
  std::string message;  // after "inhibition-sim: "
};

class Usage : public ::testing::TestWithParam<Refusal> {};

// Compares standard error as a whole, with the tool's name in front and one line break at the end,
// so a second message or a lost line break fails the row as well.
TEST_P(Usage, IsRefusedInOneLineThatSaysWhy) {
  const testing::Run run = RunTool(GetParam().arguments);
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err, "inhibition-sim: " + GetParam().message + "\n");
  EXPECT_EQ(run.out, "");
}

// Numbers are tried just outside their limits: 0 and 1025 jobs for 1 to 1024, 2147483648 reactions
// (2^31), seed 4294967296 (2^32) and 9223372036854775808 passes (2^63). The large grid has 1000
// values of a1 times 1001 of M, so 1001000 points, just over 1000000. The separators include UTF-8
// that is cut short, overlong (c0 ae) or a surrogate (ed a0 80), and control characters, one of
// them of two bytes (c2 85). Refused bytes are quoted as \x escapes, so the message stays on one
// line.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, Usage,
    ::testing::Values(
        Refusal{
            "NoCommand",
            {},
            "missing command: series, sweep, replay, summarize or fit (see inhibition-sim --help)"},
        Refusal{"UnknownCommand",
                {"simulate"},
                "unknown command 'simulate' (see inhibition-sim --help)"},
        Refusal{
            "OptionBeforeTheCommand",
            {"--seed", "1", "series"},
            "the command (series, sweep, replay, summarize or fit) comes first (see inhibition-sim "
            "--help)"},
        Refusal{"UnknownOption",
                {"series", "--frobnicate"},
                "unknown option '--frobnicate' for series (see inhibition-sim --help)"},
        Refusal{"ShortOption",
                {"series", "-j", "2"},
                "unknown option '-j' for series (see inhibition-sim --help)"},
        Refusal{"StrayArgument",
                {"series", "stray"},
                "unexpected argument 'stray' for series (see inhibition-sim --help)"},
        Refusal{"OptionOfWrongCase",
                {"series", "--a"},
                "unknown option '--a' for series (see inhibition-sim --help)"},
        Refusal{"NoJobs",
                {"series", "--jobs", "0"},
                "--jobs: needs a whole number from 1 to 1024, not '0' (see inhibition-sim --help)"},
        Refusal{
            "TooManyJobs",
            {"series", "--jobs", "1025"},
            "--jobs: needs a whole number from 1 to 1024, not '1025' (see inhibition-sim --help)"},
        Refusal{
            "JobsNotANumber",
            {"series", "--jobs", "two"},
            "--jobs: needs a whole number from 1 to 1024, not 'two' (see inhibition-sim --help)"},
        Refusal{"NoSeries",
                {"series", "--series", "0"},
                "--series: needs a whole number from 1 to 4294967295, not '0' (see inhibition-sim "
                "--help)"},
        Refusal{"SeriesNotWhole",
                {"series", "--series", "1.5"},
                "--series: needs a whole number from 1 to 4294967295, not '1.5' (see "
                "inhibition-sim --help)"},
        Refusal{"TooManyReactions",
                {"series", "--reactions", "2147483648"},
                "--reactions: needs a whole number from 1 to 2147483647, not '2147483648' (see "
                "inhibition-sim --help)"},
        Refusal{"NegativeSeed",
                {"series", "--seed", "-1"},
                "--seed: needs a whole number from 0 to 4294967295, not '-1' (see inhibition-sim "
                "--help)"},
        Refusal{"SeedBeyond32Bits",
                {"series", "--seed", "4294967296"},
                "--seed: needs a whole number from 0 to 4294967295, not '4294967296' (see "
                "inhibition-sim --help)"},
        Refusal{"SeedWithoutValue",
                {"series", "--seed"},
                "--seed: 1 required N missing (see inhibition-sim --help)"},
        Refusal{"DrawsForSeries",
                {"series", "--draws", "x"},
                "unknown option '--draws' for series (see inhibition-sim --help)"},
        Refusal{"SeparatorOfTwoCharacters",
                {"series", "--decimal-separator", ".."},
                kSeparatorRefusal + "'..' (see inhibition-sim --help)"},
        Refusal{"EmptySeparator",
                {"series", "--decimal-separator="},
                kSeparatorRefusal + "'' (see inhibition-sim --help)"},
        Refusal{"DigitAsSeparator",
                {"series", "--decimal-separator", "1"},
                kSeparatorRefusal + "'1' (see inhibition-sim --help)"},
        Refusal{"ExponentAsSeparator",
                {"series", "--decimal-separator", "e"},
                kSeparatorRefusal + "'e' (see inhibition-sim --help)"},
        Refusal{
            "ReplayWithoutDraws", {"replay"}, "--draws is required (see inhibition-sim --help)"},
        Refusal{"SeedForReplay",
                {"replay", "--draws", "-", "--seed", "1"},
                "unknown option '--seed' for replay (see inhibition-sim --help)"},
        Refusal{"StartNotANumber",
                {"replay", "--draws", "-", "--start", "high"},
                "--start: needs a number such as 7.25, not 'high' (see inhibition-sim --help)"},
        Refusal{"DrawsUnreadable",
                {"replay", "--draws", "/no/such/dir/draws"},
                "cannot read '/no/such/dir/draws': No such file or directory"},
        Refusal{"OutputInNoFolder",
                {"series", "--output", "/no/such/dir/out.csv"},
                "cannot write '/no/such/dir/out.csv': No such file or directory"},
        Refusal{"ShardZero",
                {"series", "--seed", "1", "--shard", "0/3"},
                "--shard: needs I/N, whole numbers with 1 <= I <= N such as 2/8, not '0/3' (see "
                "inhibition-sim --help)"},
        Refusal{"ShardBeyondItsCount",
                {"series", "--seed", "1", "--shard", "4/3"},
                "--shard: needs I/N, whole numbers with 1 <= I <= N such as 2/8, not '4/3' (see "
                "inhibition-sim --help)"},
        Refusal{"ShardNotNumbers",
                {"series", "--seed", "1", "--shard", "x/y"},
                "--shard: needs I/N, whole numbers with 1 <= I <= N such as 2/8, not 'x/y' (see "
                "inhibition-sim --help)"},
        Refusal{"ShardWithoutSeed",
                {"series", "--shard", "1/3"},
                "--shard requires --seed (see inhibition-sim --help)"},
        Refusal{
            "SummarizeWithoutFiles", {"summarize"}, "FILE is required (see inhibition-sim --help)"},
        Refusal{
            "RangeStepZero", {"sweep", "--c1", "1:2:0"}, "--c1: the range '1:2:0' has a step of 0"},
        Refusal{"RangeAwayFromStop",
                {"sweep", "--c1", "1:2:-1"},
                "--c1: the range '1:2:-1' steps away from its stop"},
        Refusal{"RangeNotNumbers",
                {"sweep", "--c1", "a:b:c"},
                "--c1: the range 'a:b:c' has 'a', which is not a number"},
        Refusal{"ListWithEmptyText",
                {"sweep", "--c1", "0.1,,0.5"},
                "--c1: the list '0.1,,0.5' has an empty text"},
        Refusal{"GridTooLarge",
                {"sweep", "--a1", "1:1000:1", "--M", "1:1001:1"},
                "the grid has more than 1000000 points, from the values of --A to --M"},
        Refusal{"SweepShardZero",
                {"sweep", "--seed", "1", "--shard", "0/3"},
                "--shard: needs I/N, whole numbers with 1 <= I <= N such as 2/8, not '0/3' (see "
                "inhibition-sim --help)"},
        Refusal{"SweepShardBeyondItsCount",
                {"sweep", "--seed", "1", "--shard", "4/3"},
                "--shard: needs I/N, whole numbers with 1 <= I <= N such as 2/8, not '4/3' (see "
                "inhibition-sim --help)"},
        Refusal{"SweepShardNotNumbers",
                {"sweep", "--seed", "1", "--shard", "x/y"},
                "--shard: needs I/N, whole numbers with 1 <= I <= N such as 2/8, not 'x/y' (see "
                "inhibition-sim --help)"},
        Refusal{"TraceForSweep",
                {"sweep", "--trace", "t"},
                "unknown option '--trace' for sweep (see inhibition-sim --help)"},
        Refusal{"ColonSeparatorForSweep",
                {"sweep", "--decimal-separator", ":"},
                "--decimal-separator: ':' separates the numbers of a range in a sweep"},
        Refusal{"HistogramsInNoFolder",
                {"sweep", "--histograms", "/proc/no/such"},
                "cannot make the folder '/proc/no/such': No such file or directory"},
        Refusal{"SeedForSummarize",
                {"summarize", "-", "--seed", "1"},
                "unknown option '--seed' for summarize (see inhibition-sim --help)"},
        Refusal{"NoPasses",
                {"series", "--max-passes", "0"},
                "--max-passes: needs a whole number from 1 to 9223372036854775807, not '0' (see "
                "inhibition-sim --help)"},
        Refusal{"PassesNotWhole",
                {"replay", "--draws", "-", "--max-passes", "1e6"},
                "--max-passes: needs a whole number from 1 to 9223372036854775807, not '1e6' (see "
                "inhibition-sim --help)"},
        Refusal{"PassesBeyond63Bits",
                {"series", "--max-passes", "9223372036854775808"},
                "--max-passes: needs a whole number from 1 to 9223372036854775807, not "
                "'9223372036854775808' (see inhibition-sim --help)"},
        Refusal{"SeparatorCutShort",
                {"series", "--decimal-separator", "\xc3("},
                kSeparatorRefusal + "'\\xc3(' (see inhibition-sim --help)"},
        Refusal{"SeparatorOfALoneLeadByte",
                {"series", "--decimal-separator", "\xc3"},
                kSeparatorRefusal + "'\\xc3' (see inhibition-sim --help)"},
        Refusal{"SeparatorOfAnInvalidByte",
                {"series", "--decimal-separator", "\xff"},
                kSeparatorRefusal + "'\\xff' (see inhibition-sim --help)"},
        Refusal{"SeparatorOfAnOverlongForm",
                {"series", "--decimal-separator", "\xc0\xae"},
                kSeparatorRefusal + "'\\xc0\\xae' (see inhibition-sim --help)"},
        Refusal{"LineBreakAsSeparator",
                {"series", "--decimal-separator", "\n"},
                kSeparatorRefusal + "'\\x0a' (see inhibition-sim --help)"},
        Refusal{"TabAsSeparator",
                {"series", "--decimal-separator", "\t"},
                kSeparatorRefusal + "'\\x09' (see inhibition-sim --help)"},
        Refusal{"NextLineAsSeparator",
                {"series", "--decimal-separator", "\xc2\x85"},
                kSeparatorRefusal + "'\\xc2\\x85' (see inhibition-sim --help)"},
        Refusal{"SeparatorOfASurrogate",
                {"series", "--decimal-separator", "\xed\xa0\x80"},
                kSeparatorRefusal + "'\\xed\\xa0\\x80' (see inhibition-sim --help)"},
        Refusal{"NoSeconds",
                {"series", "--max-seconds", "0"},
                "--max-seconds: needs a number of seconds above 0 such as 90, not '0' (see "
                "inhibition-sim --help)"},
        Refusal{"NegativeSeconds",
                {"sweep", "--max-seconds", "-1"},
                "--max-seconds: needs a number of seconds above 0 such as 90, not '-1' (see "
                "inhibition-sim --help)"},
        Refusal{"SecondsNotANumber",
                {"replay", "--draws", "-", "--max-seconds", "soon"},
                "--max-seconds: needs a number of seconds above 0 such as 90, not 'soon' (see "
                "inhibition-sim --help)"},
        Refusal{"TwoCommands",
                {"series", "sweep"},
                "unexpected argument 'sweep' for series (see inhibition-sim --help)"},
        Refusal{
            "OptionWithoutCommand",
            {"--seed", "1"},
            "the command (series, sweep, replay, summarize or fit) comes first (see inhibition-sim "
            "--help)"},
        Refusal{"SeedTwice",
                {"series", "--seed", "1", "--seed", "2"},
                "--seed is given 2 times; it takes one value (see inhibition-sim --help)"},
        Refusal{"ParameterThrice",
                {"replay", "--draws", "-", "--A", "1", "--A=2", "--A", "3"},
                "--A is given 3 times; it takes one value (see inhibition-sim --help)"},
        Refusal{"OptionWithControlBytes",
                {"series", "--jobs", "\x1b[2J"},
                "--jobs: needs a whole number from 1 to 1024, not '\\x1b[2J' (see "
                "inhibition-sim --help)"},
        Refusal{"StrayArgumentForSweep",
                {"sweep", "stray"},
                "unexpected argument 'stray' for sweep (see inhibition-sim --help)"}),
    [](const auto& info) { return info.param.name; });

// The byte c3 announces a second byte, but a bracket follows, so the text is not one character. In
// the message the stray byte becomes the four characters \xc3, while the bracket is printable and
// stays as it is.
TEST(Usage, RefusedSeparatorIsQuotedEscaped) {
  const testing::Run run = RunTool({"series", "--decimal-separator", "\xc3("});
  EXPECT_EQ(run.err,
            "inhibition-sim: " + kSeparatorRefusal + "'\\xc3(' (see inhibition-sim --help)\n");
}

// The bytes c2 b7 are one character, the middle dot, so the length that counts is in characters
// and not in bytes.
TEST(Usage, OneCharacterOfUtf8IsASeparator) {
  // The literals are split before the 5 because a hex escape takes in every hex digit that
  // follows: written together, the last escape would read as b75 and not fit a char.
  const testing::Run run =
      RunTool({"replay", "--draws", "-", "--decimal-separator", "\xc2\xb7", "--c1",
               "0\xc2\xb7"
               "5",
               "--c0",
               "0\xc2\xb7"
               "5"},
              kWorkedDraws);
  EXPECT_EQ(run.status, kExitOk) << run.err;
}

// The first draw is good and only the second lies outside [0, 1). That nothing is printed shows
// that the draws are checked before the replay starts. Lines are counted from 1.
TEST(Usage, BadDrawsAreRefusedBeforeAnyOutput) {
  const testing::Run run = RunTool({"replay", "--draws", "-"}, "0.25\n1.25\n");
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err, "inhibition-sim: line 2 of the draws is not a number in [0, 1): 1.25\n");
  EXPECT_EQ(run.out, "");
}

TEST(Usage, UnreadableDrawsAreReportedAsSuch) {
  // A directory can be opened for reading and fails only at the first read. That is why this
  // message speaks of the draws, while a path that cannot be opened is named in quotes, as in the
  // DrawsUnreadable row.
  const testing::Run directory = RunTool({"replay", "--draws", "/tmp"});
  EXPECT_EQ(directory.status, kExitUsage);
  EXPECT_EQ(directory.err, "inhibition-sim: cannot read the draws: Is a directory\n");

  // An endless line is refused after its first KiB.
  const testing::Run endless = RunTool({"replay", "--draws", "/dev/zero"});
  EXPECT_EQ(endless.status, kExitUsage);
  std::string excerpt;
  // The excerpt holds the first 40 bytes of the line. A zero byte is shown as the four characters
  // \x00, so 160 characters stand before the dots.
  for (int i = 0; i < 40; ++i) excerpt += "\\x00";
  EXPECT_EQ(endless.err,
            "inhibition-sim: line 1 of the draws is longer than 1024 bytes: " + excerpt + "...\n");
  EXPECT_EQ(endless.out, "");
}

// The help of one command, asked for anywhere on its command line: its own
// options and notes, without another command's.
struct CommandHelp {
  std::string name;
  // The command must come first: the test builds the expected usage line from the first entry.
  std::vector<std::string> arguments;
  // Looked for as plain substrings. The blank after a name such as "--histogram " keeps it from
  // matching a longer one such as "--histograms".
  std::vector<std::string> shown;
  // Also plain substrings, so an entry must not be the beginning of an option that the help does
  // show.
  std::vector<std::string> left_out;
};

class HelpOfACommand : public ::testing::TestWithParam<CommandHelp> {};

// Status 0 and an empty standard error show that the request for help is found before the other
// arguments are judged: the unknown option in the Series row would otherwise be refused with
// status 2.
TEST_P(HelpOfACommand, DocumentsItsOptionsAloneAndWinsOverEverythingElse) {
  const testing::Run run = RunTool(GetParam().arguments);
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(run.out,
              HasSubstr("Usage: inhibition-sim " + GetParam().arguments.front() + " [OPTIONS]"));
  EXPECT_THAT(run.out, HasSubstr("Exit status:"));
  for (const std::string& text : GetParam().shown) EXPECT_THAT(run.out, HasSubstr(text));
  for (const std::string& text : GetParam().left_out) {
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr(text)));
  }
}

// The rows put the request at different places: after an unknown option, alone as -h, after a
// complete replay command line and before a file name. The default pass limit is built from
// kDefaultMaxPasses, so changing the constant does not break the row but a help text that lags
// behind it does.
INSTANTIATE_TEST_SUITE_P(
    Commands, HelpOfACommand,
    ::testing::Values(
        CommandHelp{"Series",
                    {"series", "--frobnicate", "--help"},
                    {"--A ",         "--a1 ",
                     "--a0 ",        "--c1 ",
                     "--c0 ",        "--M ",
                     "--y0 ",        "--series",
                     "--reactions",  "--seed",
                     "--jobs",       "--trace",
                     "--output",     "--summary",
                     "--shard",      "--histogram ",
                     "--max-passes", "--max-seconds",
                     "--precision",  "--decimal-separator",
                     "--help",       "(default " + std::to_string(kDefaultMaxPasses) + ","},
                    {"--draws", "--histograms", "--bounds", "Commands:"}},
        CommandHelp{"Sweep",
                    {"sweep", "-h"},
                    {"--c1 ", "--histograms", "--shard", "--seed", "range start:stop:step"},
                    {"--trace", "--draws", "--data"}},
        CommandHelp{"Replay",
                    {"replay", "--draws", "-", "--help"},
                    {"--c1 ", "--draws", "--start", "--max-passes"},
                    {"--series", "--seed", "--summary", "progress bar"}},
        CommandHelp{"Summarize",
                    {"summarize", "--help", "rows.csv"},
                    {"FILE", "--summary", "written whole"},
                    {"--A ", "--seed", "--output", "parameter options"}},
        CommandHelp{
            "Fit",
            {"fit", "--help"},
            {"--c1 ", "--data", "--column", "--group", "--by", "--shard", "--free", "--bounds",
             "--simulations", "--evaluations", "--bootstrap", "--plot", "--output"},
            {"--trace", "--draws", "--histograms"}}),
    [](const auto& info) { return info.param.name; });

// The help without a command: a screen, the commands a line each, and where
// to read more.
TEST(Usage, HelpWithoutACommandListsTheCommandsOnAScreen) {
  // The third command line would be refused for its missing command; --help takes precedence over
  // that too.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--seed", "1", "--help"}}) {
    const testing::Run run = RunTool(arguments);
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_LE(run.OutLines().size(), 24u);
    EXPECT_THAT(run.out, StartsWith("Usage: inhibition-sim COMMAND [OPTIONS]\n"));
    for (const char* command : {"series", "sweep", "replay", "summarize", "fit"}) {
      // The line break and two blanks before the name, and the blank after it, match a line of the
      // command list and not a mention of the command within a sentence.
      EXPECT_THAT(run.out, HasSubstr("\n  " + std::string(command) + " "));
    }
    EXPECT_THAT(run.out, HasSubstr("\"inhibition-sim COMMAND --help\" shows"));
    // --reactions stands for the options of a single command, which belong in that command's own
    // help.
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("--reactions")));
  }
}

// A stream that refuses every write by throwing, as a stream with
// exceptions enabled does.
class RefusingBuffer : public std::streambuf {
 protected:
  // The buffer has no room of its own, so the first character written already ends up here.
  // Returning eof tells the stream that the write failed, and the stream then sets its badbit.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(LastResort, AnUnforeseenExceptionEndsTheToolInOneLine) {
  RefusingBuffer refusing;
  std::ostream out(&refusing);
  // Turns the badbit into an exception, so the first write of the replay throws from within the
  // command. Without this line the stream would fail silently and the test would not reach the
  // handler.
  out.exceptions(std::ios::badbit);
  std::istringstream in(kWorkedDraws);
  std::ostringstream err;
  // Not a status of the tool, so the check below also fails if an exception escapes before the
  // assignment.
  int status = -1;
  EXPECT_NO_THROW(status = RunCommandLine(std::vector<std::string>{"replay", "--draws", "-"},
                                          Console{in, out, err}));
  EXPECT_EQ(status, kExitFailed);
  // Only the beginning is compared, since the rest is the exception's own text, which differs
  // between standard libraries.
  EXPECT_THAT(err.str(), StartsWith("inhibition-sim: unexpected error: "));
  EXPECT_EQ(testing::Run::Lines(err.str()).size(), 1u);
}

// A pass limit that the first reaction reaches exactly: it completes, and the
// first later reaction that needs more passes ends the run after the rows
// before it, which are those of the run without a limit.
TEST(PassLimit, EndsTheRunAtTheFirstReactionBeyondIt) {
  const std::vector<std::string> run = {"series", "--seed", "11", "--reactions", "40"};
  // The run without a limit supplies the expected rows. The seed is fixed, so the limited run
  // below meets the same reactions in the same order.
  const testing::Run unlimited = RunTool(run);
  ASSERT_EQ(unlimited.status, kExitOk);
  const std::vector<std::string> rows = unlimited.OutLines();
  // Row 0 is the header, so row 1 is the first reaction; its field 5, counted from 0, holds the
  // number of passes. Taking the limit from there makes the first reaction end exactly on it,
  // which shows that the limit itself is still allowed.
  const std::string limit = testing::Fields(rows[1])[5];
  std::size_t beyond = 2;
  // Skips the reactions that fit the limit. Because of the header, the index of a row is also the
  // number of its reaction: if the loop stops at 4, reaction 4 is the one to fail and rows 0 to 3
  // remain, the header and 3 reactions.
  while (beyond < rows.size() &&
         std::stoll(testing::Fields(rows[beyond])[5]) <= std::stoll(limit)) {
    ++beyond;
  }
  // Another seed or fewer reactions might give no such reaction. The test would then have nothing
  // to show, so it stops here.
  ASSERT_LT(beyond, rows.size()) << "no reaction needs more passes than the first";

  std::vector<std::string> limited = run;
  limited.insert(limited.end(), {"--max-passes", limit});
  const testing::Run bounded = RunTool(limited);
  EXPECT_EQ(bounded.status, kExitFailed);
  EXPECT_EQ(bounded.OutLines(), std::vector<std::string>(rows.begin(), rows.begin() + beyond));
  // The report counts completed reactions only, one fewer than the number of the reaction that
  // failed.
  EXPECT_THAT(bounded.err, HasSubstr("reactions: " + std::to_string(beyond - 1) + "\n"));
  EXPECT_THAT(bounded.err,
              ::testing::EndsWith("series 1, reaction " + std::to_string(beyond) +
                                  ": the reaction did not complete within " + limit + " passes\n"));
}

// The worked example needs exactly two passes: a limit of 2 lets it complete and a limit of 1
// stops it halfway.
TEST(PassLimit, EndsAReplayAfterWhatItShowed) {
  const testing::Run completed =
      RunTool({"replay", "--draws", "-", "--max-passes", "2"}, kWorkedDraws);
  EXPECT_EQ(completed.status, kExitOk);
  const testing::Run bounded =
      RunTool({"replay", "--draws", "-", "--max-passes", "1"}, kWorkedDraws);
  EXPECT_EQ(bounded.status, kExitFailed);
  // The whole of standard error: a replay has a single reaction, so no series or reaction number
  // stands in front, and the draws that were not reached are not reported.
  EXPECT_EQ(bounded.err, "the reaction did not complete within 1 passes\n");
  // The first pass of the completed replay: two trace lines, then the first
  // three points of its path.
  const std::vector<std::string> whole = completed.OutLines();
  // Stops the test if the output has another length, since the fixed indexes below would then pick
  // the wrong lines or run past the end.
  ASSERT_EQ(whole.size(), 13u);
  EXPECT_EQ(bounded.OutLines(), (std::vector<std::string>{whole[0], whole[1], "", "x,y", whole[5],
                                                          whole[6], whole[7]}));
}

// A minus after an option that takes a value belongs to the value: -3 is read as y0 and not as an
// unknown option, and the dash in --draws=- still means standard input. The blanks around the 5
// are accepted.
TEST(Options, ValuesFollowTheOptionOrAnEqualsSignAndMayStartWithAMinus) {
  const testing::Run run = RunTool({"replay", "--draws=-", "--y0", "-3", "--M=10", "--A", " 5 "},
                                   kWorkedDraws + "0.5\n");
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_THAT(run.out, StartsWith("N=     1 K=     1 Y-Begin=-3.000 "));
}

// The fifth draw is written as a hexadecimal number, 0.5, which the reader takes. The reaction is
// complete after four draws, so one is left over; that is reported but does not change the status.
TEST(Replay, PrintsTheWorkedExampleAndReportsLeftoverDraws) {
  const testing::Run run = RunTool({"replay", "--draws", "-"}, kWorkedDraws + "0x1p-1\n");
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_THAT(run.OutLines(), ::testing::Contains("reaction_time,7.772588722239782"));
  EXPECT_EQ(run.err, "inhibition-sim: draws left unused: 1\n");
}

// These runs start from valid input and fail within the reaction, so they end with status 1 and
// not with the 2 of a refused command line. The messages come without the tool's name.
TEST(Replay, ReactionErrorsExitWithOne) {
  // 0 lies in [0, 1), so the reader accepts it as a draw, and the division by zero arises only
  // when the reaction uses it.
  const testing::Run zero = RunTool({"replay", "--draws", "-"}, "0.5\n0\n");
  EXPECT_EQ(zero.status, kExitFailed);
  EXPECT_EQ(zero.err, "Floating point division by zero.\n");

  // From far below a ceiling near the largest double, a W step lasts too long.
  const testing::Run overflow =
      RunTool({"replay", "--draws", "-", "--M", "1.7e308", "--y0", "-1.7e308", "--c1", "1e-320"},
              "0.5\n0.5\n");
  EXPECT_EQ(overflow.status, kExitFailed);
  EXPECT_EQ(overflow.err, "Floating point overflow.\n");

  // One draw is not enough even for the shortest reaction here. The message gives the number of
  // draws supplied, so the user can tell a short file from a wrong one.
  const testing::Run short_ = RunTool({"replay", "--draws", "-"}, "0.5\n");
  EXPECT_EQ(short_.status, kExitFailed);
  EXPECT_EQ(short_.err, "the draws ran out: the reaction needs more than the 1 given\n");
}

}  // namespace
}  // namespace inhibition::cli
