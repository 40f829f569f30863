/*
 * Treats every series of the requested points as one numbered unit, lets worker threads run the
 * units, and writes one CSV row per point from the calling thread. RunSweep checks the sizes,
 * builds the plan that maps a unit back to its point and series, and starts the workers on a
 * shared pipeline. SweepWriter takes the units from that pipeline in order, so the rows follow the
 * grid whichever thread finishes first. Both sides rely on the same numbering: the point's offset
 * times the series per point, plus the series.
 */
#include "study/runs/sweep_runner.h"

#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "model/round_trip_text.h"
#include "study/common/output_error.h"
#include "study/common/parameter_check.h"
#include "study/common/reaction_time_buffers.h"
#include "study/engine/gathered_times.h"
#include "study/engine/seeds.h"
#include "study/engine/series_pipeline.h"
#include "study/engine/series_runner.h"
#include "study/formats/csv_rows.h"
#include "study/formats/summary_text.h"

namespace inhibition::study {

// Row appends its fields in exactly this order, so a column added, moved or removed here needs the
// same change there.
const std::string_view kSweepCsvHeader =
    "point,A,a1,a0,c1,c0,M,y0,A_value,a1_value,a0_value,c1_value,c0_value,M_value,y0_value,"
    "series,reactions,seed,count,mean,standard_deviation,minimum,q10,q30,q50,q70,q90,maximum,"
    "stationary_mean,status\n";

namespace {

// What the writer gathers of one point from its series, in series order,
// besides its times.
struct PointRun {
  std::optional<ReactionFailure> failure;  // the first; later series are left out
};

class SweepWriter {
 public:
  SweepWriter(const ParameterGrid& grid, std::string_view decimalSeparator,
              const SweepSettings& settings, const SweepOutputs& outputs, SeriesPipeline& pipeline)
      : grid_(grid),
        decimalSeparator_(decimalSeparator),
        settings_(settings),
        outputs_(outputs),
        pipeline_(pipeline) {}

  SweepResult Run() {
    if (outputs_.withHeader) Write(outputs_.csv, kSweepCsvHeader, "CSV");
    for (std::uint32_t offset = 0; offset < settings_.points.size && !result_.stopped; ++offset) {
      WritePoint(offset);
    }
    return result_;
  }

 private:
  void WritePoint(std::uint32_t offset) {
    const std::uint32_t point = settings_.points.first + offset;
    std::optional<PointRun> gathered = Gather(offset);
    // A stop leaves the point unfinished: its gathered times are dropped without a row, so the CSV
    // holds whole points only.
    if (!gathered) return;
    PointRun& run = *gathered;
    const ParameterTexts texts = grid_.Point(point);
    const CheckedTexts checked = CheckTexts(texts, decimalSeparator_);
    std::vector<std::string> messages = checked.messages;
    if (checked.passed && run.failure) {
      messages.push_back(run.failure->Line());
    }
    const DistributionSummary summary = times_.Distribution(settings_.jobs);
    const std::string status = messages.empty() ? "ok" : Joined(messages);
    Write(outputs_.csv, Row(point, texts, checked, summary, status), "CSV");
    ++result_.pointsWritten;
    if (!checked.passed || run.failure) ++result_.pointsFailed;
    if (outputs_.pointDone) {
      // The outcome refers to locals of this call and to times_, which the next Gather clears, so
      // the callback must copy whatever it wants to keep.
      outputs_.pointDone({point, times_.Times(), summary, texts, checked.parameters, status});
    }
    if (outputs_.progress) outputs_.progress(result_.pointsWritten);
  }

  // Takes the chunks of the point's series in order, their times into
  // times_. After a failed series the later ones still run, and are passed
  // over. Nothing when asked to stop first.
  std::optional<PointRun> Gather(std::uint32_t offset) {
    PointRun run;
    times_.Clear();
    times_.Reserve(ReactionTimesCount(settings_.seriesPerPoint, settings_.reactionsPerSeries));
    // CheckSweepSize has bounded this product to 32 bits. With 4 series per point, offset 2 takes
    // units 8 to 11.
    const std::uint32_t firstUnit = offset * settings_.seriesPerPoint;
    for (std::uint32_t series = 0; series < settings_.seriesPerPoint; ++series) {
      for (bool finished = false; !finished;) {
        SeriesPipeline::Taken taken = pipeline_.Take(firstUnit + series, kProgressInterval);
        for (SeriesChunk& chunk : taken.chunks) {
          // The failure is recorded only after this loop, so chunks that arrive together with it
          // still count: what was taken of the failing series stays in the summary.
          if (!run.failure) times_.Append(chunk);
          written_.push_back(std::move(chunk));
        }
        // A few dozen at a time: every handing back takes the pipeline's
        // lock, which the workers take for every series too.
        if (written_.size() >= kChunksRecycledAtOnce) {
          pipeline_.Recycle(std::move(written_));
          written_.clear();
          written_.reserve(kChunksRecycledAtOnce);
        }
        finished = taken.finished;
        if (finished && !run.failure && taken.failure) {
          run.failure = std::move(taken.failure);
          run.failure->seriesIndex = series;
        }
        if (outputs_.progress) outputs_.progress(result_.pointsWritten);
        // Asked after each Take, even the one that finished the last series, so a point can be
        // complete here and still go unwritten.
        if (outputs_.stopRequested && outputs_.stopRequested()) {
          result_.stopped = true;
          return std::nullopt;
        }
      }
    }
    return run;
  }

  std::string Row(std::uint32_t point, const ParameterTexts& texts, const CheckedTexts& checked,
                  const DistributionSummary& summary, std::string_view status) const {
    std::string row;
    // Widened before adding, so that index 4294967295 gives 4294967296 instead of wrapping to 0.
    AppendWhole(row, point + std::int64_t{1});
    for (const ParameterId id : kParameterOrder) {
      row += ',';
      AppendCsvField(row, texts.Text(id));
    }
    ModelParameters values = checked.parameters;
    for (const ParameterId id : kParameterOrder) {
      row += ',';
      AppendRoundTrip(row, values.Value(id));
    }
    for (const std::int64_t whole :
         {std::int64_t{settings_.seriesPerPoint}, std::int64_t{settings_.reactionsPerSeries},
          std::int64_t{PointSeed(settings_.seed, point)}}) {
      row += ',';
      AppendWhole(row, whole);
    }
    row += ',';
    AppendSummaryFields(row, summary);
    row += ',';
    AppendCsvField(row, status);
    row += '\n';
    return row;
  }

  static std::string Joined(const std::vector<std::string>& messages) {
    std::string joined;
    for (const std::string& message : messages) {
      if (!joined.empty()) joined += "; ";
      joined += message;
    }
    return joined;
  }

  const ParameterGrid& grid_;
  std::string_view decimalSeparator_;
  const SweepSettings& settings_;
  const SweepOutputs& outputs_;
  SeriesPipeline& pipeline_;
  SweepResult result_;
  // Of the point being written; its room serves every point.
  GatheredTimes times_{GatheredTimes::Counting::TotalsAndQuantiles};
  static constexpr std::size_t kChunksRecycledAtOnce = 32;
  std::vector<SeriesChunk> written_;  // chunks written, not yet handed back
};

}  // namespace

// Takes the point's index in the whole grid, not its offset in a shard, so a point keeps its seed
// however the sweep is cut. The sum wraps modulo 2^32.
std::uint32_t PointSeed(std::uint32_t sweepSeed, std::uint32_t point) {
  // Other constants than those that spread the series of a run, so that no
  // point's series repeat another's in a pattern.
  return sweepSeed + MixedWord(point, 0x7feb352du, 15, 0x846ca68bu);
}

void CheckSweepSize(std::uint32_t points, std::uint32_t seriesPerPoint) {
  // Multiplied in 64 bits: 65536 points of 65536 series would wrap to 0 in 32 bits and pass.
  if (std::uint64_t{points} * seriesPerPoint > std::numeric_limits<std::uint32_t>::max()) {
    throw SweepSizeError("a sweep runs at most 4294967295 series at once, not " +
                         std::to_string(points) + " points of " + std::to_string(seriesPerPoint) +
                         "; cut it with --shard");
  }
}

SweepResult RunSweep(const ParameterGrid& grid, std::string_view decimalSeparator,
                     const SweepSettings& settings, const SweepOutputs& outputs) {
  CheckSweepSize(settings.points.size, settings.seriesPerPoint);
  ReactionTimesCount(settings.seriesPerPoint, settings.reactionsPerSeries);  // before any thread
  const std::uint32_t units = settings.points.size * settings.seriesPerPoint;
  const std::uint32_t seriesPerPoint = settings.seriesPerPoint;
  const std::uint32_t firstPoint = settings.points.first;
  // The functions split a unit by division: with 4 series per point and first point 10, unit 6 is
  // point 10 + 6 / 4 = 11 and series 6 % 4 = 2. They hold references to grid and settings, which
  // outlive the workers because those are joined before RunSweep returns.
  const SeriesPlan plan{
      .texts = [&grid, seriesPerPoint, firstPoint](
                   std::uint32_t unit) { return grid.Point(firstPoint + unit / seriesPerPoint); },
      .draws =
          [&settings, seriesPerPoint, firstPoint](std::uint32_t unit) {
            const std::uint32_t pointSeed =
                PointSeed(settings.seed, firstPoint + unit / seriesPerPoint);
            return SeededDraws(pointSeed)(unit % seriesPerPoint);
          },
      .seeds =
          [&settings, seriesPerPoint, firstPoint](std::uint32_t unit) {
            const std::uint32_t pointSeed =
                PointSeed(settings.seed, firstPoint + unit / seriesPerPoint);
            return SeriesSeed(pointSeed, unit % seriesPerPoint);
          },
      .reactionsPerSeries = settings.reactionsPerSeries,
      .maxPasses = settings.maxPasses,
      .maxSeconds = settings.maxSeconds,
      .withRows = false,
      .precision = settings.precision};
  SeriesPipeline pipeline(units, kHeldBackLimit, AfterFailure::GoOn);
  // 0 jobs become 1, and 16 jobs for 3 units become 3. The inner max keeps the upper bound at 1 or
  // more when there are no units, as std::clamp requires.
  const unsigned jobs = std::clamp(settings.jobs, 1u, std::max(units, 1u));
  const std::vector<std::jthread> workers =
      StartSeriesWorkers(plan, decimalSeparator, jobs, pipeline);
  // Declared after the workers so that it is destroyed before the jthreads join, on an exception
  // as on a normal return. The pipeline is declared before them because it must exist until they
  // have been joined.
  const StopOnExit stopOnExit{pipeline};
  return SweepWriter(grid, decimalSeparator, settings, outputs, pipeline).Run();
}

}  // namespace inhibition::study
