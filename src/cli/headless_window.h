#pragma once

// The window's model side without the window: the same parameters, reaction
// state and series logic, shown on in-memory displays that keep only what the
// tool prints.

#include <array>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "model/chart_ports.h"
#include "model/parameters.h"
#include "model/reaction.h"
#include "model/trace_sink.h"
#include "model/uniform_source.h"
#include "series/reaction_series.h"

namespace inhibition::cli {

// The parameter texts given on the command line; a parameter not given reads
// the start text of its edit.
class ParameterTexts : public ParameterInput {
 public:
  void Set(ParameterId id, std::string text) { given_[static_cast<int>(id)] = std::move(text); }
  std::string Text(ParameterId id) const override;

 private:
  std::array<std::optional<std::string>, kParameterOrder.size()> given_;
};

// Prints each message on a line of its own, as the window shows it in a box.
class StreamReporter : public MessageReporter {
 public:
  explicit StreamReporter(std::ostream& out) : out_(out) {}
  void Report(const std::string& message, ParameterId) override { out_ << message << '\n'; }

 private:
  std::ostream& out_;
};

// Drops messages. The tool checks the texts once with a StreamReporter before
// it runs any reaction; the check at each reaction reads the same texts and
// would only repeat those messages.
class RepeatedMessages : public MessageReporter {
 public:
  void Report(const std::string&, ParameterId) override {}
};

// An axis of a chart that is never drawn: it takes any ends and keeps none.
class FreeAxis : public AxisPort {
 public:
  void SetMinimum(double) override {}
  void SetMaximum(double) override {}
};

// A series whose points nobody reads: the reaction series keeps the points of
// the latest reaction itself.
class UnkeptSeries : public PointSeriesPort {
 public:
  void Clear() override {}
  void AddXY(double, double) override {}
};

// The inhibition path reduced to its first point since it was last cleared:
// (0, start level) of the reaction.
class StartPoint : public PointSeriesPort {
 public:
  void Clear() override { level_.reset(); }
  void AddXY(double, double y) override {
    if (!level_) level_ = y;
  }
  double Level() const { return level_.value_or(0.0); }

 private:
  std::optional<double> level_;
};

// The trace view as text: the lines of the latest reaction, each ended by a
// line break.
class TraceText : public TraceSink {
 public:
  void Clear() override { text_.clear(); }
  void AppendLine(std::string_view line) override;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// An error in the words of the window's error box: the window's own errors
// get the box's full stop, any other keeps its text.
std::string ErrorBoxWords(const std::exception& error);

// The window's parameters, reaction state and series, as its creation leaves
// them, driven by the operations behind its buttons.
class HeadlessWindow {
 public:
  // As the window's creation: every parameter 0, then A1 from its start text.
  HeadlessWindow(const ParameterInput& texts, std::string_view decimalSeparator,
                 MessageReporter& reporter, PointSeriesPort& inhibitionPath, TraceSink* trace);

  // The check that every click runs first. A value beyond the largest double
  // raises FloatingPointError.
  bool CheckParameters();
  // "Start Reaction Time", taking its draws from `draws`.
  bool StartReaction(UniformSource& draws);
  // "Begin new RT series".
  void BeginNewSeries();
  // As if a reaction of the current series had just completed at `level`:
  // the next reaction starts there.
  void ContinueFrom(double level);

  const ReactionState& State() const { return state_; }
  const ReactionSeries& Series() const { return series_; }

 private:
  const ParameterInput& texts_;
  std::string decimalSeparator_;
  MessageReporter& reporter_;
  PointSeriesPort& inhibitionPath_;
  TraceSink* trace_;
  ModelParameters parameters_;
  ReactionState state_;
  ReactionSeries series_;
  FreeAxis timeAxis_, inhibitionAxis_, reactionNumberAxis_, reactionTimeAxis_;
  UnkeptSeries reactionTimes_, marker_, means_;
};

}  // namespace inhibition::cli
