#pragma once

// The observed reaction times that a fit reads: CSV with a header line, one
// column of times and, optionally, one that groups the rows into sessions of
// chained reactions.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "study/common/study_error.h"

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
  // One column or several ("session,block"): rows with the same texts in
  // all of them form a session. None: kDefaultGroupColumn where present.
  std::optional<std::string> group = {};
  // A column of 1 for the trials that the fit scores and 0 for those that
  // are only chained (errors, outliers, warm-ups). None: every trial scored.
  std::optional<std::string> scored = {};
  // Columns whose texts split the rows into groups fitted apart, such as
  // participants and conditions: a session is the rows with the same texts
  // in these columns and the group columns. None: one group.
  std::vector<std::string> by = {};
};

// The names of a list of columns such as "session,block", given to `option`
// (named in messages).
std::vector<std::string> GroupColumnNames(std::string_view list,
                                          std::string_view option = "--group");

// An unscored trial's place in a session: it is simulated in the chain,
// but its time is not compared.
inline constexpr double kUnscored = std::numeric_limits<double>::quiet_NaN();
inline bool IsScored(double time) { return !std::isnan(time); }

// Sessions of chained reactions: each a series started at y0, its trials
// in file order, the unscored ones kUnscored.
struct ObservedTimes {
  std::vector<std::vector<double>> sessions;
  // What the reading noticed but did not refuse, a line each.
  std::vector<std::string> warnings = {};
  // With DataColumns::by named: each session's texts in those columns.
  std::vector<std::vector<std::string>> byTexts = {};

  std::uint64_t Count() const;   // the scored trials
  std::uint64_t Trials() const;  // every trial, scored or not
  bool AllScored() const;
  // The scored times, session after session.
  std::vector<double> ScoredTimes() const;
  // Of sessions simulated in the data's design (session i has the length of
  // the data's session i modulo their number), the times at the places of
  // the data's scored trials.
  std::vector<std::vector<double>> ScoredPart(
      const std::vector<std::vector<double>>& simulated) const;
  // The same sessions with their unscored places set to kUnscored.
  void Unscore(std::vector<std::vector<double>>& simulated) const;
  // Times shorter than `minTime` become unscored: kept in the chain.
  void UnscoreShorterThan(double minTime);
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
// without a group column the whole input is one session. Every scored time must be a finite number
// above 0 and at most kLongestFitTime; an unscored row's time is not read. A group whose rows come
// again after another group's adds a warning.
void ReadObservedTimes(std::istream& in, std::string_view name, const DataColumns& columns,
                       ObservedTimes& times);

// The sessions of the data files at `paths`, read in their order by
// ReadObservedTimes under their names (ReadInput: "-" is `standardInput`
// where one is given), with the names joined by ", " as CheckEnoughTimes
// takes them. Throws InputFileError for a file that cannot be opened.
struct ObservedFiles {
  ObservedTimes times;
  std::string names;
};
ObservedFiles ReadObservedFiles(std::span<const std::string> paths, const DataColumns& columns,
                                std::istream* standardInput);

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
