#include "cli/commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::RunTool;
using ::testing::StartsWith;

const std::string kWorkedDraws = "0.03125\n0.25\n0.03125\n0.25\n";

// Parameter texts that fail the check, with the window's messages in order.
struct BadTexts {
  std::string name;
  std::vector<std::string> options;
  std::vector<std::string> messages;
};

class FailedCheck : public ::testing::TestWithParam<BadTexts> {};

TEST_P(FailedCheck, PrintsTheWindowsMessagesAndNoData) {
  for (const char* command : {"series", "replay"}) {
    std::vector<std::string> arguments = {command, "--draws", "-"};
    if (std::string(command) == "series") arguments = {command, "--seed", "1"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const testing::Run run = RunTool(arguments, kWorkedDraws);
    EXPECT_EQ(run.status, kExitUsage) << command;
    EXPECT_THAT(run.ErrLines(), ElementsAreArray(GetParam().messages)) << command;
    EXPECT_EQ(run.out, "") << command;
  }
}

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
                  "C0 less then or equal to 0"}},
        BadTexts{"LettersEverywhere",
                 {"--A", "x", "--a1", "x", "--a0", "x", "--c1", "x", "--c0", "x", "--M", "x",
                  "--y0", "x"},
                 {"Ongeldige waarde: x", "A less then or equal to 0", "Ongeldige waarde: x",
                  "Ongeldige waarde: x", "A0 less then or equal to 0", "Ongeldige waarde: x",
                  "C1 less then or equal to 0", "Ongeldige waarde: x", "C0 less then or equal to 0",
                  "Ongeldige waarde: x", "M less then or equal to 0", "Ongeldige waarde: x"}}),
    [](const auto& info) { return info.param.name; });

TEST(ParameterCheck, TextThatDoesNotConvertKeepsTheCreationValueAndRuns) {
  // a1 keeps 1.0 from the window's creation: the stationary mean stays 10.
  const testing::Run run = RunTool({"series", "--seed", "1", "--reactions", "3", "--a1", "abc"});
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_THAT(run.ErrLines().front(), "Ongeldige waarde: abc");
  EXPECT_THAT(run.err, HasSubstr("stationary mean: 10\n"));
  EXPECT_EQ(run.OutLines().size(), 4u);
}

TEST(ParameterCheck, CommaTextsPassWithACommaSeparator) {
  const testing::Run run =
      RunTool({"replay", "--draws", "-", "--decimal-separator", ",", "--c1", "0,5", "--c0", "0,5"},
              kWorkedDraws);
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(run.out, StartsWith("N=     1 K=     1 Y-Begin=5,000 Y-End=7,500 "));
}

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
class Usage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(Usage, IsRefusedInOneLine) {
  const testing::Run run = RunTool(GetParam());
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.ErrLines().size(), 1u);
  EXPECT_THAT(run.err, StartsWith("inhibition-sim: "));
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, Usage,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"simulate"},
                      std::vector<std::string>{"--seed", "1", "series"},
                      std::vector<std::string>{"series", "--frobnicate"},
                      std::vector<std::string>{"series", "-j", "2"},
                      std::vector<std::string>{"series", "stray"},
                      std::vector<std::string>{"series", "--a"},
                      std::vector<std::string>{"series", "--jobs", "0"},
                      std::vector<std::string>{"series", "--jobs", "1025"},
                      std::vector<std::string>{"series", "--jobs", "two"},
                      std::vector<std::string>{"series", "--series", "0"},
                      std::vector<std::string>{"series", "--series", "1.5"},
                      std::vector<std::string>{"series", "--reactions", "2147483648"},
                      std::vector<std::string>{"series", "--seed", "-1"},
                      std::vector<std::string>{"series", "--seed", "4294967296"},
                      std::vector<std::string>{"series", "--seed"},
                      std::vector<std::string>{"series", "--draws", "x"},
                      std::vector<std::string>{"series", "--decimal-separator", ".."},
                      std::vector<std::string>{"series", "--decimal-separator="},
                      std::vector<std::string>{"series", "--decimal-separator", "1"},
                      std::vector<std::string>{"series", "--decimal-separator", "e"},
                      std::vector<std::string>{"replay"},
                      std::vector<std::string>{"replay", "--draws", "-", "--seed", "1"},
                      std::vector<std::string>{"replay", "--draws", "-", "--start", "high"},
                      std::vector<std::string>{"replay", "--draws", "/no/such/dir/draws"},
                      std::vector<std::string>{"series", "--output", "/no/such/dir/out.csv"},
                      std::vector<std::string>{"series", "--seed", "1", "--shard", "0/3"},
                      std::vector<std::string>{"series", "--seed", "1", "--shard", "4/3"},
                      std::vector<std::string>{"series", "--seed", "1", "--shard", "x/y"},
                      std::vector<std::string>{"series", "--shard", "1/3"},
                      std::vector<std::string>{"summarize"},
                      std::vector<std::string>{"sweep", "--c1", "1:2:0"},
                      std::vector<std::string>{"sweep", "--c1", "1:2:-1"},
                      std::vector<std::string>{"sweep", "--c1", "a:b:c"},
                      std::vector<std::string>{"sweep", "--c1", "0.1,,0.5"},
                      std::vector<std::string>{"sweep", "--a1", "1:1000:1", "--M", "1:1001:1"},
                      std::vector<std::string>{"sweep", "--seed", "1", "--shard", "0/3"},
                      std::vector<std::string>{"sweep", "--seed", "1", "--shard", "4/3"},
                      std::vector<std::string>{"sweep", "--seed", "1", "--shard", "x/y"},
                      std::vector<std::string>{"sweep", "--trace", "t"},
                      std::vector<std::string>{"sweep", "--decimal-separator", ":"},
                      std::vector<std::string>{"sweep", "--histograms", "/proc/no/such"},
                      std::vector<std::string>{"summarize", "-", "--seed", "1"},
                      std::vector<std::string>{"series", "--max-passes", "0"},
                      std::vector<std::string>{"replay", "--draws", "-", "--max-passes", "1e6"},
                      std::vector<std::string>{"series", "--max-passes", "9223372036854775808"},
                      // Not one character of valid UTF-8.
                      std::vector<std::string>{"series", "--decimal-separator", "\xc3("},
                      std::vector<std::string>{"series", "--decimal-separator", "\xc3"},
                      std::vector<std::string>{"series", "--decimal-separator", "\xff"},
                      std::vector<std::string>{"series", "--decimal-separator", "\xc0\xae"},
                      std::vector<std::string>{"series", "--decimal-separator", "\xed\xa0\x80"},
                      std::vector<std::string>{"series", "--max-seconds", "0"},
                      std::vector<std::string>{"sweep", "--max-seconds", "-1"},
                      std::vector<std::string>{"replay", "--draws", "-", "--max-seconds", "soon"},
                      std::vector<std::string>{"series", "sweep"}));

TEST(Usage, RefusedSeparatorIsQuotedEscaped) {
  const testing::Run run = RunTool({"series", "--decimal-separator", "\xc3("});
  EXPECT_EQ(run.err,
            "inhibition-sim: --decimal-separator: needs one character other than a digit, a sign, "
            "E or a blank, not '\\xc3(' (see inhibition-sim --help)\n");
}

TEST(Usage, OneCharacterOfUtf8IsASeparator) {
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

// What the command line is refused with, in the tool's own words.
struct UsageMessage {
  const char* name;
  std::vector<std::string> arguments;
  std::string message;  // between "inhibition-sim: " and " (see inhibition-sim --help)"
};

class UsageMessages : public ::testing::TestWithParam<UsageMessage> {};

TEST_P(UsageMessages, SayWhatIsWrong) {
  const testing::Run run = RunTool(GetParam().arguments);
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err, "inhibition-sim: " + GetParam().message + " (see inhibition-sim --help)\n");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageMessages,
    ::testing::Values(
        UsageMessage{"NoCommand", {}, "missing command: series, sweep, replay or summarize"},
        UsageMessage{"UnknownCommand", {"simulate"}, "unknown command 'simulate'"},
        UsageMessage{"OptionBeforeTheCommand",
                     {"--seed", "1", "series"},
                     "the command (series, sweep, replay or summarize) comes first"},
        UsageMessage{"OptionWithoutCommand",
                     {"--seed", "1"},
                     "the command (series, sweep, replay or summarize) comes first"},
        UsageMessage{"UnknownOption",
                     {"series", "--frobnicate"},
                     "unknown option '--frobnicate' for series"},
        UsageMessage{"StrayArgument", {"sweep", "stray"}, "unexpected argument 'stray' for sweep"},
        UsageMessage{"MissingDraws", {"replay"}, "--draws is required"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Usage, BadDrawsAreRefusedBeforeAnyOutput) {
  const testing::Run run = RunTool({"replay", "--draws", "-"}, "0.25\n1.25\n");
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err, "inhibition-sim: line 2 of the draws is not a number in [0, 1): 1.25\n");
  EXPECT_EQ(run.out, "");
}

TEST(Usage, UnreadableDrawsAreReportedAsSuch) {
  const testing::Run directory = RunTool({"replay", "--draws", "/tmp"});
  EXPECT_EQ(directory.status, kExitUsage);
  EXPECT_EQ(directory.err, "inhibition-sim: cannot read the draws: Is a directory\n");

  // An endless line is refused after its first KiB.
  const testing::Run endless = RunTool({"replay", "--draws", "/dev/zero"});
  EXPECT_EQ(endless.status, kExitUsage);
  std::string excerpt;
  for (int i = 0; i < 40; ++i) excerpt += "\\x00";
  EXPECT_EQ(endless.err,
            "inhibition-sim: line 1 of the draws is longer than 1024 bytes: " + excerpt + "...\n");
  EXPECT_EQ(endless.out, "");
}

TEST(Usage, HelpDocumentsEveryOptionAndWinsOverEverythingElse) {
  const testing::Run run = RunTool({"series", "--frobnicate", "--help"});
  EXPECT_EQ(run.status, kExitOk);
  for (const char* option : {"--A ",         "--a1 ",     "--a0 ",   "--c1 ",
                             "--c0 ",        "--M ",      "--y0 ",   "--series",
                             "--reactions",  "--seed",    "--jobs",  "--trace",
                             "--output",     "--draws",   "--start", "--decimal-separator",
                             "--help",       "--summary", "--shard", "--histogram ",
                             "--histograms", "summarize", "sweep",   "--max-passes"}) {
    EXPECT_THAT(run.out, HasSubstr(option));
  }
  EXPECT_THAT(run.out, HasSubstr("(default " + std::to_string(kDefaultMaxPasses) + ","));
}

// A pass limit that the first reaction reaches exactly: it completes, and the
// first later reaction that needs more passes ends the run after the rows
// before it, which are those of the run without a limit.
TEST(PassLimit, EndsTheRunAtTheFirstReactionBeyondIt) {
  const std::vector<std::string> run = {"series", "--seed", "11", "--reactions", "40"};
  const testing::Run unlimited = RunTool(run);
  ASSERT_EQ(unlimited.status, kExitOk);
  const std::vector<std::string> rows = unlimited.OutLines();
  const std::string limit = testing::Fields(rows[1])[5];
  std::size_t beyond = 2;
  while (beyond < rows.size() &&
         std::stoll(testing::Fields(rows[beyond])[5]) <= std::stoll(limit)) {
    ++beyond;
  }
  ASSERT_LT(beyond, rows.size()) << "no reaction needs more passes than the first";

  std::vector<std::string> limited = run;
  limited.insert(limited.end(), {"--max-passes", limit});
  const testing::Run bounded = RunTool(limited);
  EXPECT_EQ(bounded.status, kExitFailed);
  EXPECT_EQ(bounded.OutLines(), std::vector<std::string>(rows.begin(), rows.begin() + beyond));
  EXPECT_THAT(bounded.err, HasSubstr("reactions: " + std::to_string(beyond - 1) + "\n"));
  EXPECT_THAT(bounded.err,
              ::testing::EndsWith("series 1, reaction " + std::to_string(beyond) +
                                  ": the reaction did not complete within " + limit + " passes\n"));
}

TEST(PassLimit, EndsAReplayAfterWhatItShowed) {
  const testing::Run completed =
      RunTool({"replay", "--draws", "-", "--max-passes", "2"}, kWorkedDraws);
  EXPECT_EQ(completed.status, kExitOk);
  const testing::Run bounded =
      RunTool({"replay", "--draws", "-", "--max-passes", "1"}, kWorkedDraws);
  EXPECT_EQ(bounded.status, kExitFailed);
  EXPECT_EQ(bounded.err, "the reaction did not complete within 1 passes\n");
  // The first pass of the completed replay: two trace lines, then the first
  // three points of its path.
  const std::vector<std::string> whole = completed.OutLines();
  ASSERT_EQ(whole.size(), 13u);
  EXPECT_EQ(bounded.OutLines(), (std::vector<std::string>{whole[0], whole[1], "", "x,y", whole[5],
                                                          whole[6], whole[7]}));
}

TEST(Options, ValuesFollowTheOptionOrAnEqualsSignAndMayStartWithAMinus) {
  const testing::Run run = RunTool({"replay", "--draws=-", "--y0", "-3", "--M=10", "--A", " 5 "},
                                   kWorkedDraws + "0.5\n");
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_THAT(run.out, StartsWith("N=     1 K=     1 Y-Begin=-3.000 "));
}

TEST(Replay, PrintsTheWorkedExampleAndReportsLeftoverDraws) {
  const testing::Run run = RunTool({"replay", "--draws", "-"}, kWorkedDraws + "0x1p-1\n");
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_THAT(run.OutLines(), ::testing::Contains("reaction_time,7.772588722239782"));
  EXPECT_EQ(run.err, "inhibition-sim: draws left unused: 1\n");
}

TEST(Replay, ReactionErrorsExitWithOne) {
  const testing::Run zero = RunTool({"replay", "--draws", "-"}, "0.5\n0\n");
  EXPECT_EQ(zero.status, kExitFailed);
  EXPECT_EQ(zero.err, "Floating point division by zero.\n");

  // From far below a ceiling near the largest double, a W step lasts too long.
  const testing::Run overflow =
      RunTool({"replay", "--draws", "-", "--M", "1.7e308", "--y0", "-1.7e308", "--c1", "1e-320"},
              "0.5\n0.5\n");
  EXPECT_EQ(overflow.status, kExitFailed);
  EXPECT_EQ(overflow.err, "Floating point overflow.\n");

  const testing::Run short_ = RunTool({"replay", "--draws", "-"}, "0.5\n");
  EXPECT_EQ(short_.status, kExitFailed);
  EXPECT_EQ(short_.err, "the draws ran out: the reaction needs more than the 1 given\n");
}

}  // namespace
}  // namespace inhibition::cli
