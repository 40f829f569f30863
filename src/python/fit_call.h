#pragma once

// inhibition.fit: the fit command's estimate, from data files or arrays of
// reaction times, as a result object.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

namespace inhibition::python {

namespace py = pybind11;

// A fit's result: what the fit command's row holds, by name, and the
// simulated times at the estimate for a plot beside the data.
struct FitResult {
  py::dict estimates;  // free parameter label -> value
  py::dict texts;      // every parameter's label -> its text at the estimate
  double objective = 0;
  double g2 = 0;
  double dependenceTerm = 0;
  double lag1Data = 0;
  double lag1Model = 0;
  std::uint64_t reactions = 0;
  std::uint64_t simulatedReactions = 0;
  std::uint64_t evaluations = 0;
  std::uint32_t seed = 0;
  std::string status;
  py::object standardErrors = py::none();  // with a bootstrap: label -> standard error
  py::object intervals = py::none();       // with a bootstrap: label -> (low, high)
  std::uint32_t bootstrapReplicates = 0;
  py::array_t<double> fittedTimes;
};

// The options of the fit command; data and `**parameters` come as Python
// objects.
struct FitOptions {
  std::string column = "reaction_time";
  std::optional<std::string> group;
  std::string free;
  py::object bounds;
  std::uint64_t simulations = 0;
  std::int64_t evaluations = 0;
  std::optional<std::int64_t> seed;
  std::optional<std::int64_t> jobs;
  std::string precision;
  std::int64_t maxPasses = 0;
  std::int64_t bootstrap = 0;
  std::optional<std::string> decimalSeparator;
};

// The free parameters as the command's list: a text as it is, a sequence of
// labels joined with ",".
std::string FreeText(const py::object& free);

FitResult RunFitCall(const py::object& data, const py::object& sessions, const FitOptions& options,
                     const py::kwargs& parameters);

void AddFitResultClass(py::module_& module);

}  // namespace inhibition::python
