#include "study/distribution.h"

#include <algorithm>
#include <cmath>

#include "model/round_trip_text.h"

namespace inhibition::study {

namespace {

// The quantile at `level` of values of which none of the first `settled` is
// above any of the others: the search for its order statistics leaves those
// out. It leaves none of the values before its lower order statistic above
// any from there on, and moves `settled` up to that place.
double QuantileOfUnsettled(std::span<double> values, std::size_t& settled, double level) {
  const double position = static_cast<double>(values.size() - 1) * level;
  const auto below = static_cast<std::size_t>(std::floor(position));
  settled = std::min(settled, below);
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(below);
  std::nth_element(values.begin() + static_cast<std::ptrdiff_t>(settled), at, values.end());
  settled = below;
  const double low = *at;
  if (at + 1 == values.end()) return low;
  const double high = *std::min_element(at + 1, values.end());  // the next order statistic
  const long double fraction = position - static_cast<double>(below);
  return static_cast<double>(low + (static_cast<long double>(high) - low) * fraction);
}

}  // namespace

double Quantile(std::span<double> values, double level) {
  std::size_t settled = 0;
  return QuantileOfUnsettled(values, settled, level);
}

DistributionSummary Summarize(std::span<double> times, double stationaryMean) {
  DistributionSummary summary;
  for (const double time : times) summary.moments.Add(time, stationaryMean);
  if (!times.empty()) {
    // The levels rise: each search starts where the one before settled.
    std::size_t settled = 0;
    for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
      summary.quantiles[i] = QuantileOfUnsettled(times, settled, kQuantileLevels[i]);
    }
  }
  return summary;
}

void WriteSummaryLines(std::ostream& out, const DistributionSummary& summary) {
  const ReactionTimeSummary& moments = summary.moments;
  out << "reactions: " << moments.count << '\n';
  if (moments.count == 0) return;
  out << "mean reaction time: " << RoundTrip(moments.mean) << '\n'
      << "standard deviation: " << RoundTrip(moments.StandardDeviation()) << '\n'
      << "minimum: " << RoundTrip(moments.minimum) << '\n';
  for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
    out << "quantile " << kQuantileLevels[i] << ": " << RoundTrip(summary.quantiles[i]) << '\n';
  }
  out << "maximum: " << RoundTrip(moments.maximum) << '\n'
      << "stationary mean: " << RoundTrip(moments.stationaryMean) << '\n';
}

void AppendSummaryFields(std::string& out, const DistributionSummary& summary) {
  const ReactionTimeSummary& moments = summary.moments;
  AppendWhole(out, static_cast<std::int64_t>(moments.count));
  const auto field = [&](double value) {
    out += ',';
    if (moments.count > 0) AppendRoundTrip(out, value);
  };
  field(moments.mean);
  field(moments.StandardDeviation());
  field(moments.minimum);
  for (const double quantile : summary.quantiles) field(quantile);
  field(moments.maximum);
  field(moments.stationaryMean);
}

}  // namespace inhibition::study
