#pragma once

// The reaction times of a run, gathered in row order from the chunks of its
// series for their summary. Their count, sum and range are added as each
// chunk comes, while the workers still run, and, for a distribution, the
// histogram of their quantiles, so that the summary at the end has only the
// spread and the selection of the quantiles left to find.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "study/engine/series_pipeline.h"
#include "study/stats/distribution.h"
#include "study/stats/moments.h"

namespace inhibition::study {

class GatheredTimes {
 public:
  enum class Counting {
    Totals,              // the count, the sum and the range: for Summary()
    TotalsAndQuantiles,  // and the quantiles' histogram: for Distribution()
  };
  explicit GatheredTimes(Counting counting = Counting::Totals) : counting_(counting) {}

  // Room for `count` times, kept by Clear(); its pages are huge where the
  // system gives them.
  void Reserve(std::size_t count);
  // The times of a chunk's rows, and its stationary mean when it has rows.
  void Append(const SeriesChunk& chunk);
  // Empties the times and keeps their room.
  void Clear();

  std::span<double> Times() { return times_; }
  std::uint64_t Count() const { return times_.size(); }
  // ReactionTimeSummary::Of the times, with the latest row's stationary mean.
  ReactionTimeSummary Summary() const;
  // WithQuantiles(Summary(), Times()), counted for it, on `threads` threads
  // at most: the spread of many times on one, beside the quantiles.
  DistributionSummary Distribution(unsigned threads) const;
  std::vector<double> TakeTimes() { return std::move(times_); }

 private:
  Counting counting_;
  std::vector<double> times_;
  ReactionTimeSummary totals_;
  QuantileHistogram histogram_;
  double stationaryMean_ = 0;  // the latest row's
};

}  // namespace inhibition::study
