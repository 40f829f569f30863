#include "study/engine/gathered_times.h"

#include "study/common/reaction_time_buffers.h"

namespace inhibition::study {

void GatheredTimes::Reserve(std::size_t count) {
  if (count <= times_.capacity()) return;
  times_.reserve(count);
  PreferHugePages(times_.data(), times_.capacity() * sizeof(double));
}

void GatheredTimes::Append(const SeriesChunk& chunk) {
  if (chunk.times.empty()) return;
  const std::size_t first = times_.size();
  times_.insert(times_.end(), chunk.times.begin(), chunk.times.end());
  totals_.AddTotals(std::span(times_).subspan(first));
  stationaryMean_ = chunk.stationaryMean;
}

void GatheredTimes::Clear() {
  times_.clear();
  totals_ = {};
  stationaryMean_ = 0;
}

ReactionTimeSummary GatheredTimes::Summary() const {
  return ReactionTimeSummary::Of(totals_, times_, stationaryMean_);
}

}  // namespace inhibition::study
