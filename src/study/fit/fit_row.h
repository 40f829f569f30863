#pragma once

// A fit's result as one CSV row under a header.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "study/fit/fit.h"

namespace inhibition::study {

// What the row tells besides the estimate.
struct FitRun {
  const FitSettings& settings;
  // Of each condition fitted, in order: one for a fit of one data set.
  std::span<const FitTarget> targets;
  const FitEstimate& estimate;
  const BootstrapResult* bootstrap = nullptr;  // null: no bootstrap columns
};

// The header: the seven texts, those of the free parameters whose values
// are each condition's own by FreeLabel ("c1[speed]"), the free parameters, the objective and its
// parts, the counts, the seed and the status; with a bootstrap, for each
// free parameter P, P_se, P_low and P_high, then the replicates refitted.
std::string FitCsvHeader(const FitRun& run);
// The same header for fits with `settings`, bootstrapped or not.
std::string FitCsvHeader(const FitSettings& settings, bool bootstrapped);
// The row with its line break: the texts at the estimate (the free ones in
// the shortest text that reads back), numbers that read back exactly. In a
// joint fit the texts of the parameters that vary by condition are empty,
// their values in their conditions' columns, the scores, counts and
// criteria are summed over the conditions, and the lag-1 autocorrelations,
// one for each condition, are left empty. The
// score's fields are empty when the fit ended before its first evaluation,
// the spreads' when fewer than two replicates were refitted; the status is
// "stopped" when the bootstrap was.
std::string FitCsvRow(const FitRun& run);

}  // namespace inhibition::study
