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
// The longest reaction time a fit takes. The dependence statistics sum
// fourth powers of the times' deviations, which stay finite for any count
// of times that memory holds only up to about 1e72: a longer time would make
// the objective NaN.
inline constexpr double kLongestFitTime = 1e60;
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
// negative and at most kLongestFitTime.
void ReadObservedTimes(std::istream& in, std::string_view name, const DataColumns& columns,
                       ObservedTimes& times);

// The pairs of neighbouring times within sessions: what the dependence
// statistics are made of.
std::uint64_t PairsOf(const ObservedTimes& times);

// When sessions of one time are many, why a fit of them is slow and what
// to do: a session of one time carries no dependence, and each is simulated
// as a series of its own at every evaluation. Nothing otherwise.
std::optional<std::string> OneTimeSessionsNote(const ObservedTimes& times);

// Throws DataError when the times are fewer than kFewestFitTimes, or one
// is beyond kLongestFitTime (times that were not read); `names` names the
// inputs they came from.
void CheckEnoughTimes(const ObservedTimes& times, std::string_view names);

}  // namespace inhibition::study
