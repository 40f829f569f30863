#pragma once

// The rows of an experiment fitted a group at a time: each group's texts in
// the by columns, then its fit's row; and the names of its groups' plots.

#include <cstddef>
#include <string>
#include <vector>

#include "study/experiment/experiment_groups.h"
#include "study/fit/fit_row.h"

namespace inhibition::study {

// The by columns' names, then the header of the groups' fit rows (FitCsvHeader).
std::string GroupCsvHeader(const std::vector<std::string>& columns, const FitSettings& settings,
                           bool bootstrapped);
// The group's texts, then its fit's row (FitCsvRow).
std::string GroupCsvRow(const DataGroup& group, const FitRun& run);

// The bootstrap of a group whose fit ended without an estimate while the
// others were bootstrapped: no replicates, so that its row has the others'
// columns, the spreads empty.
BootstrapResult NoBootstrap(const FitSettings& settings);

// The plot of group `number` (from 1) of `count`: `path` with "-" and the
// number before its extension ("fit.svg": "fit-2.svg"), the number padded
// with zeros to the width of `count` so that the files sort in group order.
std::string GroupPlotPath(const std::string& path, std::size_t number, std::size_t count);

}  // namespace inhibition::study
