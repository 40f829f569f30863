/*
 * Builds one line of the series CSV by hand, field after field in the order of kCsvHeader's
 * columns; whoever reorders one must reorder the other.
 */
#include "cli/csv_rows.h"

#include "model/plain_numbers.h"

namespace inhibition::cli {

void AppendCsvRow(std::string& out, const ReactionRow& row) {
  AppendWhole(out, static_cast<std::int64_t>(row.series));
  out += ',';
  AppendWhole(out, row.reaction);
  out += ',';
  AppendRoundTrip(out, row.reactionTime);
  out += ',';
  AppendRoundTrip(out, row.startLevel);
  out += ',';
  AppendRoundTrip(out, row.completionLevel);
  out += ',';
  AppendWhole(out, row.passes);
  out += ',';
  AppendRoundTrip(out, row.stationaryMean);
  out += '\n';
}

}  // namespace inhibition::cli
