#pragma once

// The observed reaction times that a fit reads: CSV with a header line, one
// column of times and, optionally, one that groups the rows into sessions of
// chained reactions.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "study/study_error.h"

namespace inhibition::study {

// The fewest reaction times a fit takes.
inline constexpr std::uint64_t kFewestFitTimes = 50;
// The column grouping rows into sessions when none is named and the header has it.
inline constexpr std::string_view kDefaultGroupColumn = "series";

struct DataColumns {
  std::string time = "reaction_time";
  std::optional<std::string> group;  // none: kDefaultGroupColumn where present
};

// Sessions of chained reactions: each a series started at y0, its reactions
// in file order.
struct ObservedTimes {
  std::vector<std::vector<double>> sessions;

  std::uint64_t Count() const;
};

// Data that a fit cannot take; what() names the file and, where one is to
// blame, the line.
class DataError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

// Adds the sessions of `in`, called `name` in messages. Lines may be
// kLongestLine bytes long; the first is the header; blank lines, and lines equal to the header, are
// passed over. Rows with the same group text form one session, in the order of their first rows;
// without a group column the whole input is one session. Every time must be a finite number, not
// negative.
void ReadObservedTimes(std::istream& in, std::string_view name, const DataColumns& columns,
                       ObservedTimes& times);

// Throws DataError when the times are fewer than kFewestFitTimes; `names`
// names the inputs they came from.
void CheckEnoughTimes(const ObservedTimes& times, std::string_view names);

}  // namespace inhibition::study
