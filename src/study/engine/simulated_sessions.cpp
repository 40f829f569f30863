#include "study/engine/simulated_sessions.h"

#include <algorithm>
#include <chrono>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "study/engine/seeds.h"
#include "study/engine/series_pipeline.h"
#include "study/engine/series_runner.h"

namespace inhibition::study {
namespace {

// How long the simulation waits for a series before it looks again. The
// pipeline wakes its writer for batches of output, not for every series
// that ends; a fit waits for each of its short runs, so it looks often.
constexpr std::chrono::milliseconds kSeriesPatience{1};

// A fit simulates sessions thousands of times, each time on threads of its
// own. glibc trims a thread's heap as soon as much of it is free, when each
// simulation's buffers go, and the next simulation faults the same pages in
// again; the heaps keep that memory instead (and so that the thresholds
// stay where they are set, large blocks come from them as well).
void KeepFreedMemory() {
#ifdef __GLIBC__
  [[maybe_unused]] static const bool kept = [] {
    return mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1 && mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;
  }();
#endif
}

// Takes the chunks of one series as they come; false when a stop was
// requested before it finished.
bool GatherSeries(SeriesPipeline& pipeline, std::uint32_t series, SimulatedTimes& simulated,
                  const std::function<bool()>& stopRequested) {
  std::vector<double>& times = simulated.sessions.emplace_back();
  for (;;) {
    SeriesPipeline::Taken taken = pipeline.Take(series, kSeriesPatience);
    for (const SeriesChunk& chunk : taken.chunks) {
      times.insert(times.end(), chunk.times.begin(), chunk.times.end());
    }
    pipeline.Recycle(std::move(taken.chunks));
    if (taken.finished) {
      simulated.failure = std::move(taken.failure);
      return true;
    }
    if (stopRequested && stopRequested()) return false;
  }
}

}  // namespace

SimulatedTimes SimulateSessions(const ParameterTexts& texts, std::span<const std::int64_t> lengths,
                                const SimulationSettings& settings,
                                const std::function<bool()>& stopRequested) {
  KeepFreedMemory();
  const auto seriesCount = static_cast<std::uint32_t>(lengths.size());
  const std::uint32_t seed = settings.seed;
  const SeriesPlan plan{.texts = [&texts](std::uint32_t) { return texts; },
                        .draws = SeededDraws(seed),
                        .reactionsOf = [lengths](std::uint32_t series) { return lengths[series]; },
                        .reactionSeed = settings.seriesDraws ? std::nullopt : std::optional(seed),
                        .maxPasses = settings.maxPasses,
                        .withRows = false,
                        .precision = settings.precision};
  SeriesPipeline pipeline(seriesCount, kHeldBackLimit);
  const unsigned jobs = std::clamp(settings.jobs, 1u, std::max(seriesCount, 1u));
  const std::vector<std::jthread> workers =
      StartSeriesWorkers(plan, settings.decimalSeparator, jobs, pipeline);
  const StopOnExit stopOnExit{pipeline};
  SimulatedTimes simulated;
  simulated.sessions.reserve(lengths.size());
  for (std::uint32_t series = 0; series < seriesCount && !simulated.failure; ++series) {
    if (!GatherSeries(pipeline, series, simulated, stopRequested)) {
      simulated.stopped = true;
      break;
    }
  }
  return simulated;
}

}  // namespace inhibition::study
