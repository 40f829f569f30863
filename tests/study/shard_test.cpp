// The blocks of a run cut into shards, and the text that names a shard.

#include "study/common/shard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace inhibition::study {
namespace {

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

}  // namespace
}  // namespace inhibition::study
