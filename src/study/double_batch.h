#pragma once

// The batch of series in double precision: one worker thread runs as many
// series at once as its vector unit has lanes, each series in a lane of its
// own with its own generator, and refills a lane with the next series as
// one ends. Each series gives the rows, failures and summary figures that
// the extended worker gives, with its reactions in double precision.

#include <string_view>

#include "study/series_pipeline.h"
#include "study/series_runner.h"

namespace inhibition::study {

// Runs the series of `plan` that `pipeline` hands out, in double precision,
// until it wants no more. The plan must not ask for trace lines.
void RunDoubleSeries(const SeriesPlan& plan, std::string_view decimalSeparator,
                     SeriesPipeline& pipeline);

}  // namespace inhibition::study
