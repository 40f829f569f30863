#pragma once

// Runs a sweep: at every point of a parameter grid, S series of N chained
// reactions exactly as series runs them with that point's texts and seed, and
// writes one CSV row per point in grid order.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "model/reaction.h"
#include "study/common/shard.h"
#include "study/common/study_error.h"
#include "study/engine/precision.h"
#include "study/runs/parameter_grid.h"
#include "study/stats/distribution.h"

namespace inhibition::study {

// The header of a sweep's rows: the point's number (from 1), the seven
// texts, their values, the run's shape and seed, its summary and its status.
extern const std::string_view kSweepCsvHeader;

// The seed with which series runs a point: the sweep's own seed for the
// first point, a different one for every other.
std::uint32_t PointSeed(std::uint32_t sweepSeed, std::uint32_t point);

struct SweepSettings {
  std::uint32_t seriesPerPoint = 1;
  std::int64_t reactionsPerSeries = 100;
  unsigned jobs = 1;
  std::uint32_t seed = 0;
  std::int64_t maxPasses = kUnlimitedPasses;        // passes a reaction may begin
  std::optional<double> maxSeconds = std::nullopt;  // the wall-clock limit of a reaction, if any
  ShardBlock points;                                // the grid's points to run
  Precision precision = Precision::Extended;
};

// A point once run: what its histogram is drawn from, and what its row holds.
struct PointOutcome {
  std::uint32_t point = 0;          // from 0
  std::span<double> reactionTimes;  // in row order
  const DistributionSummary& summary;
  const ParameterTexts& texts;
  const ModelParameters& values;  // those the check left
  std::string_view status;        // "ok" or the point's messages
};

struct SweepOutputs {
  std::ostream& csv;
  bool withHeader = true;  // false: the rows alone, to follow another shard's
  std::function<void(const PointOutcome&)> pointDone = {};  // after its row
  // Told the number of points written so far, at least ten times a second.
  std::function<void(std::uint64_t pointsWritten)> progress = {};
  // Asked at least ten times a second; true ends the sweep after the rows
  // of the points written.
  std::function<bool()> stopRequested = {};
};

struct SweepResult {
  std::uint32_t pointsWritten = 0;
  std::uint32_t pointsFailed = 0;  // whose check failed or whose reaction ended in an error
  bool stopped = false;            // on request, before its end
};

// A sweep too large to run at once.
class SweepSizeError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

// Throws SweepSizeError when the points times their series exceed 2^32 - 1.
void CheckSweepSize(std::uint32_t points, std::uint32_t seriesPerPoint);

// Runs the points on `jobs` threads, over points and series at once. A point
// whose texts fail the check or whose reaction ends in an error gets a row
// whose status holds the messages, and the sweep goes on. Memory: the
// reaction times of the point being written, 8 bytes a reaction, and at most
// 32 MiB held for later points. Checks the size first, by CheckSweepSize.
SweepResult RunSweep(const ParameterGrid& grid, std::string_view decimalSeparator,
                     const SweepSettings& settings, const SweepOutputs& outputs);

}  // namespace inhibition::study
