#pragma once

// Reads back the CSV rows that series writes, from one run or from many runs
// made apart, to summarise them together.

#include <istream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "study/common/study_error.h"

namespace inhibition::study {

// A line that is not a row of series; what() names the input and the line.
class RowsError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

struct ReadRows {
  std::vector<double> reactionTimes;  // in row order: 8 bytes a row
  double stationaryMean = 0;          // that of the latest row
};

// Adds the rows of `in`, called `name` in messages, to `rows`. Header lines
// and blank lines are passed over; any other line must be a row, at most
// kLongestLine bytes long. Messages quote a short excerpt of a line, escaped
// as EscapedExcerpt does.
void ReadSeriesRows(std::istream& in, std::string_view name, ReadRows& rows);

}  // namespace inhibition::study
