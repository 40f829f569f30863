#pragma once

// inhibition.fit: the fit command's estimate, from data files, DataFrames or
// arrays of reaction times, as a FitResult.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "call_arguments.h"
#include "results.h"

namespace inhibition::python {

namespace py = pybind11;

// The options of the fit command, as given.
struct FitOptions {
  std::optional<std::string> column;  // none: reaction_time
  std::optional<std::string> group;
  py::object free;
  py::object bounds;
  WholeNumber simulations;
  WholeNumber evaluations;
  std::optional<SeedArgument> seed;
  std::optional<WholeNumber> jobs;
  std::string precision;
  WholeNumber maxPasses;
  WholeNumber bootstrap;
  std::optional<std::string> decimalSeparator;
};

FitResultObject RunFitCall(const FitData& data, const py::object& sessions,
                           const FitOptions& options, const py::kwargs& parameters);

}  // namespace inhibition::python
