/*
 * Reads a CSV series line by line into the caller's rows, skipping blank lines and repeated
 * headers, and turns a bad row or a failed stream into a RowsError that names the source.
 */
#include "study/summarize_rows.h"

#include <string>

#include "study/csv_rows.h"

namespace inhibition::study {

void ReadSeriesRows(std::istream& in, std::string_view name, ReadRows& rows) {
  // getline drops the newline, so the header is compared without its last character.
  const std::string_view header = kCsvHeader.substr(0, kCsvHeader.size() - 1);
  std::string line;
  for (std::uint64_t number = 1; std::getline(in, line); ++number) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty() || line == header) continue;
    try {
      const ReactionRow row = ParseCsvRow(line);
      rows.reactionTimes.push_back(row.reactionTime);
      // Each row overwrites the mean, so the last one read stays.
      rows.stationaryMean = row.stationaryMean;
    } catch (const CsvRowError& error) {
      throw RowsError(std::string(name) + ":" + std::to_string(number) + ": " + error.what());
    }
  }
  if (in.bad()) throw RowsError(std::string(name) + ": could not be read");
}

}  // namespace inhibition::study
