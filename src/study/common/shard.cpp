/*
 * Turns the text "I/N" into a shard, and a shard into its block of items.
 */
#include "study/common/shard.h"

#include <limits>

#include "study/common/data_text.h"

namespace inhibition::study {

std::optional<Shard> ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint32_t>::max();
  // The count is read first because it bounds the index: "1/0" fails here, "3/2" at the index.
  const std::optional<std::uint64_t> count = ParseWhole(text.substr(slash + 1), 1, kMost);
  if (!count) return std::nullopt;
  const std::optional<std::uint64_t> index = ParseWhole(text.substr(0, slash), 1, *count);
  if (!index) return std::nullopt;
  return Shard{static_cast<std::uint32_t>(*index), static_cast<std::uint32_t>(*count)};
}

ShardBlock BlockOf(std::uint32_t total, Shard shard) {
  // Both factors are below 2^32: the products fit in 64 bits.
  const auto start = [&](std::uint64_t index) {
    return static_cast<std::uint32_t>(index * total / shard.count);
  };
  // Each block ends where the next one starts, as both come from the same formula: 10 items in 3
  // shards give starts 0, 3 and 6 and sizes 3, 3 and 4.
  const std::uint32_t first = start(shard.index - 1);
  return {first, start(shard.index) - first};
}

}  // namespace inhibition::study
