#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "chart/chart.h"
#include "model/parameters.h"
#include "model/reaction.h"
#include "model/trace_sink.h"
#include "model/uniform_source.h"
#include "series/reaction_series.h"

namespace inhibition {

// Which points a session keeps on its charts' data.
enum class PointKeeping {
  All,  // every point, as the charts draw them
  // Only the start of the latest inhibition path, and none of the recorded
  // series: memory stays flat however long a reaction or a series runs. For a
  // front end that draws nothing.
  StartOnly,
};

// What a front end lends a session.
struct SessionPorts {
  const ParameterInput& input;            // the seven parameter texts
  MessageReporter& reporter;              // where the check reports them
  TraceSink* trace = nullptr;             // null: no trace lines are built
  std::function<void()> repaintNow = {};  // may be empty; called at a series' start
  PointKeeping keeping = PointKeeping::All;
  // Also told of each point of the inhibition path as it is added, whatever
  // the session keeps; may be null.
  PointSeriesPort* pathPoints = nullptr;
};

// A reaction session: the parameters, the reaction state, the series of
// reactions, the data of the two charts with their start ranges, the trace and
// the draws, and the two operations behind the window's buttons. The window,
// the command-line tool, the tests and the benchmarks each hold one.
class ReactionSession {
 public:
  // As the window's creation leaves them: every parameter 0 but A1, which
  // reads its edit's start text; the next reaction is number 1 of a series;
  // draws from the program's generator with seed 0.
  explicit ReactionSession(SessionPorts ports, std::string decimalSeparator = ".");
  ~ReactionSession();
  ReactionSession(const ReactionSession&) = delete;
  ReactionSession& operator=(const ReactionSession&) = delete;

  // "Start Reaction Time": one reaction, recorded when the parameters passed.
  // Returns whether it ran; an error from the reaction passes through.
  bool StartReaction();
  // "Begin new RT series": the next reaction is number 1 and starts at y0.
  void BeginNewSeries();
  // The check that every reaction runs first, reporting to `reporter`. A value
  // beyond the largest double raises FloatingPointError.
  bool CheckParameters(MessageReporter& reporter);
  // As if a reaction of the current series had just completed at `level`:
  // the next reaction starts there.
  void ContinueFrom(double level);

  // The separator that texts are read and trace numbers written with.
  void SetDecimalSeparator(std::string separator) {
    decimalSeparator_ = std::move(separator);
    context_.reset();
  }
  void Seed(std::uint32_t seed) { generator_.Seed(seed); }
  // Draws from `draws` instead of the generator; it must outlive the session
  // or the next call.
  void UseDraws(UniformSource& draws) {
    draws_ = &draws;
    context_.reset();
  }
  // How many passes each reaction may begin, and who hears of long ones.
  // Unlimited until set.
  void SetPassBudget(PassBudget budget) {
    passBudget_ = std::move(budget);
    context_.reset();
  }

  ModelParameters& Parameters() { return parameters_; }
  ReactionState& State() { return state_; }
  const ReactionState& State() const { return state_; }
  ReactionSeries& Series() { return series_; }
  const ReactionSeries& Series() const { return series_; }
  Chart& ReactionTimeChart() { return *reactionTimeChart_; }
  Chart& InhibitionChart() { return *inhibitionChart_; }
  // The level at which the latest reaction started: the first point added to
  // its inhibition path.
  double StartLevel() const;

 private:
  class PathRecorder;
  class PassingPathRecorder;
  class UnkeptSeries;

  ReactionContext Context();
  SeriesDisplay Recorded();

  SessionPorts ports_;
  std::string decimalSeparator_;
  ModelParameters parameters_;
  ReactionState state_;
  ReactionSeries series_;
  std::unique_ptr<Chart> reactionTimeChart_ = MakeReactionTimeChart();
  std::unique_ptr<Chart> inhibitionChart_ = MakeInhibitionChart();
  std::unique_ptr<PathRecorder> path_;
  std::unique_ptr<UnkeptSeries> unkept_;
  MersenneUniformSource generator_;
  UniformSource* draws_ = &generator_;
  PassBudget passBudget_;
  // What the reactions run with, made by the first after a setting in it
  // changed.
  std::optional<ReactionContext> context_;
};

}  // namespace inhibition
