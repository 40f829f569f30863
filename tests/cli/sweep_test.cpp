// sweep: every point of a grid run as series runs it, one row per point.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "study/runs/sweep_runner.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using ::testing::ElementsAre;
using testing::RunTool;
using ::testing::StartsWith;

// Splits a CSV line at its commas, keeping quoted fields whole.
std::vector<std::string> QuotedFields(const std::string& line) {
  // Starting with one empty field means an empty line gives one field and "a,,b" gives three: each
  // comma outside quotes opens the next field, even when nothing follows it.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes, a doubled quote stands for one. This case must come before the plain quote
    // below, and the extra step skips the second quote, which would otherwise end the quoted part:
    // "a""b" in quotes reads as a"b.
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      // The quote only switches the state and is not kept, so callers compare bare texts.
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The fields of a sweep's rows, by name.
struct SweepRow {
  explicit SweepRow(const std::string& line) : fields(QuotedFields(line)) {}
  const std::string& At(std::string_view name) const {
    // The header ends with a newline, dropped here because it would otherwise stick to the last
    // column's name and that name would never match.
    const std::vector<std::string> names =
        QuotedFields(std::string(kSweepCsvHeader.substr(0, kSweepCsvHeader.size() - 1)));
    // A name the header lacks gives the index one past its last column, so at() throws for a row
    // of the header's width instead of reading another field.
    return fields.at(std::find(names.begin(), names.end(), name) - names.begin());
  }
  std::string Summary() const {
    std::string joined;
    // The order is that of the columns series writes with --summary, since the joined text is
    // compared with such a line as a whole.
    for (const char* name : {"count", "mean", "standard_deviation", "minimum", "q10", "q30", "q50",
                             "q70", "q90", "maximum", "stationary_mean"}) {
      joined += (joined.empty() ? "" : ",") + At(name);
    }
    return joined;
  }
  std::vector<std::string> fields;
};

// Checks the header and turns the lines after it into rows. The text must hold at least one line,
// because front() is read unconditionally.
std::vector<SweepRow> Rows(const std::string& csv) {
  std::vector<std::string> lines = testing::Run::Lines(csv);
  EXPECT_EQ(lines.front() + "\n", kSweepCsvHeader);
  return {lines.begin() + 1, lines.end()};
}

class Sweep : public testing::ScratchFolder {};

TEST_F(Sweep, EachPointIsSeriesRunAloneWithItsTextsAndSeed) {
  const testing::Run sweep = RunTool({"sweep", "--seed", "8", "--c1", "0.25,0.5", "--M", "10:20:10",
                                      "--series", "3", "--reactions", "150", "--jobs", "2"});
  ASSERT_EQ(sweep.status, kExitOk) << sweep.err;
  const std::vector<SweepRow> rows = Rows(sweep.out);
  ASSERT_EQ(rows.size(), 4u);
  for (const SweepRow& row : rows) {
    // The run gets the texts of the row, not its *_value columns, so both commands parse the same
    // input. Each pass reads alone.csv before the next one writes it again.
    const testing::Run alone =
        RunTool({"series", "--c1", row.At("c1"), "--M", row.At("M"), "--seed", row.At("seed"),
                 "--series", "3", "--reactions", "150", "--summary", Path("alone.csv").string()});
    ASSERT_EQ(alone.status, kExitOk);
    EXPECT_EQ(row.Summary(), testing::Run::Lines(File("alone.csv")).at(1)) << row.At("point");
    EXPECT_EQ(row.At("status"), "ok");
    // 3 series of 150 reactions each.
    EXPECT_EQ(row.At("count"), "450");
  }
  EXPECT_EQ(rows[0].At("seed"), "8");  // the first point runs with the sweep's seed
  // Two values of c1 and two of M make four points, the last taking the last value of both.
  EXPECT_EQ(rows[3].At("c1_value"), "0.5");
  EXPECT_EQ(rows[3].At("M_value"), "20");
  EXPECT_EQ(sweep.err, "points: 4\npoints that failed: 0\nseed: 8\n");
}

TEST_F(Sweep, SameSeedGivesTheSameBytesWhateverTheJobs) {
  std::string first;
  for (const char* jobs : {"1", "2", "5"}) {
    const testing::Run run = RunTool({"sweep", "--seed", "3", "--a1", "0.5:1.5:0.5", "--y0", "2,8",
                                      "--series", "4", "--reactions", "1100", "--jobs", jobs});
    ASSERT_EQ(run.status, kExitOk);
    // The run with one job sets the reference for the runs with 2 and 5.
    if (first.empty()) first = run.out;
    EXPECT_EQ(run.out, first) << jobs << " jobs";
  }
}

TEST_F(Sweep, FailingPointsGetTheirMessagesAndTheOthersTheirRows) {
  // The last parameter varies fastest: A = 5 meets c1 = 0.5, 0 and x, then A = 1e308 meets the
  // same three. One failing point makes the exit status kExitFailed, yet all six rows are written.
  const testing::Run run = RunTool({"sweep", "--seed", "2", "--A", "5,1e308", "--c1", "0.5,0,x",
                                    "--series", "2", "--reactions", "20"});
  EXPECT_EQ(run.status, kExitFailed);
  EXPECT_EQ(run.err, "points: 6\npoints that failed: 5\nseed: 2\n");
  std::vector<std::string> statuses, counts;
  for (const SweepRow& row : Rows(run.out)) {
    statuses.push_back(row.At("status"));
    counts.push_back(row.At("count"));
  }
  EXPECT_THAT(statuses, ElementsAre("ok", "C1 less then or equal to 0",
                                    "Ongeldige waarde: x; C1 less then or equal to 0",
                                    "series 1, reaction 1: Floating point overflow.",
                                    "C1 less then or equal to 0",
                                    "Ongeldige waarde: x; C1 less then or equal to 0"));
  // 2 series of 20 reactions give 40; a failed point reports 0.
  EXPECT_THAT(counts, ElementsAre("40", "0", "0", "0", "0", "0"));
  EXPECT_THAT(run.out,
              ::testing::HasSubstr(",\"series 1, reaction 1: Floating point overflow.\"\n"));
}

TEST_F(Sweep, TextsWithTheSeparatorAreQuoted) {
  // With a comma as the decimal separator, the values of a list are parted by semicolons, so c1
  // takes 0,25 and 0,5.
  const testing::Run run = RunTool({"sweep", "--seed", "1", "--decimal-separator", ",", "--c1",
                                    "0,25;0,5", "--c0", "0,5", "--reactions", "10"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const std::vector<SweepRow> rows = Rows(run.out);
  ASSERT_EQ(rows.size(), 2u);
  // Looks at the raw line, since QuotedFields would have removed the quotes under test.
  EXPECT_THAT(testing::Run::Lines(run.out)[1], StartsWith("1,5,1,1,\"0,25\",\"0,5\",10,5,"));
  EXPECT_EQ(rows[1].At("c1"), "0,5");
  // The value column is written with a point whatever separator the texts use.
  EXPECT_EQ(rows[1].At("c1_value"), "0.5");
}

TEST_F(Sweep, ShardsConcatenateToTheWholeSweep) {
  const std::vector<std::string> sweep = {"sweep",    "--seed",      "12",    "--c1",
                                          "0.25,0.5", "--y0",        "1:4:1", "--series",
                                          "2",        "--reactions", "60"};
  const testing::Run whole = RunTool(sweep);
  ASSERT_EQ(whole.status, kExitOk);
  // The grid has 2 x 4 = 8 points, so 8 shards can hold one each and 11 leave at least three
  // without any; those must still succeed. Equality with the whole also means the header appears
  // just once across the shards.
  for (const int count : {2, 3, 8, 11}) {
    std::string joined;
    for (int index = 1; index <= count; ++index) {
      std::vector<std::string> shard = sweep;
      shard.insert(shard.end(), {"--shard", std::to_string(index) + "/" + std::to_string(count)});
      const testing::Run run = RunTool(shard);
      ASSERT_EQ(run.status, kExitOk);
      joined += run.out;
    }
    EXPECT_EQ(joined, whole.out) << count << " shards";
  }
}

TEST_F(Sweep, RefusedGridWritesNothing) {
  // Stepping by +0.1 from 0.5 can never reach 0.1. The refusal has to come before the rows' file
  // or the histograms' folder is made.
  const testing::Run run =
      RunTool({"sweep", "--c1", "0.5:0.1:0.1", "--output", Path("rows.csv").string(),
               "--histograms", Path("pictures").string()});
  EXPECT_EQ(run.status, kExitUsage);
  EXPECT_EQ(run.err, "inhibition-sim: --c1: the range '0.5:0.1:0.1' steps away from its stop\n");
  EXPECT_FALSE(std::filesystem::exists(Path("rows.csv")));
  EXPECT_FALSE(std::filesystem::exists(Path("pictures")));
}

TEST_F(Sweep, ValueColumnsShowWhatTheCheckReadBeforeAnError) {
  // 1e400 is beyond the largest double, about 1.8e308. The status has no "series 1, reaction 1:"
  // prefix, unlike an overflow during the simulation.
  const testing::Run run =
      RunTool({"sweep", "--seed", "1", "--M", "1e400", "--series", "1", "--reactions", "2"});
  EXPECT_EQ(run.status, kExitFailed);
  const SweepRow row = Rows(run.out).at(0);
  EXPECT_EQ(row.At("status"), "Floating point overflow.");
  std::vector<std::string> values;
  for (const char* name :
       {"A_value", "a1_value", "a0_value", "c1_value", "c0_value", "M_value", "y0_value"}) {
    values.push_back(row.At(name));
  }
  // M is not stored and y0 not read: they keep the start of a new window's values.
  EXPECT_THAT(values, ElementsAre("5", "1", "1", "0.5", "0.5", "0", "0"));
}

}  // namespace
}  // namespace inhibition::cli
