// --precision double: the same output whatever the jobs and shards, the
// same errors and messages as extended precision, and refused where only
// the window's arithmetic runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
namespace {

using ::testing::HasSubstr;
using testing::RunTool;

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// More series than any vector unit has lanes, and series longer than a
// chunk, so that lanes are refilled and rows travel in several chunks.
const std::vector<std::string> kSeries = {"series",      "--seed", "17",          "--series", "23",
                                          "--reactions", "1100",   "--precision", "double"};
// Points with different texts side by side in the lanes.
const std::vector<std::string> kSweep = {"sweep", "--seed",      "4",        "--c1", "0.25,0.5",
                                         "--y0",  "1:3:1",       "--series", "5",    "--reactions",
                                         "60",    "--precision", "double"};

struct PrecisionRun {
  const char* name;
  std::vector<std::string> arguments;
};

class DoublePrecision : public ::testing::TestWithParam<PrecisionRun> {};

TEST_P(DoublePrecision, GivesTheSameBytesWhateverTheJobsAndShards) {
  const std::vector<std::string>& run = GetParam().arguments;
  const testing::Run whole = RunTool(With(run, {"--jobs", "1"}));
  ASSERT_EQ(whole.status, kExitOk) << whole.err;
  for (const char* jobs : {"2", "5"}) {
    const testing::Run other = RunTool(With(run, {"--jobs", jobs}));
    EXPECT_EQ(other.out, whole.out) << jobs << " jobs";
    EXPECT_EQ(other.err, whole.err) << jobs << " jobs";
  }
  for (const int count : {2, 3, 7}) {
    std::string joined;
    for (int index = 1; index <= count; ++index) {
      joined += RunTool(With(run, {"--jobs", "2", "--shard",
                                   std::to_string(index) + "/" + std::to_string(count)}))
                    .out;
    }
    EXPECT_EQ(joined, whole.out) << count << " shards";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, DoublePrecision,
                         ::testing::Values(PrecisionRun{"Series", kSeries},
                                           PrecisionRun{"Sweep", kSweep}),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows keep the extended format, and agree with extended precision's to
// far below their printed digits' worth of difference.
TEST(DoublePrecisionSeries, WritesTheRowsOfExtendedPrecisionInDouble) {
  const testing::Run narrow = RunTool(
      {"series", "--seed", "3", "--series", "3", "--reactions", "40", "--precision", "double"});
  const testing::Run extended =
      RunTool({"series", "--seed", "3", "--series", "3", "--reactions", "40"});
  ASSERT_EQ(narrow.status, kExitOk);
  const std::vector<std::string> narrowRows = narrow.OutLines();
  const std::vector<std::string> extendedRows = extended.OutLines();
  ASSERT_EQ(narrowRows.size(), extendedRows.size());
  EXPECT_EQ(narrowRows.front(), extendedRows.front());
  for (std::size_t i = 1; i < narrowRows.size(); ++i) {
    const std::vector<std::string> n = testing::Fields(narrowRows[i]);
    const std::vector<std::string> e = testing::Fields(extendedRows[i]);
    EXPECT_EQ(std::vector(n.begin(), n.begin() + 2),
              std::vector(e.begin(), e.begin() + 2));  // series, reaction
    EXPECT_EQ(n[5], e[5]) << "passes of row " << i;
    EXPECT_NEAR(std::stod(n[2]), std::stod(e[2]), 1e-12 * std::stod(e[2])) << "row " << i;
    EXPECT_EQ(n[6], "10");  // the stationary mean
  }
  EXPECT_THAT(narrow.err, HasSubstr("reactions: 120\n"));
}

// A row as far as the figures of the two precisions are the same: a sweep's
// row up to its count where its point ran, else the whole row.
std::string WithoutFigures(const std::string& line) {
  if (!line.ends_with(",ok")) return line;
  const std::vector<std::string> fields = testing::Fields(line);
  std::string kept;
  for (std::size_t i = 0; i <= 18; ++i) kept += fields.at(i) + ",";
  return kept + "ok";
}

// Errors that end a reaction: the same rows, messages and status.
TEST(DoublePrecisionErrors, EndReactionsAsInExtendedPrecision) {
  const std::vector<std::vector<std::string>> runs = {
      {"series", "--a1", "1e100", "--max-passes", "1000", "--seed", "1"},
      {"series", "--A", "1e308", "--seed", "1"},
      {"sweep", "--seed", "2", "--A", "5,1e308", "--c1", "0.5,0,x", "--series", "2", "--reactions",
       "20"},
  };
  for (const std::vector<std::string>& run : runs) {
    const testing::Run extended = RunTool(run);
    const testing::Run narrow = RunTool(With(run, {"--precision", "double"}));
    EXPECT_EQ(narrow.status, kExitFailed) << run[2];
    EXPECT_EQ(narrow.status, extended.status) << run[2];
    EXPECT_EQ(narrow.err, extended.err) << run[2];
    const std::vector<std::string> narrowLines = narrow.OutLines();
    const std::vector<std::string> extendedLines = extended.OutLines();
    ASSERT_EQ(narrowLines.size(), extendedLines.size()) << run[2];
    for (std::size_t i = 0; i < narrowLines.size(); ++i) {
      EXPECT_EQ(WithoutFigures(narrowLines[i]), WithoutFigures(extendedLines[i])) << run[2];
    }
  }
}

TEST(DoublePrecisionRefusals, TraceAndReplayStayExtended) {
  const testing::Run trace =
      RunTool({"series", "--trace", "unwritten.txt", "--precision", "double"});
  EXPECT_EQ(trace.status, kExitUsage);
  EXPECT_EQ(trace.err,
            "inhibition-sim: --trace writes the window's trace lines, in extended precision only: "
            "it does not "
            "run with --precision double (see inhibition-sim --help)\n");
  const testing::Run replay =
      RunTool({"replay", "--draws", "-", "--precision", "double"}, "0.5\n0.5\n");
  EXPECT_EQ(replay.status, kExitUsage);
  EXPECT_EQ(
      replay.err,
      "inhibition-sim: replay runs the window's reactions in extended precision only, not with "
      "--precision double (see inhibition-sim --help)\n");
  EXPECT_EQ(
      RunTool({"replay", "--A", "0.001", "--draws", "-", "--precision", "extended"}, "0.5\n0.5\n")
          .status,
      kExitOk);
  EXPECT_EQ(RunTool({"series", "--precision", "single"}).status, kExitUsage);
}

}  // namespace
}  // namespace inhibition::cli
