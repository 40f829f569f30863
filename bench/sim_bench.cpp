// Series runs of inhibition-sim without trace, default parameters: a million
// reactions on one job and on two, the memory of one series as it grows
// longer, a sweep of the same million reactions (100 points x 10 series x
// 1000 reactions) on one job and on two, and the memory of one traced
// reaction as it grows longer.
//
//   build/bench/sim_bench
//
// Compare "reactions_per_second" of BM_SeriesRun/jobs:1 and /jobs:2 (target:
// at least 1.8 times), of BM_Sweep/jobs:1 and /jobs:2 (the same), and of
// BM_Sweep against BM_SeriesRun on as many jobs (target: within 10 %);
// "peak_rss_MiB" of BM_OneLongSeries over its lengths (target: 8 bytes a
// reaction, the reaction times that the exact quantiles need; rows are
// streamed); and "peak_rss_MiB" of BM_LongTracedReaction over its passes
// (target: flat while "trace_MiB" grows, as trace lines are streamed).
// BM_PointSummary is what the summary of one point of 10000 x 300 reactions
// costs, whatever simulated them: the times gathered into fresh memory, their
// moments added in row order and their exact quantiles. BM_SeededStreams is
// what the generators of such a point cost: seeding and four blocks each;
// BM_SeededStreamsSideBySide the same, seeded sixteen at a time.

#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>

#include "study/common/parameter_texts.h"
#include "study/common/stream_ports.h"
#include "study/engine/seeds.h"
#include "study/engine/series_runner.h"
#include "study/runs/sweep_runner.h"
#include "study/stats/distribution.h"

namespace inhibition::study {
namespace {

// Takes any output and keeps none, as /dev/null would; counts its bytes.
class DiscardingBuffer : public std::streambuf {
 public:
  std::int64_t bytes = 0;

 protected:
  int overflow(int c) override {
    ++bytes;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes += count;
    return count;
  }
};

SeriesRunResult RunDiscarded(std::uint32_t series, std::int32_t reactions, unsigned jobs) {
  DiscardingBuffer discard;
  std::ostream csv(&discard);
  return RunSeries(ParameterTexts{}, ".", {series, reactions, jobs, SeededDraws(1)},
                   {csv, nullptr, {}});
}

// The process's peak resident memory so far, from the kernel's VmHWM.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
  }
  return 0;
}

void BM_OneLongSeries(benchmark::State& state) {
  const auto reactions = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunDiscarded(1, reactions, 1).summary.Mean());
  }
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_OneLongSeries)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->ArgName("reactions")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void CountReactions(benchmark::State& state, double perIteration) {
  state.counters["reactions_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * perIteration, benchmark::Counter::kIsRate);
}

// One run on one job and one on two, timed by the clock on the wall.
void OnOneAndTwoJobs(benchmark::internal::Benchmark* run) {
  run->Arg(1)->Arg(2)->ArgName("jobs")->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
}

// One reaction that cannot reach A in practice (a1 = 1e100: every W step
// closes almost none of the distance to M), with its trace lines, ended by
// the pass limit.
void BM_LongTracedReaction(benchmark::State& state) {
  ParameterTexts texts;
  texts.Set(ParameterId::A1, "1e100");
  DiscardingBuffer csvBytes, traceBytes;
  std::ostream csv(&csvBytes), trace(&traceBytes);
  for (auto _ : state) {
    const SeriesRunResult result = RunSeries(texts, ".",
                                             {.seriesCount = 1,
                                              .reactionsPerSeries = 1,
                                              .jobs = 1,
                                              .draws = SeededDraws(1),
                                              .maxPasses = state.range(0)},
                                             {.csv = csv, .trace = &trace});
    benchmark::DoNotOptimize(result.failure);
  }
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
  state.counters["trace_MiB"] = static_cast<double>(traceBytes.bytes) / (1 << 20);
}
BENCHMARK(BM_LongTracedReaction)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->ArgName("passes")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_SeriesRun(benchmark::State& state) {
  constexpr std::uint32_t kSeries = 1000;
  constexpr std::int32_t kReactionsPerSeries = 1000;
  const auto jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunDiscarded(kSeries, kReactionsPerSeries, jobs).summary.Mean());
  }
  CountReactions(state, double{kSeries} * kReactionsPerSeries);
}
BENCHMARK(BM_SeriesRun)->Apply(OnOneAndTwoJobs);

// 100 points of the default parameters, so that a reaction costs what it
// costs in BM_SeriesRun: a list of 100 equal texts for A.
void BM_Sweep(benchmark::State& state) {
  constexpr std::uint32_t kPoints = 100;
  constexpr std::uint32_t kSeriesPerPoint = 10;
  constexpr std::int32_t kReactionsPerSeries = 1000;
  ParameterTexts texts;
  std::string list = "5";
  for (std::uint32_t point = 1; point < kPoints; ++point) list += ",5";
  texts.Set(ParameterId::Acrit, list);
  const ParameterGrid grid(texts, ".");
  const SweepSettings settings{.seriesPerPoint = kSeriesPerPoint,
                               .reactionsPerSeries = kReactionsPerSeries,
                               .jobs = static_cast<unsigned>(state.range(0)),
                               .seed = 1,
                               .points = {0, grid.PointCount()}};
  for (auto _ : state) {
    DiscardingBuffer discard;
    std::ostream csv(&discard);
    benchmark::DoNotOptimize(RunSweep(grid, ".", settings, {.csv = csv}).pointsWritten);
  }
  CountReactions(state, double{kPoints} * kSeriesPerPoint * kReactionsPerSeries);
}
BENCHMARK(BM_Sweep)->Apply(OnOneAndTwoJobs);

void BM_PointSummary(benchmark::State& state) {
  constexpr std::size_t kReactions = 3'000'000;
  std::mt19937_64 generator(1);
  std::exponential_distribution<double> beyondA(0.2);
  std::vector<double> simulated(kReactions);
  for (double& time : simulated) time = 5 + beyondA(generator);
  for (auto _ : state) {
    std::vector<double> gathered;
    gathered.reserve(kReactions);
    gathered.insert(gathered.end(), simulated.begin(), simulated.end());
    benchmark::DoNotOptimize(Summarize(gathered, 10).quantiles);
  }
}
BENCHMARK(BM_PointSummary)->Unit(benchmark::kMillisecond);

// The generators of a double-precision sweep's point of 10000 x 300
// reactions: 10000 streams seeded, as the series' draws are, and four
// blocks drawn from each.
void BM_SeededStreams(benchmark::State& state) {
  constexpr std::uint32_t kStreams = 10'000;
  constexpr int kBlocks = 4;
  const DrawsForSeries draws = SeededDraws(1);
  for (auto _ : state) {
    double total = 0;
    for (std::uint32_t series = 0; series < kStreams; ++series) {
      const std::unique_ptr<UniformSource> source = draws(series);
      BlockUniformSource& blocks = *source->AsBlockSource();
      for (int block = 0; block < kBlocks; ++block) {
        total += blocks.TakeUpTo(blocks.Block().size())[0];
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SeededStreams)->Unit(benchmark::kMillisecond);

// The same generators seeded side by side, sixteen at a time, as the workers
// of a sweep or a series run seed them.
void BM_SeededStreamsSideBySide(benchmark::State& state) {
  constexpr std::uint32_t kStreams = 10'000;
  constexpr int kBlocks = 4;
  const SeedsForSeries seeds = SeriesSeeds(1);
  SeededStreams streams;
  MersenneUniformSource source;
  for (auto _ : state) {
    double total = 0;
    for (std::uint32_t first = 0; first < kStreams; first += SeededStreams::kMostStreams) {
      std::array<std::uint32_t, SeededStreams::kMostStreams> group{};
      for (std::uint32_t i = 0; i < group.size(); ++i) group[i] = seeds(first + i);
      streams.Seed(group);
      for (std::size_t stream = 0; stream < group.size(); ++stream) {
        source.Seed(streams, stream);
        for (int block = 0; block < kBlocks; ++block) {
          total += source.TakeUpTo(source.Block().size())[0];
        }
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SeededStreamsSideBySide)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace inhibition::study

BENCHMARK_MAIN();
