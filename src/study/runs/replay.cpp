/*
 * Replays a reaction on a fixed list of draws by running it twice, each time in a fresh session.
 * The first run sends trace lines to the sink and checks the path against a window; the second
 * sends the path's points through an ordering writer set up from that check. One clock covers both
 * runs. ReadDraws gets the draws from text, and the sinks either print what arrives or keep it as
 * values.
 */
#include "study/runs/replay.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "model/round_trip_text.h"
#include "series/reaction_session.h"
#include "study/common/data_text.h"
#include "study/common/parameter_texts.h"
#include "study/common/stream_ports.h"
#include "study/common/time_limit.h"
#include "study/engine/session_click.h"
#include "study/formats/ordered_path.h"

namespace inhibition::study {
namespace {

// A carriage return counts as a blank, so one left at the end of a line does not spoil its number.
// The result points into `text` and lives no longer than its bytes.
std::string_view WithoutBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The time and level are filled in even after a failure; Replay passes them on only when `failure`
// is empty.
struct ReplayRun {
  std::optional<std::string> failure;
  std::size_t unusedDraws = 0;
  double reactionTime = 0;
  double completionLevel = 0;
};

// One run of the reaction, showing its trace lines and its path to the
// ports given.
ReplayRun RunOnce(const ParameterInput& texts, std::string_view decimalSeparator,
                  std::span<const double> draws, std::optional<double> startLevel,
                  const PassBudget& passes, TraceSink* trace, PointSeriesPort* path) {
  RepeatedMessages messages;
  ReactionSession session({.input = texts,
                           .reporter = messages,
                           .trace = trace,
                           .keeping = PointKeeping::StartOnly,
                           .pathPoints = path},
                          std::string(decimalSeparator));
  if (startLevel) {
    session.ContinueFrom(*startLevel);
  }
  // A new GivenDraws for each run starts again at the first draw, which is what makes the second
  // run repeat the first.
  GivenDraws given(draws);
  session.UseDraws(given);
  session.SetPassBudget(passes);
  ReplayRun run;
  // The reaction runs inside this call, so the budget and draws must be set before it and the
  // results read after it.
  run.failure = ClickFailure(session);
  run.unusedDraws = given.Left();
  run.reactionTime = session.Series().ReactionPoint.y;
  run.completionLevel = session.State().CarryY;
  return run;
}

// The trace lines of a session, to a replay's sink.
class TraceToSink : public TraceSink {
 public:
  explicit TraceToSink(ReplaySink& sink) : sink_(sink) {}
  // A sink has no way to take back lines it was given, so clearing does nothing.
  void Clear() override {}
  void AppendLine(std::string_view line) override { sink_.TraceLine(line); }

 private:
  ReplaySink& sink_;
};

// The path's points in the chart's order, to a replay's sink.
class PathToSink : public PointSeriesPort {
 public:
  explicit PathToSink(ReplaySink& sink) : sink_(sink) {}
  void Clear() override {}
  void AddXY(double x, double y) override { sink_.PathPoint(x, y); }

 private:
  ReplaySink& sink_;
};

}  // namespace

void ReplayText::PathBegins() { out_ << "\nx,y\n"; }

void ReplayText::PathPoint(double x, double y) {
  line_.clear();
  AppendRoundTrip(line_, x);
  line_ += ',';
  AppendRoundTrip(line_, y);
  line_ += '\n';
  out_ << line_;
}

void ReplayText::Completed(double reactionTime, double completionLevel) {
  out_ << "\nreaction_time," << RoundTrip(reactionTime) << '\n'
       << "completion_level," << RoundTrip(completionLevel) << '\n';
}

// Both vectors grow together, so equal indices belong to one point.
void ReplayCollector::PathPoint(double x, double y) {
  record.x.push_back(x);
  record.y.push_back(y);
}

void ReplayCollector::Completed(double reactionTime, double completionLevel) {
  record.reactionTime = reactionTime;
  record.completionLevel = completionLevel;
}

std::vector<double> ReadDraws(std::istream& in, std::uint64_t firstLine) {
  std::vector<double> draws;
  BoundedLines lines(in);
  for (std::uint64_t number = firstLine;; ++number) {
    const std::optional<std::string_view> line = lines.Next();
    // Tested before the end of input, so that a read error is not taken for a complete list.
    if (lines.Failed()) throw DrawsError("cannot read the draws: " + *lines.Failed());
    if (!line) {
      break;
    }
    // Tested before parsing, since the front of a cut line might itself read as a draw.
    if (lines.Cut()) {
      throw DrawsError("line " + std::to_string(number) + " of the draws is longer than " +
                       std::to_string(kLongestDrawLine) + " bytes: " + EscapedExcerpt(*line));
    }
    const std::string_view text = WithoutBlanks(*line);
    if (text.empty()) {
      continue;
    }
    const std::optional<double> draw = ParseNumber(text);
    if (!draw || !IsDraw(*draw)) {
      throw DrawsError("line " + std::to_string(number) +
                       " of the draws is not a number in [0, 1): " + EscapedExcerpt(text));
    }
    draws.push_back(*draw);
  }
  return draws;
}

// With an empty list the first call throws. `taken_` does not move on a throw, so Left() stays 0.
double GivenDraws::NextUniform() {
  if (taken_ == draws_.size()) {
    throw DrawsError("the draws ran out: the reaction needs more than the " +
                     std::to_string(draws_.size()) + " given");
  }
  return draws_[taken_++];
}

ReplayOutcome Replay(const ParameterInput& texts, std::string_view decimalSeparator,
                     std::span<const double> draws, std::optional<double> startLevel,
                     ReplaySink& sink, const ReplayLimits& limits) {
  // Started once and not reset between the runs, so the seconds cover both together.
  ReactionTimeLimit timeLimit(limits.maxSeconds);
  timeLimit.Start();
  const PassBudget passes{limits.maxPasses, [&limits, &timeLimit](std::int64_t) {
                            // An empty std::function throws when called, hence the test before the
                            // call.
                            if (limits.stopRequested && limits.stopRequested()) {
                              throw ReactionAbandoned{};
                            }
                            timeLimit.Check();
                          }};
  TraceToSink trace(sink);
  PathWindowCheck windowCheck(kPathWindow);
  // The result is dropped because the second run, on the same draws, supplies it.
  RunOnce(texts, decimalSeparator, draws, startLevel, passes, &trace, &windowCheck);
  sink.PathBegins();
  PathToSink points(sink);
  // A path that fails the check gets SIZE_MAX, in effect no bound on the window.
  OrderedPathWriter path(points, windowCheck.Holds() ? kPathWindow : SIZE_MAX);
  // The null trace keeps the lines from reaching the sink twice.
  const ReplayRun run = RunOnce(texts, decimalSeparator, draws, startLevel, passes, nullptr, &path);
  // Hands over the points still held, after a failure too, and before Completed so that the sink's
  // order is kept.
  path.Flush();
  if (!run.failure) sink.Completed(run.reactionTime, run.completionLevel);
  return {run.failure, run.unusedDraws};
}

}  // namespace inhibition::study
