#pragma once

// Test doubles for the model's interfaces, and a rig that wires a reaction
// to them the way the window does.

#include <array>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/reaction.h"
#include "series/reaction_series.h"
#include "support/series_contents.h"
#include "ui/chart/axis.h"
#include "ui/chart/point_series.h"

namespace inhibition::testing {

// Parameter texts as typed into the edits; starts with the window's start texts.
class TypedTexts : public ParameterInput {
 public:
  TypedTexts() {
    for (ParameterId id : kParameterOrder) Set(id, std::string(ParameterStartText(id)));
  }
  void Set(ParameterId id, std::string text) { texts_[static_cast<int>(id)] = std::move(text); }
  std::string Text(ParameterId id) const override { return texts_[static_cast<int>(id)]; }

 private:
  std::array<std::string, 7> texts_;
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

// The window's state and charts, without the window: real series and axes
// with the ranges the charts start with.
struct ReactionRig {
  ModelParameters parameters;
  TypedTexts texts;
  RecordingReporter reporter;
  ReactionState state;
  ScriptedDraws draws;
  RecordingTrace trace;
  RedrawFlag redraw;
  PointSeries series1{0x0000FF, redraw};
  PointSeries series2{0x0000FF, redraw};
  PointSeries series3{0xFFFF00, redraw};
  PointSeries series4{0xFF0000, redraw};
  Axis timeAxis{0, 25, {}, redraw};
  Axis inhibitionAxis{0, 1000, {.AutomaticMinimum = true}, redraw};
  Axis reactionNumberAxis{0, 26, {}, redraw};
  Axis reactionTimeAxis{0, 25, {}, redraw};
  ReactionSeries series;
  int repaints = 0;
  std::string decimalSeparator = ".";

  ReactionRig() { parameters.A1 = 1.0; }  // as the window's creation leaves it

  ReactionContext Context() {
    return ReactionContext{parameters, texts, reporter, decimalSeparator, state, draws,
                           ReactionDisplay{&trace, series1, timeAxis, inhibitionAxis,
                                           reactionNumberAxis, reactionTimeAxis,
                                           [this] { ++repaints; }}};
  }
  SeriesDisplay Series() { return SeriesDisplay{series2, series3, series4}; }

  // "Start Reaction Time".
  bool Click() {
    ReactionContext context = Context();
    return series.StartReaction(context, Series());
  }
};

}  // namespace inhibition::testing
