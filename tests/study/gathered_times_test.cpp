#include "study/engine/gathered_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "study/formats/summary_text.h"

namespace inhibition::study {
namespace {

// The summary's fields as a sweep's row writes them.
std::string Fields(const DistributionSummary& summary) {
  std::string fields;
  AppendSummaryFields(fields, summary);
  return fields;
}

// Gathers the times in chunks of `chunk`, as the writer takes them.
void Gather(GatheredTimes& gathered, std::span<const double> times, std::size_t chunk) {
  gathered.Clear();
  gathered.Reserve(times.size());
  for (std::size_t first = 0; first < times.size(); first += chunk) {
    const std::span<const double> part =
        times.subspan(first, std::min(chunk, times.size() - first));
    SeriesChunk chunk;
    chunk.times.assign(part.begin(), part.end());
    chunk.stationaryMean = 12.5;
    gathered.Append(chunk);
  }
}

struct GatheredSample {
  std::string name;
  std::size_t count;
  std::size_t shortBefore;  // the times before this index are short ones
};

class GatheredDistribution : public ::testing::TestWithParam<GatheredSample> {};

// Counted as the chunks come, summarised on one thread or two, and for a
// later point whose times differ: the bytes of the summary of all the times
// at once.
TEST_P(GatheredDistribution, IsTheSummaryOfAllTimesAtOnce) {
  const GatheredSample& sample = GetParam();
  std::mt19937 generator(3);
  std::exponential_distribution<double> beyondA(0.2);
  std::vector<double> times(sample.count);
  for (std::size_t i = 0; i < times.size(); ++i) {
    times[i] =
        (i < sample.shortBefore ? 1 : 5) + beyondA(generator) / (i < sample.shortBefore ? 50 : 1);
  }
  std::vector<double> later = times;
  std::reverse(later.begin(), later.end());
  GatheredTimes gathered(GatheredTimes::Counting::TotalsAndQuantiles);
  for (const std::vector<double>* point : {&times, &later}) {
    const std::string expected = Fields(Summarize(*point, 12.5));
    for (const unsigned threads : {1u, 2u}) {
      Gather(gathered, *point, 300);
      EXPECT_EQ(Fields(gathered.Distribution(threads)), expected) << threads << " threads";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, GatheredDistribution,
                         ::testing::Values(GatheredSample{"ManyTimes", 100'000, 0},
                                           GatheredSample{"FirstChunksAllShort", 100'000, 6'000},
                                           GatheredSample{"FewForASecondThread", 10'000, 0},
                                           GatheredSample{"None", 0, 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace inhibition::study
