/*
 * Collects chunks of reaction times in one vector and keeps running totals, so that a summary
 * needs little further work. Append feeds the totals and, when asked for, the histogram;
 * Distribution reads both and may split the work over two threads.
 */
#include "study/engine/gathered_times.h"

#include <future>
#include <system_error>

#include "study/common/reaction_time_buffers.h"

namespace inhibition::study {

void GatheredTimes::Reserve(std::size_t count) {
  if (count <= times_.capacity()) return;
  times_.reserve(count);
  PreferHugePages(times_.data(), times_.capacity() * sizeof(double));
}

void GatheredTimes::Append(const SeriesChunk& chunk) {
  // An empty chunk must not replace the stationary mean of the latest row.
  if (chunk.times.empty()) return;
  // Taken before the insert, so that only new times are added to the totals: with 100 held and 20
  // coming, the span starts at 100.
  const std::size_t first = times_.size();
  times_.insert(times_.end(), chunk.times.begin(), chunk.times.end());
  totals_.AddTotals(std::span(times_).subspan(first));
  if (counting_ == Counting::TotalsAndQuantiles) histogram_.CountNew(times_);
  stationaryMean_ = chunk.stationaryMean;
}

void GatheredTimes::Clear() {
  times_.clear();
  totals_ = {};
  histogram_.Clear();
  stationaryMean_ = 0;
}

ReactionTimeSummary GatheredTimes::Summary() const {
  return ReactionTimeSummary::Of(totals_, times_, stationaryMean_);
}

// Needs Counting::TotalsAndQuantiles, since Append otherwise leaves the histogram uncounted.
DistributionSummary GatheredTimes::Distribution(unsigned threads) const {
  if (times_.empty()) return {.moments = Summary()};
  const auto quantiles = [this] {
    return histogram_.QuantilesOf(times_, totals_.minimum, totals_.maximum);
  };
  // Fewer times are summarised in less time than a thread takes to start.
  constexpr std::size_t kTimesForTwoThreads = std::size_t{1} << 16;
  std::future<ReactionTimeSummary> spread;
  if (threads > 1 && times_.size() >= kTimesForTwoThreads) {
    try {
      // Both threads only read the members, so nothing may append or clear until this returns.
      spread = std::async(std::launch::async, [this] { return Summary(); });
    } catch (const std::system_error&) {
      // No thread to be had: the spread follows the quantiles.
    }
  }
  if (!spread.valid()) return {.moments = Summary(), .quantiles = quantiles()};
  // Found on the calling thread before get() waits, so that the two halves overlap.
  const auto found = quantiles();
  return {.moments = spread.get(), .quantiles = found};
}

}  // namespace inhibition::study
