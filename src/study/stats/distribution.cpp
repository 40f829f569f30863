#include "study/stats/distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace inhibition::study {

namespace {

// Values that SelectRanks orders directly, without a histogram first.
constexpr std::size_t kDirectSelection = 4096;
// Buckets of SelectRanks' histograms: 64 KiB of counts.
constexpr std::size_t kBuckets = std::size_t{1} << 14;

// The bucket of a value among kBuckets equal buckets from `origin` on, each
// 1 / scale wide; the index never falls as the value rises (subtraction and
// scaling round monotonically). A NaN, which reaction times never are, lands
// in the last bucket instead of being converted to a whole number.
struct BucketsOf {
  double origin;
  double scale;

  // Calls action(value, bucket) for each value in order, the buckets found a
  // block at a time by a loop the compiler vectorises.
  template <class Action>
  void ForEach(std::span<const double> values, const Action& action) const {
    constexpr std::size_t kBlock = 256;
    constexpr auto kLast = static_cast<double>(kBuckets - 1);
    std::array<std::uint32_t, kBlock> buckets;
    for (std::size_t start = 0; start < values.size(); start += kBlock) {
      const std::span<const double> block =
          values.subspan(start, std::min(kBlock, values.size() - start));
      for (std::size_t i = 0; i < block.size(); ++i) {
        const double position = (block[i] - origin) * scale;
        buckets[i] = static_cast<std::uint32_t>(
            static_cast<std::int32_t>(position < kLast ? position : kLast));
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

// As SelectDirectly, without ordering the values: a histogram over [least,
// greatest] in kBuckets equal buckets (BucketsOf) tells the bucket of each
// rank; only those buckets' values are gathered and searched, the same
// way again while they are many. Two passes over the values instead of the
// several of a partial ordering, which a million values take far longer
// over.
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
  bucketsOf.ForEach(values, [&](double, std::uint32_t bucket) { ++counts[bucket]; });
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
  // The values of the buckets that hold ranks, each bucket's in a list of
  // its own, in the order of the buckets.
  std::vector<std::uint32_t> listOf(kBuckets, UINT32_MAX);
  std::vector<std::vector<double>> lists;
  for (const std::size_t holding : bucketOfRank) {
    if (listOf[holding] != UINT32_MAX) continue;
    listOf[holding] = static_cast<std::uint32_t>(lists.size());
    lists.emplace_back().reserve(counts[holding]);
  }
  bucketsOf.ForEach(values, [&](double value, std::uint32_t bucket) {
    const std::uint32_t list = listOf[bucket];
    if (list != UINT32_MAX) lists[list].push_back(value);
  });
  for (std::size_t first = 0; first < ranks.size();) {
    std::size_t end = first;
    while (end < ranks.size() && bucketOfRank[end] == bucketOfRank[first]) ++end;
    const std::vector<double>& list = lists[listOf[bucketOfRank[first]]];
    const auto [listLeast, listGreatest] = std::minmax_element(list.begin(), list.end());
    SelectRanks(list, *listLeast, *listGreatest,
                std::span(rankInBucket).subspan(first, end - first),
                out.subspan(first, end - first));
    first = end;
  }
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

}  // namespace

std::array<double, kQuantileLevels.size()> QuantilesOf(std::span<const double> times) {
  const auto [least, greatest] = std::minmax_element(times.begin(), times.end());
  return QuantilesOf(times, *least, *greatest);
}

std::array<double, kQuantileLevels.size()> QuantilesOf(std::span<const double> times, double least,
                                                       double greatest) {
  // The order statistics that the quantiles lie between, found at once.
  std::vector<std::size_t> ranks;
  const auto rankBelow = [&](double level) {
    return static_cast<std::size_t>(std::floor(static_cast<double>(times.size() - 1) * level));
  };
  for (const double level : kQuantileLevels) {
    const std::size_t below = rankBelow(level);
    ranks.push_back(below);
    if (below + 1 < times.size()) ranks.push_back(below + 1);
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  std::vector<double> order(ranks.size());
  SelectRanks(times, least, greatest, ranks, order);
  const auto orderStatistic = [&](std::size_t rank) {
    return order[static_cast<std::size_t>(std::lower_bound(ranks.begin(), ranks.end(), rank) -
                                          ranks.begin())];
  };
  std::array<double, kQuantileLevels.size()> quantiles{};
  for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
    quantiles[i] = QuantileBetween(times.size(), kQuantileLevels[i], orderStatistic);
  }
  return quantiles;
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
