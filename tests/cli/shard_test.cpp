// Runs cut into shards: each block with the whole run's seeds, so that the
// shards' outputs put together are the whole run's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
namespace {

using testing::RunTool;

class Shards : public testing::ScratchFolder {};

TEST_F(Shards, OfSeriesConcatenateToTheWholeRunAndSummariseAsIt) {
  const std::vector<std::string> run = {"series",      "--seed", "31",     "--series", "5",
                                        "--reactions", "200",    "--jobs", "2"};
  std::vector<std::string> whole = run;
  // The whole run keeps its rows on standard output and only its summary goes to a file, while the
  // shards below write their rows with --output, so both ways out must give the same bytes.
  whole.insert(whole.end(), {"--summary", Path("whole.csv").string()});
  const testing::Run wholeRun = RunTool(whole);
  ASSERT_EQ(wholeRun.status, kExitOk);
  // 7 is more shards than the 5 series, so a shard with nothing to run must still succeed and
  // leave a file that summarize accepts.
  for (const int count : {1, 2, 3, 5, 7}) {
    std::string joined;
    std::vector<std::string> summarize = {"summarize", "--summary", Path("shards.csv").string()};
    for (int index = 1; index <= count; ++index) {
      // The names are used again for each count. Every file is rewritten before it is read, and
      // summarize is given only those of the current count.
      const std::string file = Path("shard" + std::to_string(index)).string();
      std::vector<std::string> shard = run;
      shard.insert(shard.end(), {"--shard", std::to_string(index) + "/" + std::to_string(count),
                                 "--output", file});
      ASSERT_EQ(RunTool(shard).status, kExitOk);
      joined += testing::ReadFile(file);
      summarize.push_back(file);
    }
    EXPECT_EQ(joined, wholeRun.out) << count << " shards";
    ASSERT_EQ(RunTool(summarize).status, kExitOk);
    EXPECT_EQ(File("shards.csv"), File("whole.csv")) << count << " shards";
  }
}

}  // namespace
}  // namespace inhibition::cli
