// fit --by: an experiment's groups fitted one after another, a row a group;
// and what fit --by or --condition refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "cli/commands.h"
#include "support/labelled_series.h"
#include "support/short_fit.h"
#include "support/text_fields.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
namespace {

using testing::RunTool;

// Runs fit with --by on a small data set and compares the text it prints with that of other runs
// of the tool. The fixture writes data.csv before each test; the tests add options to one short
// fit of it, so a group's row can be checked against a fit of that group's rows alone, and shards
// against the whole run. The second half feeds a table of bad command lines to one parameterised
// test, which expects the usage status, an exact message and no output file.
class FitByCommand : public testing::ScratchFolder {
 protected:
  // Three series of 100 reactions with a column "person": p for series 1
  // and 2, q for series 3.
  void SetUp() override {
    // The base comes first, because the next call already writes under Path.
    ScratchFolder::SetUp();
    // The label text brings its own leading comma, matching the ",person" added to the header.
    // Series 1 and 2 give p 200 rows and series 3 gives q 100, the sizes the tests below count on.
    testing::WriteLabelledSeries(3, Path("rows.csv"), Data(), ",person",
                                 [](int series) { return series == 3 ? ",q" : ",p"; });
  }
  std::string Data() const { return Path("data.csv").string(); }

  // The rows of `person` alone, in a file of their own.
  std::string RowsOf(const std::string& person) const {
    // Reads back the file that SetUp wrote, so the rows copied here are byte for byte those the
    // grouped fit sees.
    const std::vector<std::string> lines = testing::Run::Lines(File("data.csv"));
    const std::string path = Path(person + ".csv").string();
    std::ofstream rows(path, std::ios::binary);
    // The header is kept with its person column, so a fit of this file meets the same columns as a
    // fit of the whole.
    rows << lines[0] << '\n';
    for (std::size_t i = 1; i < lines.size(); ++i) {
      // person is the last column, so the comma in the pattern makes this a match of the whole
      // field: ",p" does not match a row ending in ",q", nor would it match one ending in ",xp".
      if (lines[i].ends_with("," + person)) rows << lines[i] << '\n';
    }
    // The stream closes as the function returns, so the file is complete before the caller hands
    // its path to the tool.
    return path;
  }

  // A short fit of two parameters to `data`, then `more`.
  static std::vector<std::string> ShortFit(const std::string& data,
                                           const std::vector<std::string>& more) {
    return testing::ShortFitArguments(data, more);
  }
};

TEST_F(FitByCommand, EachGroupsRowIsTheFitOfItsRowsAloneWhateverTheJobs) {
  const testing::Run one = RunTool(ShortFit(Data(), {"--by", "person", "--jobs", "1"}));
  ASSERT_EQ(one.status, kExitOk) << one.err;
  const testing::Run three = RunTool(ShortFit(Data(), {"--by", "person", "--jobs", "3"}));
  ASSERT_EQ(three.status, kExitOk) << three.err;
  // Compares whole outputs, so neither the order of the rows nor a single digit may depend on
  // which job finishes first.
  EXPECT_EQ(one.out, three.out);
  const std::vector<std::string> lines = one.OutLines();
  // The header, then one row for p and one for q.
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& [group, line] : {std::pair{"p", lines[1]}, std::pair{"q", lines[2]}}) {
    SCOPED_TRACE(group);
    // Uses a third number of jobs, so the comparison below also covers a group fitted with other
    // threads than its lone fit.
    const testing::Run alone = RunTool(ShortFit(RowsOf(group), {"--jobs", "2"}));
    ASSERT_EQ(alone.status, kExitOk) << alone.err;
    EXPECT_EQ(lines[0], "person," + alone.OutLines().at(0));
    // The grouped row is the lone fit's row with the group's label and a comma in front, down to
    // the last digit.
    EXPECT_EQ(line, std::string(group) + "," + alone.OutLines().at(1));
  }
  // p's two series are two sessions: its row counts their 200 reactions.
  EXPECT_EQ(testing::Fields(lines[1])[14], "200");
}

TEST_F(FitByCommand, ShardsConcatenatedInOrderAreTheWholeRun) {
  const testing::Run whole = RunTool(ShortFit(Data(), {"--by", "series"}));
  ASSERT_EQ(whole.status, kExitOk) << whole.err;
  ASSERT_EQ(whole.OutLines().size(), 4u);
  for (const int count : {2, 5}) {  // five shards of three groups: some run none
    std::string joined;
    for (int shard = 1; shard <= count; ++shard) {
      const std::string cut = std::to_string(shard) + "/" + std::to_string(count);
      const testing::Run part = RunTool(ShortFit(Data(), {"--by", "series", "--shard", cut}));
      ASSERT_EQ(part.status, kExitOk) << cut << ": " << part.err;
      // A shard without a group must still exit with success, and whatever it prints is joined
      // here like the rest.
      joined += part.out;
    }
    // Equality needs the header exactly once, at the front, and each group's row once in the whole
    // run's order. A header repeated by a later shard would fail here.
    EXPECT_EQ(joined, whole.out) << count << " shards";
  }
}

TEST_F(FitByCommand, EachGroupOfTheShardHasItsPlot) {
  const std::string plot = Path("fit.svg").string();
  const testing::Run run =
      RunTool(ShortFit(Data(), {"--by", "series", "--shard", "2/2", "--plot", plot}));
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // With three groups in two shards, the second takes series 2 and 3. The plot of series 1 belongs
  // to the first shard, so it must be absent here.
  EXPECT_FALSE(std::filesystem::exists(Path("fit-1.svg")));
  // The name given to --plot is a pattern under --by: fit.svg becomes fit-2.svg and fit-3.svg, and
  // the plain name is not written.
  EXPECT_FALSE(std::filesystem::exists(plot));
  for (const char* name : {"fit-2.svg", "fit-3.svg"}) {
    SCOPED_TRACE(name);
    const std::string svg = File(name);
    EXPECT_THAT(svg, ::testing::StartsWith("<?xml"));
    EXPECT_THAT(svg, ::testing::HasSubstr("(series="));
  }
}

TEST_F(FitByCommand, BootstrapColumnsFollowEveryGroup) {
  const testing::Run run = RunTool(ShortFit(Data(), {"--by", "person", "--bootstrap", "2"}));
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], ::testing::EndsWith(",c0_high,bootstrap_replicates"));
  for (const std::size_t row : {1u, 2u}) {
    // Equal counts show that the bootstrap columns are present in both groups' rows, not just in
    // the header.
    EXPECT_EQ(testing::Fields(lines[row]).size(), testing::Fields(lines[0]).size());
    EXPECT_EQ(testing::Fields(lines[row]).back(), "2");
  }
}

// One refused command line. The name becomes the end of the test's name, so it must be unique in
// the table and made of characters GoogleTest accepts.
struct Refusal {
  const char* name;
  std::vector<std::string> arguments;  // after fit --data DATA
  std::string data;                    // replaces the rows when not empty
  std::string message;                 // the line on standard error, DATA for the file
};

class FitByRefusal : public FitByCommand, public ::testing::WithParamInterface<Refusal> {};

// Refused before any group is fitted: nothing written, exit status 2.
TEST_P(FitByRefusal, ExitsWithUsageAndWritesNothing) {
  // The temporary stream truncates the file that SetUp wrote and closes at the end of the
  // statement, before the tool opens it.
  if (!GetParam().data.empty()) std::ofstream(Data(), std::ios::binary) << GetParam().data;
  const std::string output = Path("fit.csv").string();
  std::vector<std::string> arguments = {"fit", "--data", Data(), "--output", output};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const testing::Run run = RunTool(arguments);
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_FALSE(std::filesystem::exists(output));
  std::string message = GetParam().message;
  // Replaces the first DATA with the scratch path, which differs between runs. Messages that do
  // not name the file are compared as they stand.
  if (const std::size_t at = message.find("DATA"); at != std::string::npos) {
    message.replace(at, 4, Data());
  }
  EXPECT_EQ(run.err, message + "\n");
}

// 60 times of group a, then `b` of group b, then 60 of group c.
std::string GroupsOf(int b) {
  // The times cycle through 5 to 14. Groups a and c have 60 times, above the minimum of 50, so b
  // alone decides: 49 is one short, 60 is enough.
  std::string data = "g,reaction_time\n";
  for (int i = 0; i < 60; ++i) data += "a," + std::to_string(5 + i % 10) + "\n";
  for (int i = 0; i < b; ++i) data += "b," + std::to_string(5 + i % 10) + "\n";
  for (int i = 0; i < 60; ++i) data += "c," + std::to_string(5 + i % 10) + "\n";
  return data;
}

// The data of a case isolates its refusal. GroupsOf(60) gives three groups large enough to fit, so
// the bad bounds are what is reported, under the first group, g=a. GroupsOf(1) checks the singular
// "time". In GroupLackingACondition, p has series 1 and 2 while q has series 3, so p is the group
// named as lacking series=3. The lambda turns the name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    FitByCommand, FitByRefusal,
    ::testing::Values(
        Refusal{"UnknownColumn",
                {"--by", "person,site"},
                "",
                "inhibition-sim: DATA:1: the header has no column 'site'"},
        Refusal{"EmptyName",
                {"--by", "person,"},
                "",
                "inhibition-sim: --by: an empty column name in 'person,' (see inhibition-sim "
                "--help)"},
        Refusal{"GroupOfTooFewTimes",
                {"--by", "g"},
                GroupsOf(49),
                "inhibition-sim: the group g=b: 49 scored reaction times; a fit needs at least 50"},
        Refusal{"GroupOfOneTime",
                {"--by", "g"},
                GroupsOf(1),
                "inhibition-sim: the group g=b: 1 scored reaction time; a fit needs at least 50"},
        Refusal{"BoundsNamedInTheFirstGroup",
                {"--by", "g", "--bounds", "c1=2:1"},
                GroupsOf(60),
                "inhibition-sim: the group g=a: --bounds: 'c1=2:1' is not name=low:high with "
                "numbers low < high, such as c1=0.01:100"},
        Refusal{"VaryWithoutCondition",
                {"--vary", "c0"},
                "",
                "inhibition-sim: --vary names the parameters that differ by --condition: name "
                "--condition"},
        Refusal{"UnknownConditionColumn",
                {"--condition", "site"},
                "",
                "inhibition-sim: DATA:1: the header has no column 'site'"},
        Refusal{"VaryFixed",
                {"--condition", "person", "--free", "a0,c0", "--vary", "c1"},
                "",
                "inhibition-sim: --vary: c1 is not free, so it cannot vary by condition (the "
                "free ones: a0 c0)"},
        Refusal{"VaryUnknown",
                {"--condition", "person", "--vary", "c9"},
                "",
                "inhibition-sim: --vary: 'c9' is not a parameter (A, a1, a0, c1, c0, M, y0)"},
        Refusal{"ConditionOfTooFewTimes",
                {"--condition", "g"},
                GroupsOf(49),
                "inhibition-sim: g=b: 49 scored reaction times; a fit needs at least 50"},
        Refusal{"GroupLackingACondition",
                {"--by", "person", "--condition", "series"},
                "",
                "inhibition-sim: the group person=p: series=3: no rows, where other groups have "
                "some"},
        Refusal{"PlotOfAJointFit",
                {"--condition", "person", "--plot", "fit.svg"},
                "",
                "inhibition-sim: --plot draws one data set's fit: a joint fit over --condition "
                "is not drawn"},
        Refusal{"ShardWithoutBy",
                {"--shard", "1/2", "--seed", "1"},
                "",
                "inhibition-sim: --shard cuts the groups of --by into blocks: fit a whole data "
                "set, or name --by"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace inhibition::cli
