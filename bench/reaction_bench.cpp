// One long reaction without a window, against the floor of what a pass of
// the reference computation must do anyway: two uniform draws, one powl and
// one logl.
//
//   build/bench/reaction_bench
//
// "floor_ratio" of BM_Reaction and BM_ReactionWithTrace (which also builds
// every trace line) is the time of a pass over that floor, both measured in
// the same iterations on the same thread's CPU clock, the best of each kept:
// the ratio holds however busy the machine is. "per_pass" and BM_Floor give
// the times themselves; BM_TraceLine is the time to build one line.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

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
  void AppendLine(std::string_view line) override {
    bytes += static_cast<std::int64_t>(line.size());
  }
  std::int64_t bytes = 0;
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The floor of a pass: two draws, a powl and a logl.
long double FloorPasses(UniformSource& source, int passes) {
  const long double exponent = 0.2L;
  long double sum = 0;
  for (int i = 0; i < passes; ++i) {
    sum += std::pow(static_cast<long double>(source.NextUniform()), exponent);
    sum += std::log(static_cast<long double>(source.NextUniform()) + 0x1p-33L);
  }
  return sum;
}

// Runs the long reaction once per iteration. With "warm" set, one reaction
// runs before the timing, as after a first click: the inhibition path then
// reuses the storage it grew, as the window's does from click to click.
// Without it, the first reaction's growth of that storage is measured too.
// Each iteration also times, outside the benchmark's clock, as many floor
// passes as the reaction had.
void MeasurePasses(benchmark::State& state, BenchRig& rig) {
  if (state.range(0) != 0) rig.Run();
  std::int64_t passes = 0;
  double bestPass = std::numeric_limits<double>::infinity();
  double bestFloor = bestPass;
  MersenneUniformSource floorDraws(12345);
  for (auto _ : state) {
    const double start = ThreadSeconds();
    const std::int32_t reactionPasses = rig.Run();
    bestPass = std::min(bestPass, (ThreadSeconds() - start) / reactionPasses);
    passes += reactionPasses;
    state.PauseTiming();
    const double floorStart = ThreadSeconds();
    benchmark::DoNotOptimize(FloorPasses(floorDraws, reactionPasses));
    bestFloor = std::min(bestFloor, (ThreadSeconds() - floorStart) / reactionPasses);
    state.ResumeTiming();
  }
  state.counters["per_pass"] = PerPass(static_cast<double>(passes));
  state.counters["passes"] = static_cast<double>(rig.session.State().N);
  state.counters["floor_ratio"] = bestPass / bestFloor;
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
  for (auto _ : state) {
    benchmark::DoNotOptimize(FloorPasses(draws, kPasses));
  }
  state.counters["per_pass"] = PerPass(static_cast<double>(state.iterations()) * kPasses);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace inhibition::bench

BENCHMARK_MAIN();
