#pragma once

// Replays one reaction from given uniform draws and shows what the window
// shows of it: as the command's text, or as values.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/parameters.h"
#include "model/reaction.h"
#include "model/uniform_source.h"
#include "study/common/data_text.h"
#include "study/common/stream_ports.h"
#include "study/common/study_error.h"

namespace inhibition::study {

// Draws that cannot be read, or that ran out.
class DrawsError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

// The longest line of draws read, in bytes: a longer line is refused after
// this many bytes, without being read whole.
inline constexpr std::size_t kLongestDrawLine = kLongestLine;

// Whether `value` may be a uniform draw: a number in [0, 1).
inline bool IsDraw(double value) { return value >= 0 && value < 1; }

// Reads draws given one a line, each a decimal or hexadecimal floating-point
// number in [0, 1); blanks around a number and blank lines are ignored.
// Throws DrawsError naming the first line that is not such a draw or is
// longer than kLongestDrawLine, quoting a short excerpt of it with every byte
// but printable ASCII escaped, or telling why the input could not be read.
// Lines are counted in 64 bits from `firstLine`, the number of the input's
// first line.
std::vector<double> ReadDraws(std::istream& in, std::uint64_t firstLine = 1);

// Hands out the given draws in order; asking for one more throws DrawsError.
// The draws must outlive it.
class GivenDraws : public UniformSource {
 public:
  explicit GivenDraws(std::span<const double> draws) : draws_(draws) {}
  double NextUniform() override;
  std::size_t Left() const { return draws_.size() - taken_; }

 private:
  std::span<const double> draws_;
  std::size_t taken_ = 0;
};

// What a replay shows, in the order it is made: its trace lines, then the
// points of its inhibition path in the chart's order, then, when the
// reaction completed, its reaction time and completion level.
class ReplaySink {
 public:
  virtual ~ReplaySink() = default;
  virtual void TraceLine(std::string_view line) = 0;
  virtual void PathBegins() = 0;  // after the last trace line
  virtual void PathPoint(double x, double y) = 0;
  virtual void Completed(double reactionTime, double completionLevel) = 0;
};

// The replay as the command prints it: the trace lines, a blank line, the
// points of the path ("x,y" under that header) and, when the reaction
// completed, a blank line, "reaction_time," and "completion_level," with
// their values. Each line is written as it comes.
class ReplayText : public ReplaySink {
 public:
  explicit ReplayText(std::ostream& out) : out_(out), trace_(out) {}
  void TraceLine(std::string_view line) override { trace_.AppendLine(line); }
  void PathBegins() override;
  void PathPoint(double x, double y) override;
  void Completed(double reactionTime, double completionLevel) override;

 private:
  std::ostream& out_;
  StreamedTrace trace_;
  std::string line_;
};

// The replay held whole, as values: it grows with the reaction.
struct ReplayRecord {
  std::vector<std::string> trace;
  std::vector<double> x;  // the path's points, in the chart's order
  std::vector<double> y;
  std::optional<double> reactionTime;  // none: the reaction did not complete
  std::optional<double> completionLevel;
};

class ReplayCollector : public ReplaySink {
 public:
  void TraceLine(std::string_view line) override { record.trace.emplace_back(line); }
  void PathBegins() override {}
  void PathPoint(double x, double y) override;
  void Completed(double reactionTime, double completionLevel) override;

  ReplayRecord record;
};

struct ReplayOutcome {
  std::optional<std::string> failure;  // the error that ended the reaction
  std::size_t unusedDraws = 0;
};

// How far a replay's reaction may run: its passes and, from the start of
// the replay, its seconds. Every 65536 passes the limit of seconds is
// checked and a stop asked for ends the reaction by ReactionAbandoned.
struct ReplayLimits {
  std::int64_t maxPasses = kUnlimitedPasses;
  std::optional<double> maxSeconds;  // none: no limit of seconds
  std::function<bool()> stopRequested = {};
};

// Runs one reaction, from y0 as the first of a series or, given a start
// level, as a later one that starts there, and shows it to `sink`. After an
// error, what the window would show up to it. The texts must have passed
// the parameter check. The reaction may run as far as `limits` let it.
//
// Lines and points reach the sink as they are made, so memory does not grow
// with the reaction: the reaction runs twice on the same draws, once for its
// trace lines and once for its path.
ReplayOutcome Replay(const ParameterInput& texts, std::string_view decimalSeparator,
                     std::span<const double> draws, std::optional<double> startLevel,
                     ReplaySink& sink, const ReplayLimits& limits = {});

}  // namespace inhibition::study
