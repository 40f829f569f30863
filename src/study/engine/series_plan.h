#pragma once

// What the workers of a run of series are given, and the chunks in which
// their rows travel to the writer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "model/reaction.h"
#include "model/uniform_source.h"
#include "study/common/parameter_texts.h"
#include "study/engine/precision.h"
#include "study/engine/seeds.h"
#include "study/engine/series_pipeline.h"

namespace inhibition::study {

// Reactions per chunk: the unit in which rows travel from a worker to the
// writer, unless a long reaction sends them earlier.
inline constexpr std::int64_t kReactionsPerChunk = 1024;

// What each series of a run runs with, by its index in the pipeline. Each
// series runs on a session of its own, as the window after its creation.
struct SeriesPlan {
  std::function<ParameterTexts(std::uint32_t series)> texts;
  DrawsForSeries draws;
  std::int64_t reactionsPerSeries = 100;
  // When set, the reactions of each series, in place of reactionsPerSeries.
  std::function<std::int64_t(std::uint32_t series)> reactionsOf = {};
  // When set, each reaction draws from a generator of its own, made before
  // it from its series and reaction number, instead of from the series'
  // generator: a reaction that takes a pass more or less then leaves the
  // draws of the later ones as they were.
  std::function<std::unique_ptr<UniformSource>(std::uint32_t series, std::int64_t reaction)>
      reactionDraws = {};
  std::int64_t maxPasses = kUnlimitedPasses;        // passes a reaction may begin
  std::optional<double> maxSeconds = std::nullopt;  // the wall-clock limit of a reaction, if any
  // Added to the pipeline's index in rows, trace headers and failures.
  std::uint32_t firstSeries = 0;
  bool withRows = true;        // false: chunks carry no CSV rows
  bool withRowValues = false;  // true: chunks carry the rows as values
  bool withTrace = false;      // true: chunks carry the trace lines; extended precision only
  Precision precision = Precision::Extended;
};

// An empty chunk with room for a chunk's rows, as text or values as the plan
// wants them, and their figures: a spare of the pipeline's when it has one.
SeriesChunk RoomyChunk(SeriesPipeline& pipeline, const SeriesPlan& plan);

}  // namespace inhibition::study
