#include "study/stats/distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "study/stats/vector_unit.h"

namespace inhibition::study {

namespace {

// Values that SelectRanks orders directly, without a histogram first.
constexpr std::size_t kDirectSelection = 4096;
// Buckets of SelectRanks' histograms: 64 KiB of counts.
constexpr std::size_t kBuckets = std::size_t{1} << 14;
// The run of a bucket whose values are not gathered.
constexpr std::uint8_t kNoRun = UINT8_MAX;

// The bucket of a value among kBuckets equal buckets from `origin` on, each
// 1 / scale wide, values below the first counted in it and values beyond
// the last in the last; the index never falls as the value rises
// (subtraction and scaling round monotonically). A NaN, which reaction times
// never are, lands in the last bucket instead of being converted to a whole
// number.
struct BucketsOf {
  double origin;
  double scale;

  // Calls action(value, bucket) for each value in order, the buckets found a
  // block at a time by a loop the compiler vectorises.
  template <class Action>
  [[gnu::always_inline]] void ForEach(std::span<const double> values, const Action& action) const {
    constexpr std::size_t kBlock = 256;
    constexpr auto kLast = static_cast<double>(kBuckets - 1);
    std::array<std::uint32_t, kBlock> buckets;
    for (std::size_t start = 0; start < values.size(); start += kBlock) {
      const std::span<const double> block =
          values.subspan(start, std::min(kBlock, values.size() - start));
      for (std::size_t i = 0; i < block.size(); ++i) {
        const double position = (block[i] - origin) * scale;
        const double belowLast = position < kLast ? position : kLast;
        buckets[i] =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(belowLast > 0 ? belowLast : 0.0));
      }
      for (std::size_t i = 0; i < block.size(); ++i) action(block[i], buckets[i]);
    }
  }
};

// Sets out[i] to the value of rank ranks[i] (0: the least) of values, the
// ranks ascending, by successive partial orderings.
void SelectDirectly(std::vector<double> values, std::span<const std::size_t> ranks,
                    std::span<double> out) {
  auto settled = values.begin();  // none before it is above any from it on
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(ranks[i]);
    std::nth_element(settled, at, values.end());
    out[i] = *at;
    settled = at;
  }
}

void SelectRanks(std::span<const double> values, double least, double greatest,
                 std::span<const std::size_t> ranks, std::span<double> out);

// Counting and gathering, each compiled for the widest vector unit the
// processor has: with AVX2 the buckets of four values at a time, where
// SSE2's conversions take two (the second pass over 3 million times in the
// cache: 2.0 ms against 2.4 ms on an AMD EPYC).
const bool kRunsAvx2 = RunsAvx2();

[[gnu::always_inline]] inline void CountOn(const BucketsOf& bucketsOf,
                                           std::span<const double> values, std::uint32_t* counts) {
  bucketsOf.ForEach(values, [&](double, std::uint32_t bucket) { ++counts[bucket]; });
}

[[gnu::target("avx2")]] void CountAvx2(const BucketsOf& bucketsOf, std::span<const double> values,
                                       std::uint32_t* counts) {
  CountOn(bucketsOf, values, counts);
}

void CountBaseline(const BucketsOf& bucketsOf, std::span<const double> values,
                   std::uint32_t* counts) {
  CountOn(bucketsOf, values, counts);
}

// Counts the values into the counts of their buckets.
void Count(const BucketsOf& bucketsOf, std::span<const double> values,
           std::span<std::uint32_t> counts) {
  if (kRunsAvx2) return CountAvx2(bucketsOf, values, counts.data());
  CountBaseline(bucketsOf, values, counts.data());
}

// Writes each value whose bucket has a run (runOf) at the end of that run,
// and moves the end on.
[[gnu::always_inline]] inline void GatherOn(const BucketsOf& bucketsOf,
                                            std::span<const double> values,
                                            const std::uint8_t* runOf, double** ends) {
  bucketsOf.ForEach(values, [&](double value, std::uint32_t bucket) {
    const std::uint8_t run = runOf[bucket];
    if (run != kNoRun) *ends[run]++ = value;
  });
}

[[gnu::target("avx2")]] void GatherAvx2(const BucketsOf& bucketsOf, std::span<const double> values,
                                        const std::uint8_t* runOf, double** ends) {
  GatherOn(bucketsOf, values, runOf, ends);
}

void GatherBaseline(const BucketsOf& bucketsOf, std::span<const double> values,
                    const std::uint8_t* runOf, double** ends) {
  GatherOn(bucketsOf, values, runOf, ends);
}

void Gather(const BucketsOf& bucketsOf, std::span<const double> values, const std::uint8_t* runOf,
            double** ends) {
  if (kRunsAvx2) return GatherAvx2(bucketsOf, values, runOf, ends);
  GatherBaseline(bucketsOf, values, runOf, ends);
}

// As SelectDirectly, for the values that `counts` counts in their buckets
// (bucketsOf): the counts tell the bucket of each rank; only those buckets'
// values are gathered and searched, by SelectRanks.
void SelectCounted(std::span<const double> values, const BucketsOf& bucketsOf,
                   std::span<const std::uint32_t> counts, std::span<const std::size_t> ranks,
                   std::span<double> out) {
  // Each rank's bucket, and its rank among the values of the bucket.
  std::vector<std::size_t> bucketOfRank(ranks.size());
  std::vector<std::size_t> rankInBucket(ranks.size());
  std::size_t bucket = 0;
  std::size_t below = 0;  // values in the buckets before `bucket`
  for (std::size_t i = 0; i < ranks.size(); ++i) {
    while (below + counts[bucket] <= ranks[i]) below += counts[bucket++];
    bucketOfRank[i] = bucket;
    rankInBucket[i] = ranks[i] - below;
  }
  // The values of the buckets that hold ranks, each bucket's in a run of
  // its own in `held`, in the order of the buckets: a table of bytes small
  // enough for the nearest cache tells whether a value's bucket holds one.
  static_assert(2 * kQuantileLevels.size() < kNoRun);
  std::vector<std::uint8_t> runOf(kBuckets, kNoRun);
  std::vector<std::size_t> runStarts;
  std::size_t heldCount = 0;
  for (const std::size_t holding : bucketOfRank) {
    if (runOf[holding] != kNoRun) continue;
    runOf[holding] = static_cast<std::uint8_t>(runStarts.size());
    runStarts.push_back(heldCount);
    heldCount += counts[holding];
  }
  std::vector<double> held(heldCount);
  std::vector<double*> ends;  // where each run's next value goes
  for (const std::size_t start : runStarts) ends.push_back(held.data() + start);
  Gather(bucketsOf, values, runOf.data(), ends.data());
  for (std::size_t first = 0; first < ranks.size();) {
    std::size_t end = first;
    while (end < ranks.size() && bucketOfRank[end] == bucketOfRank[first]) ++end;
    const std::size_t holding = bucketOfRank[first];
    const std::span<const double> run(held.data() + runStarts[runOf[holding]], counts[holding]);
    const auto [runLeast, runGreatest] = std::minmax_element(run.begin(), run.end());
    SelectRanks(run, *runLeast, *runGreatest, std::span(rankInBucket).subspan(first, end - first),
                out.subspan(first, end - first));
    first = end;
  }
}

// As SelectDirectly, without ordering the values: SelectCounted with a
// histogram over [least, greatest] in kBuckets equal buckets, the same way
// again while the values of a rank's bucket are many. Two passes over the
// values instead of the several of a partial ordering, which a million
// values take far longer over.
// `least` and `greatest` are the least and the greatest of the values.
void SelectRanks(std::span<const double> values, double least, double greatest,
                 std::span<const std::size_t> ranks, std::span<double> out) {
  if (values.size() <= kDirectSelection) {
    return SelectDirectly({values.begin(), values.end()}, ranks, out);
  }
  if (least == greatest) return std::fill(out.begin(), out.end(), least);
  const double scale = static_cast<double>(kBuckets) / (greatest - least);
  if (!(scale > 0) || !std::isfinite(scale)) {
    return SelectDirectly({values.begin(), values.end()}, ranks, out);
  }
  const BucketsOf bucketsOf{least, scale};
  std::vector<std::uint32_t> counts(kBuckets);
  Count(bucketsOf, values, counts);
  SelectCounted(values, bucketsOf, counts, ranks, out);
}

// The quantile at `level` of values with `order(rank)` their order statistic.
template <class OrderStatistic>
double QuantileBetween(std::size_t count, double level, const OrderStatistic& order) {
  const double position = static_cast<double>(count - 1) * level;
  const auto below = static_cast<std::size_t>(std::floor(position));
  const double low = order(below);
  if (below + 1 == count) return low;
  const double high = order(below + 1);
  const long double fraction = position - static_cast<double>(below);
  return static_cast<double>(low + (static_cast<long double>(high) - low) * fraction);
}

// The quantiles of `count` values, their order statistics found by
// select(ranks, out), which sets out[i] to that of rank ranks[i].
template <class Select>
std::array<double, kQuantileLevels.size()> QuantilesSelected(std::size_t count,
                                                             const Select& select) {
  // The order statistics that the quantiles lie between, found at once.
  std::vector<std::size_t> ranks;
  const auto rankBelow = [&](double level) {
    return static_cast<std::size_t>(std::floor(static_cast<double>(count - 1) * level));
  };
  for (const double level : kQuantileLevels) {
    const std::size_t below = rankBelow(level);
    ranks.push_back(below);
    if (below + 1 < count) ranks.push_back(below + 1);
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  std::vector<double> order(ranks.size());
  select(std::span<const std::size_t>(ranks), std::span<double>(order));
  const auto orderStatistic = [&](std::size_t rank) {
    return order[static_cast<std::size_t>(std::lower_bound(ranks.begin(), ranks.end(), rank) -
                                          ranks.begin())];
  };
  std::array<double, kQuantileLevels.size()> quantiles{};
  for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
    quantiles[i] = QuantileBetween(count, kQuantileLevels[i], orderStatistic);
  }
  return quantiles;
}

}  // namespace

std::array<double, kQuantileLevels.size()> QuantilesOf(std::span<const double> times) {
  const auto [least, greatest] = std::minmax_element(times.begin(), times.end());
  return QuantilesOf(times, *least, *greatest);
}

std::array<double, kQuantileLevels.size()> QuantilesOf(std::span<const double> times, double least,
                                                       double greatest) {
  return QuantilesSelected(times.size(),
                           [&](std::span<const std::size_t> ranks, std::span<double> out) {
                             SelectRanks(times, least, greatest, ranks, out);
                           });
}

void QuantileHistogram::CountNew(std::span<const double> gathered) {
  const std::size_t before = given_;
  given_ = gathered.size();
  if (ranged_) {
    Count({origin_, scale_}, gathered.subspan(before), counts_);
  } else if (before <= kDirectSelection && given_ > kDirectSelection) {
    ChooseRange(gathered);
  }
}

void QuantileHistogram::ChooseRange(std::span<const double> gathered) {
  const auto [least, greatest] = std::minmax_element(gathered.begin(), gathered.end());
  const double margin = (*greatest - *least) / 8;
  const double origin = *least - margin;
  const double scale = static_cast<double>(kBuckets) / ((*greatest + margin) - origin);
  // Without a width, or with one beyond the largest double, the quantiles
  // are selected from all the times at the end.
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(origin)) return;
  ranged_ = true;
  origin_ = origin;
  scale_ = scale;
  counts_.assign(kBuckets, 0);
  Count({origin_, scale_}, gathered, counts_);
}

void QuantileHistogram::Clear() {
  given_ = 0;
  ranged_ = false;
}

std::array<double, kQuantileLevels.size()> QuantileHistogram::QuantilesOf(
    std::span<const double> times, double least, double greatest) const {
  if (!ranged_ || given_ != times.size()) return study::QuantilesOf(times, least, greatest);
  return QuantilesSelected(times.size(),
                           [&](std::span<const std::size_t> ranks, std::span<double> out) {
                             SelectCounted(times, BucketsOf{origin_, scale_}, counts_, ranks, out);
                           });
}

DistributionSummary Summarize(std::span<const double> times, double stationaryMean) {
  return WithQuantiles(ReactionTimeSummary::Of(times, stationaryMean), times);
}

DistributionSummary WithQuantiles(const ReactionTimeSummary& moments,
                                  std::span<const double> times) {
  DistributionSummary summary{.moments = moments};
  if (!times.empty()) {
    summary.quantiles = QuantilesOf(times, moments.minimum, moments.maximum);
  }
  return summary;
}

}  // namespace inhibition::study
