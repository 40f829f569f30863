#pragma once

// A reaction session wired to recording fakes and scripted draws, with names
// for the chart data it records.

#include "chart/point_series.h"
#include "series/reaction_session.h"
#include "support/model_fakes.h"
#include "support/series_contents.h"

namespace inhibition::testing {

struct ReactionRig {
  TypedTexts texts;
  RecordingReporter reporter;
  ScriptedDraws draws;
  RecordingTrace trace;
  int repaints = 0;
  ReactionSession session{
      {.input = texts, .reporter = reporter, .trace = &trace, .repaintNow = [this] {
         ++repaints;
       }}};
  ReactionState& state = session.State();
  ReactionSeries& reactions = session.Series();
  PointSeries& path = session.InhibitionChart().Series(0);             // Series1
  PointSeries& marker = session.InhibitionChart().Series(1);           // Series3
  PointSeries& reactionTimes = session.ReactionTimeChart().Series(0);  // Series2
  PointSeries& means = session.ReactionTimeChart().Series(1);          // Series4
  Axis& timeAxis = session.InhibitionChart().BottomAxis();
  Axis& inhibitionAxis = session.InhibitionChart().LeftAxis();
  Axis& reactionNumberAxis = session.ReactionTimeChart().BottomAxis();
  Axis& reactionTimeAxis = session.ReactionTimeChart().LeftAxis();

  ReactionRig() { session.UseDraws(draws); }

  // "Start Reaction Time".
  bool Click() { return session.StartReaction(); }
};

}  // namespace inhibition::testing
