#pragma once

// Runs independent series of chained reactions, each as "Begin new RT series"
// followed by clicks of "Start Reaction Time", on several threads at once,
// and writes their rows (and trace lines) in series order.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "model/parameters.h"
#include "model/reaction.h"
#include "model/uniform_source.h"
#include "study/common/parameter_texts.h"
#include "study/engine/precision.h"
#include "study/engine/seeds.h"
#include "study/engine/series_pipeline.h"
#include "study/formats/csv_rows.h"
#include "study/stats/moments.h"

namespace inhibition::study {

// Reactions per chunk: the unit in which rows travel from a worker to the
// writer, unless a long reaction sends them earlier.
inline constexpr std::int64_t kReactionsPerChunk = 1024;

struct SeriesRunSettings {
  std::uint32_t seriesCount = 1;
  std::int64_t reactionsPerSeries = 100;
  unsigned jobs = 1;
  DrawsForSeries draws;                             // by the series' index in the whole run
  std::int64_t maxPasses = kUnlimitedPasses;        // passes a reaction may begin
  std::optional<double> maxSeconds = std::nullopt;  // the wall-clock limit of a reaction, if any
  // The index in the whole run of the first series run: a shard's place.
  std::uint32_t firstSeries = 0;
  Precision precision = Precision::Extended;
  // When set, the seeds with which `draws` seeds the program's generator,
  // by the same index: workers then seed several series' generators at once.
  SeedsForSeries seeds = {};
};

struct SeriesOutputs {
  std::ostream& csv;
  std::ostream* trace = nullptr;  // null: no trace lines are built
  // Told the number of rows written so far, and the passes of the long
  // reaction that the next row waits for (0 when none), at least ten times
  // a second.
  std::function<void(std::uint64_t rowsWritten, std::int64_t runningPasses)> progress = {};
  bool withHeader = true;  // false: the rows alone, to follow another shard's
  // Asked after each part written, at least ten times a second; true ends
  // the run there, after whole rows.
  std::function<bool()> stopRequested = {};
  // Set: the rows come here as values, in order, instead of as CSV text;
  // `csv` then gets the header alone, when withHeader asks for it.
  std::function<void(std::span<const ReactionRow>)> rowValues = {};
};

struct SeriesRunResult {
  ReactionTimeSummary summary;             // of the rows written
  std::vector<double> reactionTimes;       // of the rows written, in their order
  std::optional<ReactionFailure> failure;  // the first in series order
  bool stopped = false;                    // on request, before its end
};

// Writes the CSV header and a row per reaction, series after series; a
// reaction that fails, or a request to stop, ends the run after the rows
// before it. The texts must have passed the parameter check.
SeriesRunResult RunSeries(const ParameterInput& texts, std::string_view decimalSeparator,
                          const SeriesRunSettings& settings, const SeriesOutputs& outputs);

// What each series of a run runs with, by its index in the pipeline. Each
// series runs on a session of its own, as the window after its creation.
struct SeriesPlan {
  std::function<ParameterTexts(std::uint32_t series)> texts;
  DrawsForSeries draws;
  // When set, the seeds with which `draws` seeds the program's generator
  // (MersenneUniformSource), by the same index: workers that run several
  // series at once seed their generators side by side.
  SeedsForSeries seeds = {};
  std::int64_t reactionsPerSeries = 100;
  // When set, the reactions of each series, in place of reactionsPerSeries.
  std::function<std::int64_t(std::uint32_t series)> reactionsOf = {};
  // When set, each reaction draws from a generator of its own
  // (study/engine/reaction_draws.h), made from this seed, its series and its
  // reaction number, instead of from the series' generator: a reaction that
  // takes a pass more or less then leaves the draws of the later ones as
  // they were.
  std::optional<std::uint32_t> reactionSeed = std::nullopt;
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
// wants them, and their times: a spare of the pipeline's when it has one.
SeriesChunk RoomyChunk(SeriesPipeline& pipeline, const SeriesPlan& plan);

// Starts `jobs` threads that run the series of `plan` that `pipeline` hands
// out, until it wants no more; they are joined when the vector goes. The plan
// and the pipeline must outlive them. A worker that cannot go on (memory ran
// out) aborts the pipeline. Throws StudyError when the threads cannot be
// started, once those started have ended.
std::vector<std::jthread> StartSeriesWorkers(const SeriesPlan& plan,
                                             std::string_view decimalSeparator, unsigned jobs,
                                             SeriesPipeline& pipeline);

}  // namespace inhibition::study
