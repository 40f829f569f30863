// The round-trip text of one double: AppendRoundTrip against the plain
// std::to_chars it replaces, appended to a string as a CSV row takes it, and
// the bare texts written into a buffer.
//
//   build/bench/round_trip_bench
//
// The time per iteration is the time per number. "typical" numbers are
// reaction times and levels with all their digits: magnitudes from 10^-6 to
// 10^6 evenly spread over their logarithm, either sign. "short" ones are
// thousandths below 1000, as typed parameters are.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/round_trip_text.h"

namespace inhibition::bench {
namespace {

constexpr std::size_t kValueCount = 1 << 12;

std::vector<double> TypicalValues() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> logarithm(std::log(1e-6), std::log(1e6));
  std::vector<double> values(kValueCount);
  for (double& value : values) {
    value = std::exp(logarithm(random)) * (random() % 2 == 0 ? 1 : -1);
  }
  return values;
}

std::vector<double> ShortValues() {
  std::mt19937_64 random(7);
  std::vector<double> values(kValueCount);
  for (double& value : values) {
    value = static_cast<double>(random() % 1'000'000) / 1000;
  }
  return values;
}

char* WriteWithToChars(char* first, double value) {
  return std::to_chars(first, first + kRoundTripRoom, value).ptr;
}

void AppendWithToChars(std::string& out, double value) {
  char buffer[kRoundTripRoom];
  out.append(buffer, static_cast<std::size_t>(WriteWithToChars(buffer, value) - buffer));
}

void BM_Append(benchmark::State& state, void (*append)(std::string&, double),
               std::vector<double> (*makeValues)()) {
  const std::vector<double> values = makeValues();
  std::string out;
  out.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    append(out, values[i++ % kValueCount]);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Write(benchmark::State& state, char* (*write)(char*, double),
              std::vector<double> (*makeValues)()) {
  const std::vector<double> values = makeValues();
  char buffer[kRoundTripRoom];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(write(buffer, values[i++ % kValueCount]));
  }
}

BENCHMARK_CAPTURE(BM_Append, to_chars_typical, AppendWithToChars, TypicalValues);
BENCHMARK_CAPTURE(BM_Append, AppendRoundTrip_typical, AppendRoundTrip, TypicalValues);
BENCHMARK_CAPTURE(BM_Append, to_chars_short, AppendWithToChars, ShortValues);
BENCHMARK_CAPTURE(BM_Append, AppendRoundTrip_short, AppendRoundTrip, ShortValues);
BENCHMARK_CAPTURE(BM_Write, to_chars_typical, WriteWithToChars, TypicalValues);
BENCHMARK_CAPTURE(BM_Write, WriteRoundTrip_typical, WriteRoundTrip, TypicalValues);

}  // namespace
}  // namespace inhibition::bench

BENCHMARK_MAIN();
