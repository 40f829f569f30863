// A fit of the default free parameters (A, a0, c1, c0) to 1000 reaction
// times made at the start texts, with the default evaluations and
// simulations, on two jobs, in extended (double:0) and double precision.
//
//   build/bench/fit_bench
//
// "real_time" is the wall time of the fit; "cpu_seconds" the CPU time of
// all its threads (targets: 3.5 s in double precision, 7 s in extended); "evaluations" the
// evaluations it took.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "study/engine/precision.h"
#include "study/engine/simulated_sessions.h"
#include "study/fit/fit.h"

namespace inhibition::study {
namespace {

// User and system time of every thread of the process so far.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

ObservedTimes ThousandTimes() {
  const std::vector<std::int64_t> lengths = {1000};
  SimulatedTimes simulated =
      SimulateSessions(ParameterTexts(), lengths, {.seed = 7, .seriesDraws = true});
  return {std::move(simulated.sessions)};
}

void BM_FitFourParameters(benchmark::State& state) {
  const ObservedTimes data = ThousandTimes();
  const FitSettings settings{
      .free = FreeParameters(ParseFreeParameters(kDefaultFreeParameters), {},
                             RangeDefaultsFor(data, {}, ".")),
      .texts = {},
      .simulation = {.seed = 1,
                     .jobs = static_cast<unsigned>(state.range(0)),
                     .precision = state.range(1) != 0 ? Precision::Double : Precision::Extended}};
  FitEstimate estimate;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) estimate = Fit(data, settings);
  state.counters["cpu_seconds"] = ProcessCpuSeconds() - cpuBefore;
  state.counters["evaluations"] = static_cast<double>(estimate.evaluations);
  state.counters["objective"] = estimate.score.objective;
  for (std::size_t i = 0; i < settings.free.size(); ++i) {
    state.counters[std::string(ParameterLabel(settings.free[i].id))] = estimate.values[i];
  }
}
BENCHMARK(BM_FitFourParameters)
    ->ArgNames({"jobs", "double"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace inhibition::study

BENCHMARK_MAIN();
