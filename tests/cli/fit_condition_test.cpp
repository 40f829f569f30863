// fit --condition: the conditions of each data set or group fitted jointly,
// the parameters of --vary each condition's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "cli/commands.h"
#include "support/labelled_series.h"
#include "support/short_fit.h"
#include "support/text_fields.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
namespace {

using testing::RunTool;

class FitConditionCommand : public testing::ScratchFolder {
 protected:
  // Four series of 100 reactions with columns "person" (p for series 1
  // and 2, q for 3 and 4) and "task" (fast for the odd series, slow for
  // the even).
  void SetUp() override {
    ScratchFolder::SetUp();
    testing::WriteLabelledSeries(4, Path("rows.csv"), Data(), ",person,task", [](int series) {
      return std::string(series <= 2 ? ",p" : ",q") + (series % 2 ? ",fast" : ",slow");
    });
  }
  std::string Data() const { return Path("data.csv").string(); }

  // The rows of person p alone, in a file of their own.
  std::string RowsOfP() const {
    const std::vector<std::string> lines = testing::Run::Lines(File("data.csv"));
    const std::string path = Path("p.csv").string();
    std::ofstream rows(path, std::ios::binary);
    rows << lines[0] << '\n';
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].find(",p,") != std::string::npos) rows << lines[i] << '\n';
    }
    return path;
  }

  static std::vector<std::string> ShortFit(const std::string& data,
                                           const std::vector<std::string>& more) {
    return testing::ShortFitArguments(data, more);
  }
};

// The field of `line` under `name` in `header`.
std::string FieldNamed(const std::string& header, const std::string& line,
                       const std::string& name) {
  const std::vector<std::string> names = testing::Fields(header);
  const auto place = std::find(names.begin(), names.end(), name);
  if (place == names.end()) return "no column " + name;
  return testing::Fields(line).at(static_cast<std::size_t>(place - names.begin()));
}

// Each person's row is the joint fit of their rows alone: c0 in a column
// for each task, a0 shared, the counts of both tasks.
TEST_F(FitConditionCommand, EachGroupsConditionsAreFittedJointly) {
  const testing::Run run =
      RunTool(ShortFit(Data(), {"--by", "person", "--condition", "task", "--vary", "c0"}));
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("person,A,a1,a0,c1,c0,M,y0,c0[fast],c0[slow],free,"));
  const testing::Run alone = RunTool(ShortFit(RowsOfP(), {"--condition", "task", "--vary", "c0"}));
  ASSERT_EQ(alone.status, kExitOk) << alone.err;
  EXPECT_EQ(lines[1], "p," + alone.OutLines().at(1));
  EXPECT_EQ(FieldNamed(lines[0], lines[1], "free"), "a0 c0[fast] c0[slow]");
  EXPECT_EQ(FieldNamed(lines[0], lines[1], "c0"), "");
  EXPECT_NE(FieldNamed(lines[0], lines[1], "c0[slow]"), "");
  EXPECT_EQ(FieldNamed(lines[0], lines[1], "k"), "3");
  EXPECT_EQ(FieldNamed(lines[0], lines[1], "reactions"), "200");
}

// Without --vary every parameter is shared: the single fit's columns, its
// G² summed over each condition's own bins, so that it differs from the
// fit of the conditions pooled.
TEST_F(FitConditionCommand, WithoutVaryEveryParameterIsShared) {
  const testing::Run joint = RunTool(ShortFit(RowsOfP(), {"--condition", "task"}));
  ASSERT_EQ(joint.status, kExitOk) << joint.err;
  const testing::Run pooled = RunTool(ShortFit(RowsOfP(), {}));
  ASSERT_EQ(pooled.status, kExitOk) << pooled.err;
  const std::vector<std::string> jointLines = joint.OutLines();
  const std::vector<std::string> pooledLines = pooled.OutLines();
  ASSERT_EQ(jointLines.size(), 2u);
  ASSERT_EQ(pooledLines.size(), 2u);
  EXPECT_EQ(jointLines[0], pooledLines[0]);
  const std::string& header = jointLines[0];
  EXPECT_EQ(FieldNamed(header, jointLines[1], "free"), "a0 c0");
  EXPECT_EQ(FieldNamed(header, jointLines[1], "reactions"), "200");
  EXPECT_NE(FieldNamed(header, jointLines[1], "g2"), FieldNamed(header, pooledLines[1], "g2"));
}

// A joint fit's bootstrap: the single fit's columns for every coordinate,
// the conditions' own among them, each filled; the same bytes whatever the
// jobs, and the shards' rows put together are the whole run's.
TEST_F(FitConditionCommand, TheBootstrapSpreadsEveryCoordinateWhateverTheJobsAndShards) {
  const auto run = [&](const std::vector<std::string>& more) {
    // In double precision, on the G² alone (no data sets weighing the
    // dependence statistics): a fraction of a short fit's time.
    std::vector<std::string> arguments = {
        "--by", "person",      "--condition", "task",        "--vary", "c0",          "--starts",
        "2",    "--objective", "quantiles",   "--precision", "double", "--bootstrap", "2"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunTool(ShortFit(Data(), arguments));
  };
  const testing::Run one = run({"--jobs", "1"});
  ASSERT_EQ(one.status, kExitOk) << one.err;
  const std::vector<std::string> lines = one.OutLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], ::testing::EndsWith(
                            ",fitted,a0_se,a0_low,a0_high,c0[fast]_se,c0[fast]_low,c0[fast]_high,"
                            "c0[slow]_se,c0[slow]_low,c0[slow]_high,bootstrap_replicates"));
  const std::size_t spreads = testing::Fields(lines[0]).size() - 10;
  for (const std::size_t row : {1u, 2u}) {
    SCOPED_TRACE(row);
    const std::vector<std::string> fields = testing::Fields(lines[row]);
    ASSERT_EQ(fields.size(), spreads + 10);
    for (std::size_t i = spreads; i + 1 < fields.size(); ++i) EXPECT_NE(fields[i], "") << i;
    EXPECT_EQ(fields.back(), "2");
  }
  const testing::Run two = run({"--jobs", "2"});
  ASSERT_EQ(two.status, kExitOk) << two.err;
  EXPECT_EQ(two.out, one.out);
  std::string shards;
  for (const char* shard : {"1/2", "2/2"}) {
    const testing::Run part = run({"--jobs", "2", "--shard", shard});
    ASSERT_EQ(part.status, kExitOk) << shard << ": " << part.err;
    shards += part.out;
  }
  EXPECT_EQ(shards, one.out);
}

}  // namespace
}  // namespace inhibition::cli
