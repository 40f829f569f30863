/*
 * Formats a distribution summary as readable lines or as CSV fields, and lists the quantile levels
 * in words. Both forms take the figures in the same order, from the count to the stationary mean,
 * and the CSV order has to match kSummaryCsvHeader.
 */
#include "study/formats/summary_text.h"

#include <cstddef>
#include <cstdint>

#include "model/round_trip_text.h"

namespace inhibition::study {

void WriteSummaryLines(std::ostream& out, const DistributionSummary& summary) {
  const ReactionTimeSummary& moments = summary.moments;
  out << "reactions: " << moments.count << '\n';
  if (moments.count == 0) return;
  out << "mean reaction time: " << RoundTrip(moments.Mean()) << '\n'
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
  // The comma is written even without reactions, so the row keeps its width: a count of 0 is
  // followed by commas alone.
  const auto field = [&](double value) {
    out += ',';
    if (moments.count > 0) AppendRoundTrip(out, value);
  };
  field(moments.Mean());
  field(moments.StandardDeviation());
  field(moments.minimum);
  for (const double quantile : summary.quantiles) field(quantile);
  field(moments.maximum);
  field(moments.stationaryMean);
}

std::string QuantileLevelsText() {
  std::string text;
  for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
    // The last level is joined by "and", those between by commas; a single level gets neither.
    if (i > 0) text += i + 1 < kQuantileLevels.size() ? ", " : " and ";
    AppendRoundTrip(text, kQuantileLevels[i]);
  }
  return text;
}

}  // namespace inhibition::study
