#pragma once

// A reaction session as the benchmarks run it.

#include "series/reaction_session.h"
#include "support/model_fakes.h"

namespace inhibition::bench {

// The start parameters with an A large enough for about a million passes.
struct BenchRig {
  explicit BenchRig(TraceSink* trace)
      : session({.input = texts, .reporter = reporter, .trace = trace}) {
    texts.Set(ParameterId::Acrit, "2000000");
    session.UseDraws(draws);
  }

  // Runs one reaction from y0; returns its number of passes.
  std::int32_t Run() {
    session.BeginNewSeries();
    session.StartReaction();
    return session.State().N;
  }

  const PointSeries& Path() { return session.InhibitionChart().Series(0); }

  testing::TypedTexts texts;
  testing::RecordingReporter reporter;  // valid parameters: nothing to report
  MersenneUniformSource draws{12345};
  ReactionSession session;
};

}  // namespace inhibition::bench
