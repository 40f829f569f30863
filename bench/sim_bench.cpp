// Series runs of inhibition-sim without trace, default parameters: a million
// reactions on one job and on two, and the memory of one series as it grows
// longer; and the memory of one traced reaction as it grows longer.
//
//   build/bench/sim_bench
//
// Compare "reactions_per_second" of BM_SeriesRun/jobs:1 and /jobs:2 (target:
// at least 1.8 times), "peak_rss_MiB" of BM_OneLongSeries over its lengths
// (target: flat, as rows are streamed), and "peak_rss_MiB" of
// BM_LongTracedReaction over its passes (target: flat while "trace_MiB"
// grows, as trace lines are streamed).

#include <benchmark/benchmark.h>

#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

#include "cli/session_ports.h"
#include "cli/series_runner.h"

namespace inhibition::cli {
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
    benchmark::DoNotOptimize(RunDiscarded(1, reactions, 1).summary.mean);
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

// One reaction that cannot reach A in practice (a1 = 1e100: every W step
// closes almost none of the distance to M), with its trace lines, ended by
// the pass limit.
void BM_LongTracedReaction(benchmark::State& state) {
  ParameterTexts texts;
  texts.Set(ParameterId::A1, "1e100");
  DiscardingBuffer csvBytes, traceBytes;
  std::ostream csv(&csvBytes), trace(&traceBytes);
  for (auto _ : state) {
    const SeriesRunResult result =
        RunSeries(texts, ".", {1, 1, 1, SeededDraws(1), state.range(0)}, {csv, &trace, {}});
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
    benchmark::DoNotOptimize(RunDiscarded(kSeries, kReactionsPerSeries, jobs).summary.mean);
  }
  state.counters["reactions_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSeries * kReactionsPerSeries,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeriesRun)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("jobs")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace inhibition::cli

BENCHMARK_MAIN();
