#include "study/engine/series_runner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "model/round_trip_text.h"
#include "series/reaction_session.h"
#include "study/common/output_error.h"
#include "study/common/parameter_texts.h"
#include "study/common/reaction_time_buffers.h"
#include "study/common/stream_ports.h"
#include "study/common/study_error.h"
#include "study/common/time_limit.h"
#include "study/engine/gathered_times.h"
#include "study/engine/lane_batch.h"
#include "study/engine/reaction_draws.h"
#include "study/engine/session_click.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

// Trace lines that a chunk gathers before it travels, in bytes.
constexpr std::size_t kTraceBytesPerChunk = std::size_t{1} << 20;

void AppendTraceHeader(std::string& out, std::uint32_t series, std::int64_t reaction) {
  out += "# series ";
  AppendWhole(out, series + std::int64_t{1});
  out += ", reaction ";
  AppendWhole(out, reaction);
  out += '\n';
}

// One thread's share of the run: a session of its own for each series, as
// the window is when created, and that series' generator. It is the
// session's trace view: the lines go straight into the chunk being filled,
// which goes to the writer whenever they fill kTraceBytesPerChunk, also in
// the middle of a reaction, so that memory stays bounded however long one.
class SeriesWorker : private TraceSink {
 public:
  SeriesWorker(const SeriesPlan& plan, std::string_view decimalSeparator, SeriesPipeline& pipeline)
      : plan_(plan), decimalSeparator_(decimalSeparator), pipeline_(pipeline) {}

  void Run() {
    while (const std::optional<std::uint32_t> series = pipeline_.ClaimSeries()) {
      series_ = *series;
      chunk_.Clear();  // what an abandoned series left
      try {
        RunSeries();
      } catch (const ReactionAbandoned&) {
        // The run is stopping: this series is no longer wanted.
      }
    }
  }

 private:
  void Clear() override {}  // the lines of earlier reactions are on their way
  void AppendLine(std::string_view line) override {
    chunk_.trace += line;
    chunk_.trace += '\n';
    if (chunk_.trace.size() >= kTraceBytesPerChunk) {
      Send();
    }
  }

  // Hands the chunk to the writer; abandons the series when it is no
  // longer wanted.
  void Send() {
    if (!pipeline_.Add(series_, std::exchange(chunk_, RoomyChunk(pipeline_, plan_)))) {
      throw ReactionAbandoned{};
    }
  }

  void RunSeries() {
    const ParameterTexts texts = plan_.texts(series_);
    ReactionSession session({.input = texts,
                             .reporter = messages_,
                             .trace = plan_.withTrace ? this : nullptr,
                             .keeping = PointKeeping::StartOnly},
                            std::string(decimalSeparator_));
    session.SetPassBudget({plan_.maxPasses, [this](std::int64_t passes) {
                             longReaction_ = true;
                             if (!pipeline_.Running(series_, passes)) throw ReactionAbandoned{};
                             timeLimit_.Check();
                           }});
    const std::unique_ptr<UniformSource> draws = plan_.draws(series_);
    session.UseDraws(*draws);
    const std::int64_t reactions =
        plan_.reactionsOf ? plan_.reactionsOf(series_) : plan_.reactionsPerSeries;
    std::optional<ReactionDraws> reactionDraws;
    if (plan_.reactionSeed) reactionDraws.emplace(*plan_.reactionSeed);
    for (std::int64_t done = 1; done <= reactions; ++done) {
      if (reactionDraws) {
        reactionDraws->Begin(series_, done);
        session.UseDraws(*reactionDraws);
      }
      std::optional<ReactionFailure> failure = React(session);
      if (failure) {
        Send();
        pipeline_.Finish(series_, std::move(failure));
        return;
      }
      // A long reaction's row goes out at once, and its passes leave the
      // progress bar.
      const bool wasLong = std::exchange(longReaction_, false);
      if (done % kReactionsPerChunk == 0 || wasLong) {
        Send();
      }
      if (wasLong) {
        pipeline_.Running(series_, 0);
      }
    }
    Send();
    pipeline_.Finish(series_, std::nullopt);
  }

  // One click: its row, or the failure that ended it. Its trace lines are
  // kept either way, as the trace view shows them after an error.
  std::optional<ReactionFailure> React(ReactionSession& session) {
    const std::uint32_t index = plan_.firstSeries + series_;  // in the whole run
    const std::int64_t number = session.Series().ReactionNumber;
    if (plan_.withTrace) {
      AppendTraceHeader(chunk_.trace, index, number);
    }
    timeLimit_.Start();
    if (std::optional<std::string> failure = ClickFailure(session)) {
      return ReactionFailure{index, number, std::move(*failure)};
    }
    const ReactionSeries& recorded = session.Series();
    const ReactionRow row{.series = index + std::uint64_t{1},
                          .reaction = number,
                          .reactionTime = recorded.ReactionPoint.y,
                          .startLevel = session.StartLevel(),
                          .completionLevel = session.State().CarryY,
                          .passes = session.State().N,
                          .stationaryMean = recorded.MeanPoint.y};
    if (plan_.withRows) rowWriter_.Append(chunk_.rows, row);
    if (plan_.withRowValues) chunk_.values.push_back(row);
    chunk_.times.push_back(recorded.ReactionPoint.y);
    chunk_.stationaryMean = recorded.MeanPoint.y;
    return std::nullopt;
  }

  const SeriesPlan& plan_;
  std::string_view decimalSeparator_;
  SeriesPipeline& pipeline_;
  std::uint32_t series_ = 0;  // the series being run, by its index in the pipeline
  SeriesChunk chunk_ = RoomyChunk(pipeline_, plan_);  // the output of the series not yet sent
  bool longReaction_ = false;  // the reaction running has reached a checkpoint
  ReactionTimeLimit timeLimit_{plan_.maxSeconds};
  RepeatedMessages messages_;
  CsvRowWriter rowWriter_;
};

struct SeriesEnd {
  std::optional<ReactionFailure> failure;
  bool stopped = false;
};

// Writes the chunks of one series as they come; returns how it ended.
SeriesEnd WriteSeries(SeriesPipeline& pipeline, std::uint32_t series, const SeriesOutputs& outputs,
                      GatheredTimes& written) {
  for (;;) {
    SeriesPipeline::Taken taken = pipeline.Take(series, kProgressInterval);
    for (const SeriesChunk& chunk : taken.chunks) {
      Write(outputs.csv, chunk.rows, "CSV");
      if (outputs.rowValues) outputs.rowValues(chunk.values);
      if (outputs.trace != nullptr) {
        Write(*outputs.trace, chunk.trace, "trace");
      }
      written.Append(chunk);
    }
    pipeline.Recycle(std::move(taken.chunks));
    if (outputs.progress) {
      outputs.progress(written.Count(), taken.runningPasses);
    }
    if (taken.finished) {
      return SeriesEnd{std::move(taken.failure), false};
    }
    if (outputs.stopRequested && outputs.stopRequested()) {
      return SeriesEnd{std::nullopt, true};
    }
  }
}

}  // namespace

SeriesChunk RoomyChunk(SeriesPipeline& pipeline, const SeriesPlan& plan) {
  // A row mostly takes under 96 bytes.
  constexpr std::size_t kRowBytesPerChunk = kReactionsPerChunk * 96;
  SeriesChunk chunk = pipeline.SpareChunk();
  if (plan.withRows) chunk.rows.reserve(kRowBytesPerChunk);
  if (plan.withRowValues) chunk.values.reserve(kReactionsPerChunk);
  chunk.times.reserve(kReactionsPerChunk);
  return chunk;
}

std::vector<std::jthread> StartSeriesWorkers(const SeriesPlan& plan,
                                             std::string_view decimalSeparator, unsigned jobs,
                                             SeriesPipeline& pipeline) {
  std::vector<std::jthread> workers;
  try {
    workers.reserve(jobs);
    for (unsigned job = 0; job < jobs; ++job) {
      workers.emplace_back([&plan, decimalSeparator, &pipeline] {
        try {
          // Trace lines and time limits are the window's reactions' own.
          if (plan.precision == Precision::Double || (!plan.withTrace && !plan.maxSeconds)) {
            RunLaneSeries(plan, decimalSeparator, pipeline);
          } else {
            SeriesWorker(plan, decimalSeparator, pipeline).Run();
          }
        } catch (...) {
          pipeline.Abort(std::current_exception());
        }
      });
    }
  } catch (const std::system_error& error) {
    pipeline.Stop();
    workers.clear();  // joins those started
    throw StudyError(StudyError::Cause::Run,
                     "cannot start " + std::to_string(jobs) + " jobs: " + error.code().message());
  } catch (...) {
    pipeline.Stop();
    workers.clear();
    throw;
  }
  return workers;
}

SeriesRunResult RunSeries(const ParameterInput& texts, std::string_view decimalSeparator,
                          const SeriesRunSettings& settings, const SeriesOutputs& outputs) {
  ParameterTexts fixedTexts;
  for (const ParameterId id : kParameterOrder) fixedTexts.Set(id, texts.Text(id));
  const SeriesPlan plan{
      .texts = [&fixedTexts](std::uint32_t) { return fixedTexts; },
      .draws = [&settings](
                   std::uint32_t series) { return settings.draws(settings.firstSeries + series); },
      .seeds = settings.seeds ? SeedsForSeries([&settings](std::uint32_t series) {
        return settings.seeds(settings.firstSeries + series);
      })
                              : nullptr,
      .reactionsPerSeries = settings.reactionsPerSeries,
      .maxPasses = settings.maxPasses,
      .maxSeconds = settings.maxSeconds,
      .firstSeries = settings.firstSeries,
      .withRows = !outputs.rowValues,
      .withRowValues = static_cast<bool>(outputs.rowValues),
      .withTrace = outputs.trace != nullptr,
      .precision = settings.precision};
  const std::size_t reactionTimes =
      ReactionTimesCount(settings.seriesCount, settings.reactionsPerSeries);
  SeriesPipeline pipeline(settings.seriesCount, kHeldBackLimit);
  const unsigned jobs = std::clamp(settings.jobs, 1u, std::max(settings.seriesCount, 1u));
  const std::vector<std::jthread> workers =
      StartSeriesWorkers(plan, decimalSeparator, jobs, pipeline);
  const StopOnExit stopOnExit{pipeline};
  // Reserved at once, so that they take 8 bytes a reaction however long the run.
  GatheredTimes written;
  written.Reserve(reactionTimes);
  SeriesRunResult result;
  if (outputs.withHeader) Write(outputs.csv, kCsvHeader, "CSV");
  for (std::uint32_t series = 0;
       series < settings.seriesCount && !result.failure && !result.stopped; ++series) {
    SeriesEnd end = WriteSeries(pipeline, series, outputs, written);
    result.failure = std::move(end.failure);
    result.stopped = end.stopped;
  }
  result.summary = written.Summary();
  result.reactionTimes = written.TakeTimes();
  return result;
}

}  // namespace inhibition::study
