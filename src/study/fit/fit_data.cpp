/*
 * Turns CSV text into sessions of reaction times and checks that a fit can use them. For each
 * input one DataReader takes the header, finds its columns, then appends each row's time to the
 * session of the row's group; a row marked as not scored leaves kUnscored there, so that trials
 * keep their places. Several inputs append to one ObservedTimes, whose methods then count the
 * scored times or lay the data's scoring pattern over simulated sessions. Input that cannot be
 * used ends in a DataError that names the input, mostly with the line.
 */
#include "study/fit/fit_data.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/common/input_file.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

std::string QuotedExcerpt(std::string_view text) { return Quoted(EscapedExcerpt(text)); }

// OneTimeSessionsNote speaks of at least this many sessions of one time,
// and of at least this share (one in kOneTimeSessionsNoted) of the sessions.
constexpr std::uint64_t kOneTimeSessionsNoted = 10;

// Why a fit cannot take a time, after the time's text; nothing when it can.
std::optional<std::string> TimeRefused(double time) {
  // Both tests are false for a NaN, so one passes here; ReadRow has turned away text that is no
  // finite number before it asks.
  if (time <= 0) return " is not above 0 (no reaction is shorter than A, which is above 0): ";
  if (time > kLongestFitTime) return " is above 1e60, beyond what a fit's statistics can hold: ";
  return std::nullopt;
}

// With two columns of the same name the first is taken.
std::optional<std::size_t> ColumnOf(const std::vector<std::string>& header, std::string_view name) {
  const auto found = std::find(header.begin(), header.end(), name);
  if (found == header.end()) return std::nullopt;
  return static_cast<std::size_t>(found - header.begin());
}

// Reads one input line by line, keeping its place for messages.
class DataReader {
 public:
  DataReader(std::istream& in, std::string_view name, const DataColumns& columns,
             ObservedTimes& times)
      : lines_(in), name_(name), columns_(columns), times_(times) {}

  // Blank lines and exact repeats of the header line are skipped, so outputs joined end to end
  // under one header text read as one input. A header that differs in any character, even only in
  // its quoting, is read as a row.
  void Read() {
    const std::optional<std::string_view> header = NextLine();
    if (!header) throw DataError(std::string(name_) + ": empty: no header line");
    headerText_ = *header;
    ReadHeader(Fields(*header));
    while (const std::optional<std::string_view> line = NextLine()) {
      if (WithoutReturn(*line).empty() || *line == headerText_) continue;
      ReadRow(Fields(*line));
    }
  }

 private:
  std::optional<std::string_view> NextLine() {
    const std::optional<std::string_view> line = lines_.Next();
    // Asked before the end of the input is considered, so that a read that broke off is not taken
    // for a shorter but complete data set.
    if (lines_.Failed()) {
      throw DataError(std::string(name_) + ": could not be read: " + *lines_.Failed());
    }
    // Counts every line, blank and repeated header lines too, so that messages give the line's
    // place in the input, the header being 1.
    ++number_;
    if (line && lines_.Cut()) {
      Refuse("a line longer than " + std::to_string(kLongestLine) +
             " bytes: " + QuotedExcerpt(*line));
    }
    if (line) return WithoutReturn(*line);
    return line;
  }

  static std::string_view WithoutReturn(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

  std::vector<std::string> Fields(std::string_view line) const {
    try {
      return ReadCsvFields(line);
    } catch (const CsvRowError& error) {
      Refuse(error.what());
    }
  }

  std::size_t Column(const std::vector<std::string>& header, std::string_view name) const {
    const std::optional<std::size_t> column = ColumnOf(header, name);
    if (!column) Refuse("the header has no column " + QuotedExcerpt(name));
    return *column;
  }

  void ReadHeader(const std::vector<std::string>& header) {
    fieldCount_ = header.size();
    timeColumn_ = Column(header, columns_.time);
    // The `by` columns go in first: Session takes the front of the group's texts as the `by`
    // texts. A column named in both lists is entered twice, which does not change the grouping.
    for (const std::string& name : columns_.by) groupColumns_.push_back(Column(header, name));
    if (columns_.group) {
      for (const std::string& name : GroupColumnNames(*columns_.group)) {
        groupColumns_.push_back(Column(header, name));
      }
    } else if (const std::optional<std::size_t> series = ColumnOf(header, kDefaultGroupColumn)) {
      groupColumns_.push_back(*series);
    }
    if (columns_.scored) scoredColumn_ = Column(header, *columns_.scored);
  }

  void ReadRow(const std::vector<std::string>& fields) {
    // Checked before any field is read, since the column numbers found in the header index the row
    // unchecked.
    if (fields.size() != fieldCount_) {
      Refuse("a row has " + std::to_string(fields.size()) + " fields where the header has " +
             std::to_string(fieldCount_));
    }
    // Taken before the scored test, so that a trial that is not scored still opens or continues
    // its session and holds its place in it.
    std::vector<double>& session = Session(fields);
    if (scoredColumn_ && !Scored(fields[*scoredColumn_])) {
      session.push_back(kUnscored);  // its time is not read: an error may have none
      return;
    }
    const std::string& text = fields[timeColumn_];
    const std::optional<double> time = ParseNumber(text);
    if (!time) Refuse(columns_.time + " is not a finite number: " + QuotedExcerpt(text));
    if (const std::optional<std::string> why = TimeRefused(*time)) {
      Refuse(columns_.time + *why + QuotedExcerpt(text));
    }
    session.push_back(*time);
  }

  bool Scored(std::string_view text) const {
    if (text == "1" || text == "TRUE" || text == "true" || text == "True") return true;
    if (text == "0" || text == "FALSE" || text == "false" || text == "False") return false;
    Refuse(*columns_.scored +
           " is neither 1 (scored) nor 0 (chained, not scored): " + QuotedExcerpt(text));
  }

  // The session of the row's group: the group columns' texts together.
  std::vector<double>& Session(const std::vector<std::string>& fields) {
    std::vector<std::string> group;
    for (const std::size_t column : groupColumns_) group.push_back(fields[column]);
    // The index is the place that emplace_back fills next: with 3 sessions already there, perhaps
    // from earlier inputs, a new group gets 3. The map belongs to this reader, so the same group
    // text in two inputs gives two sessions.
    const auto [found, added] = sessionOfGroup_.try_emplace(group, times_.sessions.size());
    if (added) {
      times_.sessions.emplace_back();
      if (!columns_.by.empty()) {
        times_.byTexts.emplace_back(group.begin(), group.begin() + columns_.by.size());
      }
    }
    // Rows of groups A, B, A warn at the third: its session is 0 while the latest is 1. Only the
    // first such return in an input is reported.
    if (!added && found->second != latestSession_ && !recurrenceWarned_) {
      recurrenceWarned_ = true;
      times_.warnings.push_back(
          std::string(name_) + ":" + std::to_string(number_) + ": rows of the group " +
          QuotedExcerpt(JoinedGroup(group)) +
          " come again after other groups' rows; they are chained into one session with its "
          "earlier rows (name more columns in the group, such as session,block, if they are "
          "not one session)");
    }
    latestSession_ = found->second;
    return times_.sessions[found->second];
  }

  static std::string JoinedGroup(const std::vector<std::string>& group) {
    std::string joined;
    for (const std::string& text : group) joined += (joined.empty() ? "" : ",") + text;
    return joined;
  }

  // Never returning is what lets Scored and Fields end on a call of this without a value.
  [[noreturn]] void Refuse(const std::string& why) const {
    throw DataError(std::string(name_) + ":" + std::to_string(number_) + ": " + why);
  }

  BoundedLines lines_;
  // This view and the two references after it are not copies; what they refer to must outlive the
  // reader.
  std::string_view name_;
  const DataColumns& columns_;
  ObservedTimes& times_;
  std::uint64_t number_ = 0;
  std::string headerText_;
  std::size_t fieldCount_ = 0;
  std::size_t timeColumn_ = 0;
  std::vector<std::size_t> groupColumns_;
  std::optional<std::size_t> scoredColumn_;
  // Keyed by the separate texts, not by their joined form, so that the groups "a,b" with "c" and
  // "a" with "b,c" stay apart.
  std::map<std::vector<std::string>, std::size_t> sessionOfGroup_;
  std::size_t latestSession_ = 0;
  bool recurrenceWarned_ = false;
};

}  // namespace

// The list is read as a CSV row, so a column name that holds a comma can be given in quotes.
// `option` only opens the error messages.
std::vector<std::string> GroupColumnNames(std::string_view list, std::string_view option) {
  std::vector<std::string> names;
  try {
    names = ReadCsvFields(list);
  } catch (const CsvRowError& error) {
    throw DataError(std::string(option) + ": " + error.what());
  }
  for (const std::string& name : names) {
    if (name.empty()) {
      throw DataError(std::string(option) + ": an empty column name in " + QuotedExcerpt(list));
    }
  }
  return names;
}

std::uint64_t ObservedTimes::Count() const {
  std::uint64_t count = 0;
  for (const std::vector<double>& session : sessions) {
    count += static_cast<std::uint64_t>(
        std::count_if(session.begin(), session.end(), [](double time) { return IsScored(time); }));
  }
  return count;
}

std::uint64_t ObservedTimes::Trials() const {
  std::uint64_t count = 0;
  for (const std::vector<double>& session : sessions) count += session.size();
  return count;
}

bool ObservedTimes::AllScored() const { return Count() == Trials(); }

std::vector<double> ObservedTimes::ScoredTimes() const {
  std::vector<double> times;
  for (const std::vector<double>& session : sessions) {
    std::copy_if(session.begin(), session.end(), std::back_inserter(times), IsScored);
  }
  return times;
}

// Simulated sessions repeat the data's in rounds: with 3 sessions of data, simulated session 7
// (index 6) takes the pattern of the first. There must be a data session, and none may be shorter
// than the simulated sessions laid over it.
std::vector<std::vector<double>> ObservedTimes::ScoredPart(
    const std::vector<std::vector<double>>& simulated) const {
  std::vector<std::vector<double>> scored(simulated.size());
  for (std::size_t i = 0; i < simulated.size(); ++i) {
    const std::vector<double>& pattern = sessions[i % sessions.size()];
    for (std::size_t trial = 0; trial < simulated[i].size(); ++trial) {
      if (IsScored(pattern[trial])) scored[i].push_back(simulated[i][trial]);
    }
  }
  return scored;
}

// Pairs sessions as ScoredPart does, under the same conditions, but keeps every place and
// overwrites the times there, so the lengths stay as they were.
void ObservedTimes::Unscore(std::vector<std::vector<double>>& simulated) const {
  for (std::size_t i = 0; i < simulated.size(); ++i) {
    const std::vector<double>& pattern = sessions[i % sessions.size()];
    for (std::size_t trial = 0; trial < simulated[i].size(); ++trial) {
      if (!IsScored(pattern[trial])) simulated[i][trial] = kUnscored;
    }
  }
}

// A time equal to minTime stays scored. The places remain, so Trials and PairsOf give the same as
// before while Count can fall.
void ObservedTimes::UnscoreShorterThan(double minTime) {
  for (std::vector<double>& session : sessions) {
    for (double& time : session) {
      if (time < minTime) time = kUnscored;
    }
  }
}

void ReadObservedTimes(std::istream& in, std::string_view name, const DataColumns& columns,
                       ObservedTimes& times) {
  DataReader(in, name, columns, times).Read();
}

// Neighbouring places within a session, scored or not: 5 trials give 4 pairs. The test for an
// empty session keeps the unsigned subtraction from wrapping.
std::uint64_t PairsOf(const ObservedTimes& times) {
  std::uint64_t pairs = 0;
  for (const std::vector<double>& session : times.sessions) {
    if (!session.empty()) pairs += session.size() - 1;
  }
  return pairs;
}

std::optional<std::string> OneTimeSessionsNote(const ObservedTimes& times) {
  const auto single = static_cast<std::uint64_t>(
      std::count_if(times.sessions.begin(), times.sessions.end(),
                    [](const std::vector<double>& session) { return session.size() == 1; }));
  // Both limits must be met: 12 single sessions of 120 give the note, since 12 * 10 is not below
  // 120, but 12 of 121 do not, nor do 9 of 9.
  if (single * kOneTimeSessionsNoted < times.sessions.size() || single < kOneTimeSessionsNoted) {
    return std::nullopt;
  }
  return std::to_string(single) + " of the " + std::to_string(times.sessions.size()) +
         " sessions hold one time each: a session of one time carries no dependence between "
         "reactions, and each is simulated as a series of its own at every evaluation, which "
         "is slow; group the rows into the sessions they were recorded in";
}

// Sessions are appended in the order of `paths`. An error in any input leaves by exception, so no
// partly read set is returned.
ObservedFiles ReadObservedFiles(std::span<const std::string> paths, const DataColumns& columns,
                                std::istream* standardInput) {
  ObservedFiles files;
  for (const std::string& path : paths) {
    ReadInput(path, standardInput, [&](std::istream& in, const std::string& name) {
      if (!files.names.empty()) files.names += ", ";
      files.names += name;
      ReadObservedTimes(in, name, columns, files.times);
    });
  }
  return files;
}

void CheckEnoughTimes(const ObservedTimes& times, std::string_view names) {
  for (const std::vector<double>& session : times.sessions) {
    for (const double time : session) {
      // Unscored places are tested too, so kUnscored has to be a value that TimeRefused lets
      // through.
      if (const std::optional<std::string> why = TimeRefused(time)) {
        throw DataError(std::string(names) + ": a reaction time" + *why + RoundTrip(time));
      }
    }
  }
  // Counts scored times only, so the answer can change after UnscoreShorterThan; data cut that way
  // needs this check after the cut.
  if (times.Count() < kFewestFitTimes) {
    throw DataError(std::string(names) + ": " + std::to_string(times.Count()) +
                    " reaction times; a fit needs at least " + std::to_string(kFewestFitTimes));
  }
}

}  // namespace inhibition::study
