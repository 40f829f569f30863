#pragma once

// The CSV that a series run writes: one row per reaction.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/round_trip_text.h"

namespace inhibition::study {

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

// Appends rows as AppendCsvRow does, for the rows of a series one after
// another: a reaction mostly starts at the level where the one before it
// completed, and a series has one stationary mean, so the text of those
// numbers is copied from the row before when they are the same.
class CsvRowWriter {
 public:
  void Append(std::string& out, const ReactionRow& row);

 private:
  // A number's text, kept to be copied while the number comes again.
  struct KeptNumber {
    bool kept = false;
    std::uint64_t bits = 0;
    std::size_t length = 0;
    char text[kRoundTripRoom];
  };
  static char* Write(char* at, double value, KeptNumber& kept);

  KeptNumber level_;  // the completion level of the row before
  KeptNumber stationaryMean_;
};

// Appends a text as one CSV field: between double quotes, with its own
// doubled, when it holds a comma, a double quote or a line break.
void AppendCsvField(std::string& out, std::string_view text);

// A line that is not a row as AppendCsvRow writes it; what() names the field.
class CsvRowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fields of a CSV line, as AppendCsvField writes them: a field that
// starts with a double quote ends at the next lone one, with "" read as one.
// Throws CsvRowError when such a field is not closed within the line.
std::vector<std::string> ReadCsvFields(std::string_view line);

// Reads a row as AppendCsvRow writes it, without its line break.
ReactionRow ParseCsvRow(std::string_view line);

}  // namespace inhibition::study
