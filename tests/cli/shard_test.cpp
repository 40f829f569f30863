// Runs cut into shards: each block with the whole run's seeds, so that the
// shards' outputs put together are the whole run's.

#include "study/common/shard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/commands.h"
#include "support/tool_rig.h"

namespace inhibition::cli {
using namespace study;  // the study layer is the command line's vocabulary
namespace {

using testing::RunTool;

TEST(ShardBlocks, FollowOneAnotherAndCoverTheRun) {
  for (const std::uint32_t total : {0u, 1u, 2u, 5u, 7u, 100u, 4294967295u}) {
    for (const std::uint32_t count : {1u, 2u, 3u, 8u, 4294967295u}) {
      std::uint32_t next = 0;
      for (std::uint32_t index = 1; index <= std::min(count, 20u); ++index) {
        const ShardBlock block = BlockOf(total, {index, count});
        EXPECT_EQ(block.first, next) << total << " in " << index << "/" << count;
        EXPECT_LE(block.size, std::uint64_t{total} / count + 1);
        next = block.first + block.size;
      }
      if (count <= 20) {
        EXPECT_EQ(next, total) << total << " in " << count;
      }
    }
  }
  EXPECT_EQ(BlockOf(10, {2, 3}).first, 3u);
  EXPECT_EQ(BlockOf(10, {2, 3}).size, 3u);
  EXPECT_EQ(BlockOf(10, {3, 3}).size, 4u);
}

TEST(ShardText, IsIOfN) {
  ASSERT_TRUE(ParseShard("2/8"));
  EXPECT_EQ(ParseShard("2/8")->index, 2u);
  EXPECT_EQ(ParseShard("2/8")->count, 8u);
  EXPECT_TRUE(ParseShard("1/1"));
  EXPECT_TRUE(ParseShard("4294967295/4294967295"));
  for (const char* bad :
       {"0/3", "4/3", "x/y", "1/0", "3", "1/2/3", "/2", "1/", "-1/2", " 1/2", "1/4294967296"}) {
    EXPECT_FALSE(ParseShard(bad)) << bad;
  }
}

class Shards : public testing::ScratchFolder {};

TEST_F(Shards, OfSeriesConcatenateToTheWholeRunAndSummariseAsIt) {
  const std::vector<std::string> run = {"series",      "--seed", "31",     "--series", "5",
                                        "--reactions", "200",    "--jobs", "2"};
  std::vector<std::string> whole = run;
  whole.insert(whole.end(), {"--summary", Path("whole.csv").string()});
  const testing::Run wholeRun = RunTool(whole);
  ASSERT_EQ(wholeRun.status, kExitOk);
  for (const int count : {1, 2, 3, 5, 7}) {
    std::string joined;
    std::vector<std::string> summarize = {"summarize", "--summary", Path("shards.csv").string()};
    for (int index = 1; index <= count; ++index) {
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
