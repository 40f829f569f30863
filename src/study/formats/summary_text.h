#pragma once

// The summary of a run's reaction times as text: lines to read, and CSV
// fields.

#include <ostream>
#include <string>
#include <string_view>

#include "study/stats/distribution.h"

namespace inhibition::study {

// The summary as lines of text: "reactions: N" and, when there are any, the
// mean, standard deviation, minimum, quantiles, maximum and stationary mean.
void WriteSummaryLines(std::ostream& out, const DistributionSummary& summary);

// The summary as CSV fields, named by kSummaryCsvHeader; numbers read back
// exactly; with no reactions, every field but the count is empty.
inline constexpr std::string_view kSummaryCsvHeader =
    "count,mean,standard_deviation,minimum,q10,q30,q50,q70,q90,maximum,stationary_mean";
void AppendSummaryFields(std::string& out, const DistributionSummary& summary);

// The quantile levels as the help texts list them: "0.1, 0.3, 0.5, 0.7 and 0.9".
std::string QuantileLevelsText();

}  // namespace inhibition::study
