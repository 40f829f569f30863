#pragma once

// A reaction wired to plain in-memory charts, as the benchmarks run it.

#include "model/reaction.h"
#include "support/reaction_rig.h"
#include "ui/chart/axis.h"
#include "ui/chart/point_series.h"

namespace inhibition::bench {

// The start parameters with an A large enough for about a million passes.
struct BenchRig {
  explicit BenchRig(TraceSink* trace) : trace_(trace) {
    texts.Set(ParameterId::Acrit, "2000000");
  }

  // Runs one reaction from y0; returns its number of passes.
  std::int32_t Run() {
    ReactionContext context{parameters, texts, reporter, ".", state, draws,
                            ReactionDisplay{trace_, series1, timeAxis, inhibitionAxis,
                                            reactionNumberAxis, reactionTimeAxis, {}}};
    RunReaction(context, 1);
    return state.N;
  }

  ModelParameters parameters;
  testing::TypedTexts texts;
  testing::RecordingReporter reporter;  // valid parameters: nothing to report
  ReactionState state;
  MersenneUniformSource draws{12345};
  RedrawFlag redraw;
  PointSeries series1{0x0000FF, redraw};
  Axis timeAxis{0, 25, {}, redraw};
  Axis inhibitionAxis{0, 1000, {.AutomaticMinimum = true}, redraw};
  Axis reactionNumberAxis{0, 26, {}, redraw};
  Axis reactionTimeAxis{0, 25, {}, redraw};

 private:
  TraceSink* trace_;
};

}  // namespace inhibition::bench
