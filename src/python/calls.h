#pragma once

// The module's functions, as the command's of the same names: each reads its
// arguments as the command line reads its options, runs the study layer
// without the GIL, and returns values instead of text.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "call_arguments.h"
#include "results.h"

namespace inhibition::python {

namespace py = pybind11;

// The options that series and sweep share.
struct RunOptions {
  WholeNumber series;
  WholeNumber reactions;
  std::optional<SeedArgument> seed;
  std::optional<WholeNumber> jobs;
  std::string precision;
  WholeNumber maxPasses;
  std::optional<double> maxSeconds;
  std::optional<std::string> decimalSeparator;
};

SeriesResultObject RunSeriesCall(const RunOptions& options, const py::kwargs& parameters);
SweepRows RunSweepCall(const RunOptions& options, const py::kwargs& grids);
ReplayResultObject RunReplayCall(const TimesLike& draws, std::optional<double> start,
                                 const WholeNumber& maxPasses, std::optional<double> maxSeconds,
                                 const std::string& precision,
                                 const std::optional<std::string>& decimalSeparator,
                                 const py::kwargs& parameters);
SummaryObject RunSummarizeCall(const TimesLike& times, double stationaryMean);

// Makes ReactionError, the error that ended a reaction, in `module`.
void AddReactionError(py::module_& module);
// Raises ReactionError with `message`; its attribute `result` holds what was
// made before the error.
[[noreturn]] void RaiseReactionError(const std::string& message, const py::object& result);

}  // namespace inhibition::python
