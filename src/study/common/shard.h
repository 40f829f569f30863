#pragma once

// A run cut into N contiguous blocks, one for each machine or process: shard
// I runs block I only, with the seeds the whole run gives it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace inhibition::study {

struct Shard {
  std::uint32_t index = 1;  // from 1 to count
  std::uint32_t count = 1;
};

// Reads "I/N", two whole numbers with 1 <= I <= N.
std::optional<Shard> ParseShard(std::string_view text);

// The items of a run that one shard runs: [first, first + size).
struct ShardBlock {
  std::uint32_t first = 0;
  std::uint32_t size = 0;
};

// Block I of N of `total` items: from floor((I - 1) * total / N) to
// floor(I * total / N). The blocks follow one another and cover the run; they
// differ in size by at most one item.
ShardBlock BlockOf(std::uint32_t total, Shard shard);

}  // namespace inhibition::study
