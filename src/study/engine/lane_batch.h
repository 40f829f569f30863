#pragma once

// The batch of series in lanes: one worker thread runs as many series at once
// as its engine has lanes, each series in a lane of its own with its own
// generator, and refills a lane with the next series as one ends. In double
// precision the lanes are those of the vector unit; in extended precision a
// few series are stepped in turn with the window's formulas. Either way
// each series gives the rows, failures and summary figures that a session
// of its own gives, its reactions in the run's precision.

#include <string_view>

#include "study/engine/series_pipeline.h"
#include "study/engine/series_runner.h"

namespace inhibition::study {

// Runs the series of `plan` that `pipeline` hands out, in the plan's
// precision, until it wants no more. The plan must ask for neither trace
// lines nor a time limit.
void RunLaneSeries(const SeriesPlan& plan, std::string_view decimalSeparator,
                   SeriesPipeline& pipeline);

}  // namespace inhibition::study
