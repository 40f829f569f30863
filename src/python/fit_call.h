#pragma once

// inhibition.fit: the fit command's estimate, from data files, DataFrames or
// arrays of reaction times, as a FitResult; with `by`, each group's, as a table.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "call_arguments.h"
#include "observed_data.h"
#include "results.h"

namespace inhibition::python {

namespace py = pybind11;

// The options of the fit command, as given.
struct FitOptions {
  DataArguments data;
  py::object free;
  py::object bounds;
  std::optional<double> timeScale;  // none: the data's
  WholeNumber simulations;
  WholeNumber evaluations;
  WholeNumber starts;
  std::string objective;
  std::optional<SeedArgument> seed;
  std::optional<WholeNumber> jobs;
  std::string precision;
  WholeNumber maxPasses;
  WholeNumber bootstrap;
  std::optional<std::string> decimalSeparator;
  // A column whose values are conditions fitted jointly, and the free
  // parameters that take a value in each (a text or a sequence of labels;
  // None: all shared).
  std::optional<std::string> condition = std::nullopt;
  py::object vary = py::none();
};

// Raises FitWarning for the data's warnings and for estimates at a bound.
FitResultObject RunFitCall(const FitData& data, const FitOptions& options,
                           const py::kwargs& parameters);

// inhibition.fit(..., by=COLUMNS): each group of the data fitted on its own
// with the one seed, as the fit command's --by, every group checked before
// the first is fitted; the rows as a table (FitTable). With condition=COLUMN
// (by or not), each group's conditions fitted jointly, as --condition and
// --vary. Warns as RunFitCall
// does, each group's notes led by its name; raises ReactionError, with the
// table, when a group's fit failed.
py::dict RunFitByCall(const FitData& data, const FitOptions& options, const py::kwargs& parameters);

}  // namespace inhibition::python
