#include "cli/series_runner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "cli/csv_rows.h"
#include "model/plain_numbers.h"
#include "cli/session_ports.h"
#include "model/error_box_text.h"
#include "series/reaction_session.h"

namespace inhibition::cli {
namespace {

// Reactions per chunk: the unit in which rows travel from a worker to the
// writer and in which the summary is merged.
constexpr std::int32_t kReactionsPerChunk = 1024;

void AppendTraceBlock(std::string& out, std::uint32_t series, std::int32_t reaction,
                      const std::string& lines) {
  out += "# series ";
  AppendWhole(out, series + std::int64_t{1});
  out += ", reaction ";
  AppendWhole(out, reaction);
  out += '\n';
  out += lines;
}

// One thread's share of the run: a session of its own for each series, as
// the window is when created, and that series' generator.
class SeriesWorker {
 public:
  SeriesWorker(const SeriesPlan& plan, std::string_view decimalSeparator, SeriesPipeline& pipeline)
      : plan_(plan), decimalSeparator_(decimalSeparator), pipeline_(pipeline) {}

  void Run() {
    while (const std::optional<std::uint32_t> series = pipeline_.ClaimSeries()) {
      RunOne(*series);
    }
  }

 private:
  void RunOne(std::uint32_t series) {
    const ParameterTexts texts = plan_.texts(series);
    ReactionSession session({.input = texts,
                             .reporter = messages_,
                             .trace = plan_.withTrace ? &trace_ : nullptr,
                             .keeping = PointKeeping::StartOnly},
                            std::string(decimalSeparator_));
    const std::unique_ptr<UniformSource> draws = plan_.draws(series);
    session.UseDraws(*draws);
    SeriesChunk chunk;
    for (std::int32_t done = 1; done <= plan_.reactionsPerSeries; ++done) {
      std::optional<ReactionFailure> failure = React(session, series, chunk);
      if (failure) {
        Conclude(series, std::move(chunk), std::move(failure));
        return;
      }
      if (done % kReactionsPerChunk == 0 && !pipeline_.Add(series, std::exchange(chunk, {}))) {
        return;
      }
    }
    Conclude(series, std::move(chunk), std::nullopt);
  }

  void Conclude(std::uint32_t series, SeriesChunk chunk, std::optional<ReactionFailure> failure) {
    if (pipeline_.Add(series, std::move(chunk))) {
      pipeline_.Finish(series, std::move(failure));
    }
  }

  // One click: its row, or the failure that ended it. Its trace lines are
  // kept either way, as the trace view shows them after an error.
  std::optional<ReactionFailure> React(ReactionSession& session, std::uint32_t series,
                                       SeriesChunk& chunk) {
    const std::uint32_t index = plan_.firstSeries + series;  // in the whole run
    const std::int32_t number = session.Series().ReactionNumber;
    std::optional<ReactionFailure> failure;
    try {
      if (!session.StartReaction()) {
        failure = ReactionFailure{index, number, "the parameters failed their check"};
      }
    } catch (const std::exception& error) {
      failure = ReactionFailure{index, number, ErrorBoxWords(error)};
    }
    if (plan_.withTrace) {
      AppendTraceBlock(chunk.trace, index, number, trace_.Text());
    }
    if (!failure) {
      const ReactionSeries& recorded = session.Series();
      if (plan_.withRows) {
        AppendCsvRow(chunk.rows, ReactionRow{.series = index + std::uint64_t{1},
                                             .reaction = number,
                                             .reactionTime = recorded.ReactionPoint.y,
                                             .startLevel = session.StartLevel(),
                                             .completionLevel = session.State().CarryY,
                                             .passes = session.State().N,
                                             .stationaryMean = recorded.MeanPoint.y});
      }
      chunk.summary.Add(recorded.ReactionPoint.y, recorded.MeanPoint.y);
      chunk.reactionTimes.push_back(recorded.ReactionPoint.y);
    }
    return failure;
  }

  const SeriesPlan& plan_;
  std::string_view decimalSeparator_;
  SeriesPipeline& pipeline_;
  RepeatedMessages messages_;
  TraceText trace_;
};

// Writes the chunks of one series as they come; returns how it finished.
std::optional<ReactionFailure> WriteSeries(SeriesPipeline& pipeline, std::uint32_t series,
                                           const SeriesOutputs& outputs, SeriesRunResult& result) {
  for (;;) {
    SeriesPipeline::Taken taken = pipeline.Take(series, kProgressInterval);
    for (const SeriesChunk& chunk : taken.chunks) {
      Write(outputs.csv, chunk.rows, "CSV");
      if (outputs.trace != nullptr) {
        Write(*outputs.trace, chunk.trace, "trace");
      }
      result.summary.Merge(chunk.summary);
      result.reactionTimes.insert(result.reactionTimes.end(), chunk.reactionTimes.begin(),
                                  chunk.reactionTimes.end());
    }
    if (outputs.progress) {
      outputs.progress(result.summary.count);
    }
    if (taken.finished) {
      return std::move(taken.failure);
    }
  }
}

}  // namespace

void Write(std::ostream& out, std::string_view text, const char* what) {
  if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) {
    throw OutputError(std::string("could not write the ") + what);
  }
}

std::uint32_t SeriesSeed(std::uint32_t runSeed, std::uint32_t seriesIndex) {
  // The finaliser of MurmurHash3: a bijection of 32-bit words that keeps 0 at
  // 0 and spreads neighbouring indices far apart.
  std::uint32_t mixed = seriesIndex;
  mixed ^= mixed >> 16;
  mixed *= 0x85ebca6bu;
  mixed ^= mixed >> 13;
  mixed *= 0xc2b2ae35u;
  mixed ^= mixed >> 16;
  return runSeed + mixed;
}

DrawsForSeries SeededDraws(std::uint32_t runSeed) {
  return [runSeed](std::uint32_t seriesIndex) {
    return std::make_unique<MersenneUniformSource>(SeriesSeed(runSeed, seriesIndex));
  };
}

std::vector<std::jthread> StartSeriesWorkers(const SeriesPlan& plan,
                                             std::string_view decimalSeparator, unsigned jobs,
                                             SeriesPipeline& pipeline) {
  std::vector<std::jthread> workers;
  for (unsigned job = 0; job < jobs; ++job) {
    workers.emplace_back([&plan, decimalSeparator, &pipeline] {
      SeriesWorker(plan, decimalSeparator, pipeline).Run();
    });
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
      .reactionsPerSeries = settings.reactionsPerSeries,
      .firstSeries = settings.firstSeries,
      .withRows = true,
      .withTrace = outputs.trace != nullptr};
  SeriesPipeline pipeline(settings.seriesCount, kHeldBackLimit);
  SeriesRunResult result;
  const unsigned jobs = std::clamp(settings.jobs, 1u, std::max(settings.seriesCount, 1u));
  const std::vector<std::jthread> workers =
      StartSeriesWorkers(plan, decimalSeparator, jobs, pipeline);
  const StopOnExit stopOnExit{pipeline};
  // Reserved at once, so that they take 8 bytes a reaction however long the run.
  result.reactionTimes.reserve(std::size_t{settings.seriesCount} *
                               static_cast<std::size_t>(settings.reactionsPerSeries));
  if (outputs.withHeader) Write(outputs.csv, kCsvHeader, "CSV");
  for (std::uint32_t series = 0; series < settings.seriesCount && !result.failure; ++series) {
    result.failure = WriteSeries(pipeline, series, outputs, result);
  }
  return result;
}

}  // namespace inhibition::cli
