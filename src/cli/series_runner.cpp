#include "cli/series_runner.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "cli/csv_rows.h"
#include "cli/plain_numbers.h"
#include "cli/session_ports.h"
#include "model/error_box_text.h"
#include "series/reaction_session.h"

namespace inhibition::cli {
namespace {

// Reactions per chunk: the unit in which rows travel from a worker to the
// writer (unless a long reaction sends them earlier), and the groups of rows
// of a series whose summaries are merged.
constexpr std::int64_t kReactionsPerChunk = 1024;
// Trace lines that a chunk gathers before it travels, in bytes.
constexpr std::size_t kTraceBytesPerChunk = std::size_t{1} << 20;
// Output that workers may hold back while they run ahead of the writer.
constexpr std::size_t kHeldBackLimit = std::size_t{32} << 20;
constexpr std::chrono::milliseconds kProgressInterval{100};

void AppendTraceHeader(std::string& out, std::uint32_t series, std::int64_t reaction) {
  out += "# series ";
  AppendWhole(out, series + std::int64_t{1});
  out += ", reaction ";
  AppendWhole(out, reaction);
  out += '\n';
}

// One thread's share of the run: its own session and generators. It is its
// session's trace view: the lines go straight into the chunk being filled,
// which goes to the writer whenever they fill kTraceBytesPerChunk, also in
// the middle of a reaction, so that memory stays bounded however long one.
class SeriesWorker : private TraceSink {
 public:
  SeriesWorker(const ParameterInput& texts, std::string_view decimalSeparator,
               const SeriesRunSettings& settings, bool withTrace, SeriesPipeline& pipeline)
      : settings_(settings),
        pipeline_(pipeline),
        withTrace_(withTrace),
        session_({.input = texts,
                  .reporter = messages_,
                  .trace = withTrace ? this : nullptr,
                  .keeping = PointKeeping::StartOnly},
                 std::string(decimalSeparator)) {
    session_.SetPassBudget({settings.maxPasses, [this](std::int64_t passes) {
                              longReaction_ = true;
                              if (!pipeline_.Running(series_, passes)) throw ReactionAbandoned{};
                            }});
  }

  void Run() {
    while (const std::optional<std::uint32_t> series = pipeline_.ClaimSeries()) {
      series_ = *series;
      chunk_ = {};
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
    if (!pipeline_.Add(series_, std::exchange(chunk_, {}))) {
      throw ReactionAbandoned{};
    }
  }

  void RunSeries() {
    session_.BeginNewSeries();
    const std::unique_ptr<UniformSource> draws = settings_.draws(series_);
    session_.UseDraws(*draws);
    for (std::int64_t done = 1; done <= settings_.reactionsPerSeries; ++done) {
      std::optional<ReactionFailure> failure = React();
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
  std::optional<ReactionFailure> React() {
    const std::int64_t number = session_.Series().ReactionNumber;
    if (withTrace_) {
      AppendTraceHeader(chunk_.trace, series_, number);
    }
    std::optional<ReactionFailure> failure;
    try {
      if (!session_.StartReaction()) {
        failure = ReactionFailure{series_, number, "the parameters failed their check"};
      }
    } catch (const std::exception& error) {
      failure = ReactionFailure{series_, number, ErrorBoxWords(error)};
    }
    if (!failure) {
      const ReactionSeries& recorded = session_.Series();
      AppendCsvRow(chunk_.rows, ReactionRow{.series = series_ + std::uint64_t{1},
                                            .reaction = number,
                                            .reactionTime = recorded.ReactionPoint.y,
                                            .startLevel = session_.StartLevel(),
                                            .completionLevel = session_.State().CarryY,
                                            .passes = session_.State().N,
                                            .stationaryMean = recorded.MeanPoint.y});
      chunk_.figures.push_back({recorded.ReactionPoint.y, recorded.MeanPoint.y});
    }
    return failure;
  }

  const SeriesRunSettings& settings_;
  SeriesPipeline& pipeline_;
  bool withTrace_;
  std::uint32_t series_ = 0;   // the series being run
  SeriesChunk chunk_;          // its output not yet sent
  bool longReaction_ = false;  // the reaction running has reached a checkpoint
  RepeatedMessages messages_;
  ReactionSession session_;
};

void Write(std::ostream& out, std::string_view text, const char* what) {
  if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) {
    throw OutputError(std::string("could not write the ") + what);
  }
}

// The summary of the rows written: each series' rows are summarised in
// groups of kReactionsPerChunk, merged in order, so that the figures are the
// same whatever the jobs and however the rows travelled.
class WrittenSummary {
 public:
  void Add(const RowFigures& row) {
    group_.Add(row.reactionTime, row.stationaryMean);
    if (++rowsInSeries_ % kReactionsPerChunk == 0) {
      CloseGroup();
    }
  }
  void EndSeries() {
    CloseGroup();
    rowsInSeries_ = 0;
  }
  std::uint64_t Count() const { return total_.count + group_.count; }
  ReactionTimeSummary Total() const {
    ReactionTimeSummary total = total_;
    total.Merge(group_);
    return total;
  }

 private:
  void CloseGroup() {
    total_.Merge(group_);
    group_ = {};
  }

  ReactionTimeSummary total_;
  ReactionTimeSummary group_;
  std::int64_t rowsInSeries_ = 0;
};

struct SeriesEnd {
  std::optional<ReactionFailure> failure;
  bool stopped = false;
};

// Writes the chunks of one series as they come; returns how it ended.
SeriesEnd WriteSeries(SeriesPipeline& pipeline, std::uint32_t series,
                            const SeriesOutputs& outputs, WrittenSummary& summary) {
  for (;;) {
    SeriesPipeline::Taken taken = pipeline.Take(series, kProgressInterval);
    for (const SeriesChunk& chunk : taken.chunks) {
      Write(outputs.csv, chunk.rows, "CSV");
      if (outputs.trace != nullptr) {
        Write(*outputs.trace, chunk.trace, "trace");
      }
      for (const RowFigures& row : chunk.figures) {
        summary.Add(row);
      }
    }
    if (outputs.progress) {
      outputs.progress(summary.Count(), taken.runningPasses);
    }
    if (taken.finished) {
      summary.EndSeries();
      return SeriesEnd{std::move(taken.failure), false};
    }
    if (outputs.stopRequested && outputs.stopRequested()) {
      return SeriesEnd{std::nullopt, true};
    }
  }
}

// Stops the workers when the writer leaves, also by an exception, so that
// they can be joined.
struct StopOnExit {
  SeriesPipeline& pipeline;
  ~StopOnExit() { pipeline.Stop(); }
};

}  // namespace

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

SeriesRunResult RunSeries(const ParameterInput& texts, std::string_view decimalSeparator,
                          const SeriesRunSettings& settings, const SeriesOutputs& outputs) {
  SeriesPipeline pipeline(settings.seriesCount, kHeldBackLimit);
  SeriesRunResult result;
  std::vector<std::jthread> workers;
  const StopOnExit stopOnExit{pipeline};
  const unsigned jobs = std::clamp(settings.jobs, 1u, std::max(settings.seriesCount, 1u));
  for (unsigned job = 0; job < jobs; ++job) {
    workers.emplace_back([&] {
      SeriesWorker(texts, decimalSeparator, settings, outputs.trace != nullptr, pipeline).Run();
    });
  }
  Write(outputs.csv, kCsvHeader, "CSV");
  WrittenSummary written;
  for (std::uint32_t series = 0;
       series < settings.seriesCount && !result.failure && !result.stopped; ++series) {
    SeriesEnd end = WriteSeries(pipeline, series, outputs, written);
    result.failure = std::move(end.failure);
    result.stopped = end.stopped;
  }
  result.summary = written.Total();
  return result;
}

}  // namespace inhibition::cli
