#pragma once

// Recording fakes of the model's interfaces, and a rig that wires one
// reaction to them. Nothing here draws or refuses: the chart behaviour behind
// the interfaces is tested with the real charts, one layer up.

#include <array>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/chart_ports.h"
#include "model/parameters.h"
#include "model/reaction.h"
#include "model/trace_sink.h"
#include "model/uniform_source.h"

namespace inhibition::testing {

using Points = std::vector<std::pair<double, double>>;

// Parameter texts as typed into the edits; starts with the window's start
// texts. Their revision is unknown, as the window's, unless they keep
// revisions, as the tool's texts: then each change takes a new one.
class TypedTexts : public ParameterInput {
 public:
  enum class Revisions { Unknown, Kept };
  explicit TypedTexts(Revisions revisions = Revisions::Unknown) : revisions_(revisions) {
    for (ParameterId id : kParameterOrder) Set(id, std::string(ParameterStartText(id)));
  }
  void Set(ParameterId id, std::string text) {
    texts_[static_cast<int>(id)] = std::move(text);
    if (revisions_ == Revisions::Kept) revision_ = NewTextsRevision();
  }
  std::string Text(ParameterId id) const override {
    ++reads;
    return texts_[static_cast<int>(id)];
  }
  std::uint64_t Revision() const override { return revision_; }

  mutable int reads = 0;  // calls of Text()

 private:
  Revisions revisions_;
  std::uint64_t revision_ = kUnknownRevision;
  std::array<std::string, kParameterOrder.size()> texts_;
};

struct ReportedMessage {
  std::string message;
  ParameterId focus;
  bool operator==(const ReportedMessage&) const = default;
};

class RecordingReporter : public MessageReporter {
 public:
  void Report(const std::string& message, ParameterId focus) override {
    messages.push_back({message, focus});
  }
  std::vector<ReportedMessage> messages;
};

// Hands out the draws it was given, then fails loudly.
class ScriptedDraws : public UniformSource {
 public:
  ScriptedDraws() = default;
  ScriptedDraws(std::initializer_list<double> draws) : draws_(draws) {}
  void Add(double draw) { draws_.push_back(draw); }
  double NextUniform() override {
    if (draws_.empty()) throw std::logic_error("test ran out of draws");
    const double draw = draws_.front();
    draws_.pop_front();
    ++taken;
    return draw;
  }
  std::size_t Left() const { return draws_.size(); }
  int taken = 0;

 private:
  std::deque<double> draws_;
};

class RecordingTrace : public TraceSink {
 public:
  void Clear() override { lines.clear(); }
  void AppendLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines{"MemoData"};
};

// The points added since the last Clear(), in the order they came.
class RecordingSeries : public PointSeriesPort {
 public:
  void Clear() override { points.clear(); }
  void AddXY(double x, double y) override { points.emplace_back(x, y); }
  Points points;
};

// The ends the model set; none until it sets one.
class RecordingAxis : public AxisPort {
 public:
  void SetMinimum(double value) override { minimum = value; }
  void SetMaximum(double value) override { maximum = value; }
  std::optional<double> minimum;
  std::optional<double> maximum;
};

// One reaction's context wired to the fakes.
struct ModelRig {
  ModelParameters parameters;
  TypedTexts texts;
  RecordingReporter reporter;
  ReactionState state;
  ScriptedDraws draws;
  RecordingTrace trace;
  RecordingSeries path;
  RecordingAxis timeAxis;
  RecordingAxis inhibitionAxis;
  RecordingAxis reactionNumberAxis;
  RecordingAxis reactionTimeAxis;
  int repaints = 0;
  std::string decimalSeparator = ".";

  ModelRig() { parameters.A1 = 1.0; }  // as the window's creation leaves it

  ReactionContext Context() {
    return ReactionContext{
        parameters,
        texts,
        reporter,
        decimalSeparator,
        state,
        draws,
        ReactionDisplay{&trace, path, timeAxis, inhibitionAxis, reactionNumberAxis,
                        reactionTimeAxis, [this] { ++repaints; }}};
  }
};

}  // namespace inhibition::testing
