// One long reaction without a window, against the floor of what it must do
// anyway: two uniform draws, one powl and one logl per pass.
//
//   build/bench/reaction_bench
//
// Compare "per_pass" of BM_Reaction with that of BM_Floor, and with that of
// BM_ReactionWithTrace, which also builds every trace line. BM_TraceLine is
// the time to build one line.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_rig.h"
#include "model/trace_line.h"

namespace inhibition::bench {
namespace {

benchmark::Counter PerPass(double passes) {
  return benchmark::Counter(passes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Takes the lines of a reaction and keeps only their length: what is
// measured is building them.
class ByteCountingTrace : public TraceSink {
 public:
  void Clear() override { bytes = 0; }
  void AppendLine(std::string_view line) override { bytes += static_cast<std::int64_t>(line.size()); }
  std::int64_t bytes = 0;
};

// Runs the long reaction once per iteration. With "warm" set, one reaction
// runs before the timing, as after a first click: the inhibition path then
// reuses the storage it grew, as the window's does from click to click.
// Without it, the first reaction's growth of that storage is measured too.
void MeasurePasses(benchmark::State& state, BenchRig& rig) {
  if (state.range(0) != 0) rig.Run();
  std::int64_t passes = 0;
  for (auto _ : state) {
    passes += rig.Run();
  }
  state.counters["per_pass"] = PerPass(static_cast<double>(passes));
  state.counters["passes"] = static_cast<double>(rig.session.State().N);
}

void BM_Reaction(benchmark::State& state) {
  BenchRig rig(nullptr);
  MeasurePasses(state, rig);
  state.counters["series_bytes_per_point"] =
      (rig.Path().Xs().capacity() + rig.Path().Ys().capacity()) * sizeof(double) /
      static_cast<double>(rig.Path().Count());
}
BENCHMARK(BM_Reaction)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReactionWithTrace(benchmark::State& state) {
  ByteCountingTrace trace;
  BenchRig rig(&trace);
  MeasurePasses(state, rig);
  state.counters["bytes_per_pass"] = static_cast<double>(trace.bytes) / rig.session.State().N;
}
BENCHMARK(BM_ReactionWithTrace)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A D line from the middle of the long reaction.
void BM_TraceLine(benchmark::State& state) {
  ReactionState step;
  step.N = 482113;
  step.K = 2;
  step.YBegin = 7.361840912735114;
  step.YEnd = 3.1183190524913004;
  step.DTerm = 4.243521860243814;
  step.XValue = 1452837.2204150427;
  step.YValue = step.YEnd;
  step.Asom = 482205.76322590466;
  for (auto _ : state) {
    ComposeTraceLine(step, ".");
    benchmark::DoNotOptimize(step.LogLine.data());
  }
}
BENCHMARK(BM_TraceLine);

void BM_Floor(benchmark::State& state) {
  constexpr int kPasses = 1'000'000;
  MersenneUniformSource draws(12345);
  UniformSource& source = draws;
  const long double exponent = 0.2L;
  for (auto _ : state) {
    long double sum = 0;
    for (int i = 0; i < kPasses; ++i) {
      sum += std::pow(static_cast<long double>(source.NextUniform()), exponent);
      sum += std::log(static_cast<long double>(source.NextUniform()) + 0x1p-33L);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_pass"] = PerPass(static_cast<double>(state.iterations()) * kPasses);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace inhibition::bench

BENCHMARK_MAIN();
