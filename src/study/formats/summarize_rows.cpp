/*
 * Reads series rows line by line into the caller's ReadRows. Rows taken before a bad line stay
 * there when RowsError is thrown.
 */
#include "study/formats/summarize_rows.h"

#include <string>

#include "study/common/data_text.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {

void ReadSeriesRows(std::istream& in, std::string_view name, ReadRows& rows) {
  const std::string_view header = kCsvHeader.substr(0, kCsvHeader.size() - 1);
  BoundedLines lines(in);
  for (std::uint64_t number = 1;; ++number) {
    std::optional<std::string_view> line = lines.Next();
    // Tested before the end of input, so that a failed read is not taken for a complete one.
    if (lines.Failed())
      throw RowsError(std::string(name) + ": could not be read: " + *lines.Failed());
    if (!line) break;
    const std::string where = std::string(name) + ":" + std::to_string(number) + ": ";
    if (lines.Cut()) {
      throw RowsError(where + "a line longer than " + std::to_string(kLongestLine) +
                      " bytes: " + EscapedExcerpt(*line));
    }
    // A carriage return goes first, so that header and blank lines from files with CRLF line ends
    // are recognised too.
    if (line->ends_with('\r')) line->remove_suffix(1);
    if (line->empty() || *line == header) continue;
    try {
      const ReactionRow row = ParseCsvRow(*line);
      rows.reactionTimes.push_back(row.reactionTime);
      rows.stationaryMean = row.stationaryMean;
    } catch (const CsvRowError& error) {
      throw RowsError(where + error.what());
    }
  }
}

}  // namespace inhibition::study
