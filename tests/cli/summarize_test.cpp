// summarize: the rows of series read back and summarised as series does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "cli/commands.h"
#include "study/formats/csv_rows.h"
#include "support/exact_spread.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using testing::RunTool;
using ::testing::StartsWith;

// The summary lines of series without its seed line.
std::string WithoutSeed(const std::string& summary) {
  // Cuts from the last "seed: " to the end, so "reactions: 3\nseed: 77\n" leaves "reactions: 3\n".
  // Without that label rfind gives npos and the text comes back whole.
  return summary.substr(0, summary.rfind("seed: "));
}

class Summarize : public testing::ScratchFolder {};

TEST_F(Summarize, RowsOfARunGiveThatRunsSummary) {
  // With the rows sent to a file, the summary is read from standard error; summarize prints the
  // same lines on standard output, which is why out is compared with err below.
  const testing::Run series =
      RunTool({"series", "--seed", "77", "--series", "3", "--reactions", "500", "--output",
               Path("rows.csv").string(), "--summary", Path("whole.csv").string()});
  ASSERT_EQ(series.status, kExitOk) << series.err;
  const testing::Run summarize =
      RunTool({"summarize", Path("rows.csv").string(), "--summary", Path("again.csv").string()});
  ASSERT_EQ(summarize.status, kExitOk) << summarize.err;
  EXPECT_EQ(summarize.out, WithoutSeed(series.err));
  EXPECT_EQ(summarize.err, "");
  // Summarize is given no model parameters, so even the stationary mean in this file has to come
  // from the rows.
  EXPECT_EQ(File("again.csv"), File("whole.csv"));
  EXPECT_THAT(File("whole.csv"), StartsWith("count,mean,standard_deviation,minimum,q10,q30,q50,"
                                            "q70,q90,maximum,stationary_mean\n1500,"));
}

// Times near 1e12 spread by 500: the standard deviation is that of the rows,
// correctly rounded (a running update had lost 1e-7 of it).
TEST_F(Summarize, TellsTheSpreadOfTimesFarFromZeroToTheLastDigit) {
  // The seed is fixed, but the standard leaves the distribution's algorithm to the library, so the
  // times may differ between platforms. The check holds for whichever are drawn, as the expected
  // value is computed from them.
  std::mt19937_64 generator(4);
  std::uniform_real_distribution<double> spread(0, 500);
  std::vector<double> times;
  std::string rows(kCsvHeader);
  for (std::int64_t reaction = 1; reaction <= 2000; ++reaction) {
    // Near 1e12 doubles lie about 0.00012 apart, so the sum is rounded; the rounded time is kept
    // and also written to the row, so both sides see the same value. Squares near 1e24 lie about
    // 1.3e8 apart, far more than the variance of about 21000, so subtracting such squares would
    // lose the spread.
    times.push_back(1e12 + spread(generator));
    AppendCsvRow(rows, {.series = 1,
                        .reaction = reaction,
                        .reactionTime = times.back(),
                        .startLevel = 5,
                        .completionLevel = 6,
                        .passes = 3,
                        .stationaryMean = 10});
  }
  const testing::Run run = RunTool({"summarize", "-"}, rows);
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::string label = "standard deviation: ";
  const std::size_t at = run.out.find(label);
  // Must end the test here: with npos the offset below would wrap round and read a number from the
  // wrong place.
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_TRUE(testing::IsRoundedRoot(std::stod(run.out.substr(at + label.size())),
                                     testing::ExactVariance(times)));
}

TEST_F(Summarize, ReadsFilesAndStandardInputInTheirOrder) {
  ASSERT_EQ(
      RunTool({"series", "--seed", "5", "--reactions", "40", "--output", Path("rows.csv").string()})
          .status,
      kExitOk);
  const std::vector<std::string> lines = testing::Run::Lines(File("rows.csv"));
  std::string first, second;
  for (std::size_t i = 0; i < lines.size(); ++i) (i <= 25 ? first : second) += lines[i] + "\n";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // summarize opens it.
  std::ofstream(Path("first.csv")) << first;
  const testing::Run whole = RunTool({"summarize", Path("rows.csv").string()});
  const testing::Run parts = RunTool({"summarize", Path("first.csv").string(), "-"}, second);
  ASSERT_EQ(parts.status, kExitOk) << parts.err;
  EXPECT_EQ(parts.out, whole.out);
  EXPECT_THAT(parts.out, StartsWith("reactions: 40\n"));
}

TEST_F(Summarize, NothingToReadGivesACountOfNothing) {
  // The header constant already ends its line, so this input is the header and an empty line,
  // which is skipped. With no rows only the count is printed, as there is no mean or spread to
  // give.
  const testing::Run run = RunTool({"summarize", "-"}, std::string(kCsvHeader) + "\n");
  EXPECT_EQ(run.status, kExitOk);
  EXPECT_EQ(run.out, "reactions: 0\n");
}

// Input that is not rows of series: one line naming the input and its line,
// status 2, no summary.
struct BadRows {
  std::string name;
  std::string input;
  // Starts with the line number, since the test puts it straight after "standard input:".
  std::string message;
};

class BadInput : public ::testing::TestWithParam<BadRows> {};

TEST_P(BadInput, IsRefusedNamingFileAndLine) {
  const testing::Run run = RunTool({"summarize", "-"}, GetParam().input);
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err, "inhibition-sim: standard input:" + GetParam().message + "\n");
  // Holds also where good rows come before the bad one, as in TimeNotANumber: nothing may be
  // printed until the whole input has been read.
  EXPECT_EQ(run.out, "");
}

const std::string kHeader(kCsvHeader);
const std::string kRow = "1,1,7.5,5,6.25,3,10\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, BadInput,
    ::testing::Values(BadRows{"TooFewFields", "1,1,7.5\n",
                              "1: a row has 7 fields (series,reaction,reaction_time,start_level,"
                              "completion_level,passes,stationary_mean), not 3"},
                      BadRows{"TooManyFields", kHeader + kRow + "1,2,7.5,5,6.25,3,10,\n",
                              "3: a row has 7 fields (series,reaction,reaction_time,start_level,"
                              "completion_level,passes,stationary_mean), not 8"},
                      BadRows{"TimeNotANumber", kRow + "1,2,fast,5,6.25,3,10\n",
                              "2: reaction_time is not a number: 'fast'"},
                      BadRows{"TimeInfinite", "1,2,inf,5,6.25,3,10\n",
                              "1: reaction_time is not a number: 'inf'"},
                      BadRows{"SeriesZero", "0,1,7.5,5,6.25,3,10\n",
                              "1: series is not a whole number from 1: '0'"},
                      BadRows{"ReactionFractional", "1,1.5,7.5,5,6.25,3,10\n",
                              "1: reaction is not a whole number from 1: '1.5'"},
                      BadRows{"PassesNegative", "1,1,7.5,5,6.25,-3,10\n",
                              "1: passes is not a whole number from 0: '-3'"},
                      BadRows{"MeanMissing", kRow + "\n" + "1,2,7.5,5,6.25,3,\n",
                              "3: stationary_mean is not a number: ''"},
                      BadRows{"OtherText", "rows of a run\n",
                              "1: a row has 7 fields (series,reaction,reaction_time,start_level,"
                              "completion_level,passes,stationary_mean), not 1"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Summarize, UnreadableFileIsAUsageError) {
  const testing::Run run = RunTool(
      {"summarize", Path("missing.csv").string(), "--summary", Path("summary.csv").string()});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_THAT(run.err, StartsWith("inhibition-sim: cannot read '" + Path("missing.csv").string()));
  // A failed read must not leave a summary file behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(Path("summary.csv")));
}

}  // namespace
}  // namespace inhibition::cli
