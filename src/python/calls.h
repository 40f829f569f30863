#pragma once

// The module's functions, as the command's of the same names: each reads its
// arguments as the command line reads its options, runs the study layer
// without the GIL, and returns values instead of text.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "results.h"

namespace inhibition::python {

namespace py = pybind11;

// The options that series and sweep share.
struct RunOptions {
  std::int64_t series = 1;
  std::int64_t reactions = 100;
  std::optional<std::int64_t> seed;
  std::optional<std::int64_t> jobs;
  std::string precision;
  std::int64_t maxPasses = 0;
  std::optional<double> maxSeconds;
  std::optional<std::string> decimalSeparator;
};

using Draws = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::object RunSeriesCall(const RunOptions& options, const py::kwargs& parameters);
py::dict RunSweepCall(const RunOptions& options, const py::kwargs& grids);
py::object RunReplayCall(const Draws& draws, std::optional<double> start, std::int64_t maxPasses,
                         std::optional<double> maxSeconds, const std::string& precision,
                         const std::optional<std::string>& decimalSeparator,
                         const py::kwargs& parameters);
Summary RunSummarizeCall(const Draws& times, double stationaryMean);

// Makes ReactionError, the error that ended a reaction, in `module`.
void AddReactionError(py::module_& module);
// Raises ReactionError with `message`; its attribute `result` holds what was
// made before the error.
[[noreturn]] void RaiseReactionError(const std::string& message, const py::object& result);

}  // namespace inhibition::python
