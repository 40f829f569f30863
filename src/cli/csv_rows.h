#pragma once

// The CSV that a series run writes: one row per reaction.

#include <cstdint>
#include <string>
#include <string_view>

namespace inhibition::cli {

inline constexpr std::string_view kCsvHeader =
    "series,reaction,reaction_time,start_level,completion_level,passes,stationary_mean\n";

struct ReactionRow {
  std::uint64_t series = 0;   // from 1
  std::int64_t reaction = 0;  // the reaction number within its series, from 1
  double reactionTime = 0;
  double startLevel = 0;
  double completionLevel = 0;
  std::int64_t passes = 0;
  double stationaryMean = 0;
};

// Appends the row with its line break; numbers read back exactly.
void AppendCsvRow(std::string& out, const ReactionRow& row);

}  // namespace inhibition::cli
