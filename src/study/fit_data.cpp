/*
 * Reads reaction times from CSV into sessions and checks that a fit can take them.
 * ReadObservedTimes runs a DataReader over one input: the header fixes the places of the columns,
 * and then each row adds its time to the session of its group. Sessions are appended to the
 * caller's ObservedTimes, so several inputs can be gathered by calls in turn, and CheckEnoughTimes
 * and OneTimeSessionsNote then judge the whole. A refusal is thrown as a DataError, and rows added
 * before it stay in the caller's object.
 */
#include "study/fit_data.h"

#include <algorithm>
#include <map>

#include "model/round_trip_text.h"
#include "study/csv_rows.h"
#include "study/data_text.h"

namespace inhibition::study {
namespace {

std::string QuotedExcerpt(std::string_view text) { return Quoted(EscapedExcerpt(text)); }

// OneTimeSessionsNote speaks of at least this many sessions of one time,
// and of at least this share (one in kOneTimeSessionsNoted) of the sessions.
constexpr std::uint64_t kOneTimeSessionsNoted = 10;

// Why a fit cannot take a time, after the time's text; nothing when it can.
std::optional<std::string> TimeRefused(double time) {
  // The reasons end in a colon and a space because callers put the offending time after them. The
  // limit itself is accepted.
  if (time < 0) return " is negative: ";
  if (time > kLongestFitTime) return " is above 1e60, beyond what a fit's statistics can hold: ";
  return std::nullopt;
}

// When a name occurs twice in the header, the first column is taken.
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

  void Read() {
    const std::optional<std::string_view> header = NextLine();
    if (!header) throw DataError(std::string(name_) + ": empty: no header line");
    headerText_ = *header;
    ReadHeader(Fields(*header));
    while (const std::optional<std::string_view> line = NextLine()) {
      // Passing over repeated headers lets files that were joined end to end be read as one input.
      if (WithoutReturn(*line).empty() || *line == headerText_) continue;
      ReadRow(Fields(*line));
    }
  }

 private:
  std::optional<std::string_view> NextLine() {
    const std::optional<std::string_view> line = lines_.Next();
    // Asked before the end of input is reported, or a stream that broke off would pass for a
    // shorter, complete one.
    if (lines_.Failed()) {
      throw DataError(std::string(name_) + ": could not be read: " + *lines_.Failed());
    }
    // Counts blank lines and repeated headers too, so that messages give the line's place in the
    // file, and comes before the length check so that a line too long is named by its own number.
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
      // Refuse never returns, which is why nothing has to be returned after it, and why callers
      // may use an optional right after refusing an empty one.
      Refuse(error.what());
    }
  }

  void ReadHeader(const std::vector<std::string>& header) {
    fieldCount_ = header.size();
    const std::optional<std::size_t> time = ColumnOf(header, columns_.time);
    if (!time) Refuse("the header has no column " + QuotedExcerpt(columns_.time));
    timeColumn_ = *time;
    // A group column asked for by name must exist. The default one may be missing: groupColumn_
    // then stays empty and ReadRow puts every row into one session.
    if (columns_.group) {
      groupColumn_ = ColumnOf(header, *columns_.group);
      if (!groupColumn_) Refuse("the header has no column " + QuotedExcerpt(*columns_.group));
    } else {
      groupColumn_ = ColumnOf(header, kDefaultGroupColumn);
    }
  }

  void ReadRow(const std::vector<std::string>& fields) {
    // The column places come from the header, so this check is also what keeps the indexing below
    // within the row.
    if (fields.size() != fieldCount_) {
      Refuse("a row has " + std::to_string(fields.size()) + " fields where the header has " +
             std::to_string(fieldCount_));
    }
    const std::string& text = fields[timeColumn_];
    const std::optional<double> time = ParseNumber(text);
    if (!time) Refuse(columns_.time + " is not a finite number: " + QuotedExcerpt(text));
    if (const std::optional<std::string> why = TimeRefused(*time)) {
      Refuse(columns_.time + *why + QuotedExcerpt(text));
    }
    Session(groupColumn_ ? fields[*groupColumn_] : std::string()).push_back(*time);
  }

  // Finds the group's session or starts a new one at the end. The map holds places and not
  // pointers, because adding a session may move the others; for the same reason the returned
  // reference is to be used at once.
  std::vector<double>& Session(const std::string& group) {
    const auto [found, added] = sessionOfGroup_.try_emplace(group, times_.sessions.size());
    if (added) times_.sessions.emplace_back();
    return times_.sessions[found->second];
  }

  [[noreturn]] void Refuse(const std::string& why) const {
    throw DataError(std::string(name_) + ":" + std::to_string(number_) + ": " + why);
  }

  BoundedLines lines_;
  std::string_view name_;
  const DataColumns& columns_;
  ObservedTimes& times_;
  std::uint64_t number_ = 0;
  std::string headerText_;
  std::size_t fieldCount_ = 0;
  std::size_t timeColumn_ = 0;
  std::optional<std::size_t> groupColumn_;
  // Belongs to one reader, so the same group text in two inputs makes two sessions.
  std::map<std::string, std::size_t> sessionOfGroup_;
};

}  // namespace

std::uint64_t ObservedTimes::Count() const {
  std::uint64_t count = 0;
  for (const std::vector<double>& session : sessions) count += session.size();
  return count;
}

void ReadObservedTimes(std::istream& in, std::string_view name, const DataColumns& columns,
                       ObservedTimes& times) {
  DataReader(in, name, columns, times).Read();
}

std::uint64_t PairsOf(const ObservedTimes& times) {
  std::uint64_t pairs = 0;
  for (const std::vector<double>& session : times.sessions) {
    // The size is unsigned, so an empty session would wrap round to a huge count without this
    // test. Sessions of 3, 1 and 0 times give 2 pairs.
    if (!session.empty()) pairs += session.size() - 1;
  }
  return pairs;
}

std::optional<std::string> OneTimeSessionsNote(const ObservedTimes& times) {
  const auto single = static_cast<std::uint64_t>(
      std::count_if(times.sessions.begin(), times.sessions.end(),
                    [](const std::vector<double>& session) { return session.size() == 1; }));
  // Both limits must be reached: 10 single sessions among 100 give the note, 10 among 101 do not
  // (100 < 101), and neither do 9 among 9.
  if (single * kOneTimeSessionsNoted < times.sessions.size() || single < kOneTimeSessionsNoted) {
    return std::nullopt;
  }
  return std::to_string(single) + " of the " + std::to_string(times.sessions.size()) +
         " sessions hold one time each: a session of one time carries no dependence between "
         "reactions, and each is simulated as a series of its own at every evaluation, which "
         "is slow; group the rows into the sessions they were recorded in";
}

// Applies the limits of ReadRow again, for times that came by another way; with no source text to
// quote, the message prints the number itself.
void CheckEnoughTimes(const ObservedTimes& times, std::string_view names) {
  for (const std::vector<double>& session : times.sessions) {
    for (const double time : session) {
      if (const std::optional<std::string> why = TimeRefused(time)) {
        throw DataError(std::string(names) + ": a reaction time" + *why + RoundTrip(time));
      }
    }
  }
  // The count runs over the sessions together, so 50 sessions of one time each are enough.
  if (times.Count() < kFewestFitTimes) {
    throw DataError(std::string(names) + ": " + std::to_string(times.Count()) +
                    " reaction times; a fit needs at least " + std::to_string(kFewestFitTimes));
  }
}

}  // namespace inhibition::study
