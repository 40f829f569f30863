// fit --condition: the conditions of each data set or group fitted jointly,
// the parameters of --vary each condition's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "cli/commands.h"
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
    const testing::Run series = RunTool({"series", "--seed", "3", "--series", "4", "--reactions",
                                         "100", "--output", Path("rows.csv").string()});
    ASSERT_EQ(series.status, kExitOk) << series.err;
    const std::vector<std::string> lines = testing::Run::Lines(File("rows.csv"));
    std::ofstream data(Data(), std::ios::binary);
    data << lines[0] << ",person,task\n";
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const int number = lines[i].front() - '0';
      data << lines[i] << (number <= 2 ? ",p" : ",q") << (number % 2 ? ",fast\n" : ",slow\n");
    }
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
    std::vector<std::string> arguments = testing::ShortFitArguments(data);
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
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
  ASSERT_EQ(joint.OutLines().size(), 2u);
  EXPECT_EQ(joint.OutLines()[0], pooled.OutLines().at(0));
  const std::string& header = joint.OutLines()[0];
  EXPECT_EQ(FieldNamed(header, joint.OutLines()[1], "free"), "a0 c0");
  EXPECT_EQ(FieldNamed(header, joint.OutLines()[1], "reactions"), "200");
  EXPECT_NE(FieldNamed(header, joint.OutLines()[1], "g2"),
            FieldNamed(header, pooled.OutLines()[1], "g2"));
}

struct Refusal {
  const char* name;
  std::vector<std::string> arguments;  // after the short fit of the data
  std::string message;                 // the line on standard error, DATA for the file
  std::string data = {};               // replaces the rows when not empty
};

class FitConditionRefusal : public FitConditionCommand,
                            public ::testing::WithParamInterface<Refusal> {};

// Refused before anything is fitted: nothing written, exit status 2.
TEST_P(FitConditionRefusal, ExitsWithUsageAndWritesNothing) {
  if (!GetParam().data.empty()) std::ofstream(Data(), std::ios::binary) << GetParam().data;
  const std::string output = Path("fit.csv").string();
  std::vector<std::string> arguments = ShortFit(Data(), {"--output", output});
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const testing::Run run = RunTool(arguments);
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_FALSE(std::filesystem::exists(output));
  std::string message = GetParam().message;
  if (const std::size_t at = message.find("DATA"); at != std::string::npos) {
    message.replace(at, 4, Data());
  }
  EXPECT_EQ(run.err, message + "\n");
}

// `fast` times of task fast, then `slow` of task slow.
std::string TasksOf(int fast, int slow) {
  std::string data = "task,reaction_time\n";
  for (int i = 0; i < fast + slow; ++i) {
    data += (i < fast ? "fast," : "slow,") + std::to_string(5 + i % 10) + "\n";
  }
  return data;
}

INSTANTIATE_TEST_SUITE_P(
    FitConditionCommand, FitConditionRefusal,
    ::testing::Values(
        Refusal{"VaryWithoutCondition",
                {"--vary", "c0"},
                "inhibition-sim: --vary names the parameters that differ by --condition: name "
                "--condition"},
        Refusal{"UnknownColumn",
                {"--condition", "site"},
                "inhibition-sim: DATA:1: the header has no column 'site'"},
        Refusal{"VaryFixed",
                {"--by", "person", "--condition", "task", "--vary", "c1"},
                "inhibition-sim: the group person=p: --vary: c1 is not free, so it cannot vary "
                "by condition (the free ones: a0 c0)"},
        Refusal{"VaryUnknown",
                {"--condition", "task", "--vary", "c9"},
                "inhibition-sim: --vary: 'c9' is not a parameter (A, a1, a0, c1, c0, M, y0)"},
        Refusal{"ConditionOfTooFewTimes",
                {"--condition", "task"},
                "inhibition-sim: task=slow: 49 scored reaction times; a fit needs at least 50",
                TasksOf(60, 49)},
        Refusal{"Bootstrap",
                {"--condition", "task", "--bootstrap", "2"},
                "inhibition-sim: --bootstrap refits one data set: a joint fit over --condition "
                "is not bootstrapped"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inhibition::cli
