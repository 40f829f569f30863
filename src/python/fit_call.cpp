#include "fit_call.h"

#include <pybind11/stl.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <span>
#include <vector>

#include "call_arguments.h"
#include "calls.h"
#include "interruption.h"
#include "model/round_trip_text.h"
#include "study/data_text.h"
#include "study/fit.h"
#include "study/fit_data.h"
#include "study/fit_space.h"

namespace inhibition::python {
namespace {

using namespace py::literals;

bool IsPath(const py::handle& value) {
  return py::isinstance<py::str>(value) ||
         py::isinstance(value, py::module_::import("os").attr("PathLike"));
}

// The files' sessions, read as the fit command reads its --data files.
study::ObservedTimes ReadFiles(const std::vector<std::string>& paths,
                               const study::DataColumns& columns) {
  study::ObservedTimes times;
  std::string names;
  for (const std::string& path : paths) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
      throw py::error_already_set();
    }
    if (!names.empty()) names += ", ";
    names += path;
    study::ReadObservedTimes(file, path, columns, times);
  }
  study::CheckEnoughTimes(times, names);
  return times;
}

// Whether a label is missing: None, or a label unequal to itself (NaN) or
// that cannot say (pandas.NA). A comparison of the same object, unlike
// operator.ne, would not ask.
bool IsMissing(const py::handle& label, const py::module_& operatorModule) {
  if (label.is_none()) return true;
  const py::object unequal = operatorModule.attr("ne")(label, label);
  const int truth = PyObject_IsTrue(unequal.ptr());
  if (truth < 0) PyErr_Clear();
  return truth != 0;
}

// The times of an array, grouped into sessions by the labels beside them
// (any values Python can hash), each in the order of its first time; one
// session without labels. Messages call the labels `labelsName`.
study::ObservedTimes GroupTimes(const Draws& times, const py::object& sessions,
                                const std::string& labelsName = "sessions") {
  if (times.ndim() != 1) throw py::value_error("data needs one dimension");
  const std::span<const double> values(times.data(), static_cast<std::size_t>(times.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i]) || values[i] < 0) {
      throw py::value_error("data item " + std::to_string(i) +
                            " is not a finite time of at least 0: " + RoundTrip(values[i]));
    }
  }
  study::ObservedTimes grouped;
  if (sessions.is_none()) {
    grouped.sessions.emplace_back(values.begin(), values.end());
  } else {
    const py::list labels(sessions);
    if (labels.size() != values.size()) {
      throw py::value_error("sessions needs a label for each of the " +
                            std::to_string(values.size()) + " times, not " +
                            std::to_string(labels.size()));
    }
    const py::module_ operatorModule = py::module_::import("operator");
    py::dict sessionOfLabel;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const py::handle label = labels[i];
      if (!sessionOfLabel.contains(label)) {
        if (IsMissing(label, operatorModule)) {
          Raise(PyExc_ValueError, labelsName + " labels data item " + std::to_string(i) + " with " +
                                      py::repr(label).cast<std::string>() +
                                      ", which names no session");
        }
        sessionOfLabel[label] = grouped.sessions.size();
        grouped.sessions.emplace_back();
      }
      grouped.sessions[sessionOfLabel[label].cast<std::size_t>()].push_back(values[i]);
    }
  }
  study::CheckEnoughTimes(grouped, "data");
  return grouped;
}

// A pandas DataFrame, told without importing pandas: a frame comes from
// pandas only once it is imported.
bool IsDataFrame(const py::handle& data) {
  const py::dict modules = py::module_::import("sys").attr("modules");
  return modules.contains("pandas") && py::isinstance(data, modules["pandas"].attr("DataFrame"));
}

// The times of a DataFrame's column, in sessions by its group column (by
// default "series" where the frame has it), as a file's columns.
study::ObservedTimes FrameTimes(const py::object& frame, const study::DataColumns& names) {
  const py::object columns = frame.attr("columns");
  const auto column = [&](const std::string& name) {
    if (!columns.contains(name)) {
      Raise(PyExc_ValueError, "data has no column " + study::Quoted(name) + "; its columns are " +
                                  py::repr(py::list(columns)).cast<std::string>());
    }
    return frame[py::str(name)];
  };
  const std::string group = names.group.value_or(std::string(study::kDefaultGroupColumn));
  py::object labels = py::none();
  if (names.group || columns.contains(group)) labels = column(group);
  return GroupTimes(RealNumbers("data", column(names.time)), labels,
                    "the column " + study::Quoted(group));
}

// The paths that `data` names: one, or a list of them; none for data that
// are not paths.
std::vector<std::string> PathsOf(const py::handle& data) {
  std::vector<std::string> paths;
  if (IsPath(data)) {
    paths.push_back(ToolText("data", py::str(data)));
  } else if (py::isinstance<py::list>(data) || py::isinstance<py::tuple>(data)) {
    const py::sequence items = py::reinterpret_borrow<py::sequence>(data);
    if (items.size() > 0 && IsPath(items[0])) {
      for (const py::handle item : items) paths.push_back(ToolText("data", py::str(item)));
    }
  }
  return paths;
}

// The sessions of the data: files' and DataFrames' by their columns, an
// array's by the labels in `sessions`.
study::ObservedTimes DataOf(const py::object& data, const py::object& sessions,
                            const FitOptions& options) {
  const bool labelled = !sessions.is_none();
  const study::DataColumns columns{.time = options.column.value_or(study::DataColumns{}.time),
                                   .group = options.group};
  if (const std::vector<std::string> paths = PathsOf(data); !paths.empty()) {
    if (labelled) {
      throw py::value_error(
          "sessions labels an array of times; the rows of files are grouped by "
          "their group column");
    }
    return ReadFiles(paths, columns);
  }
  if (IsDataFrame(data)) {
    if (labelled) {
      throw py::value_error(
          "sessions labels an array of times; a DataFrame's rows are grouped by the column "
          "that group names");
    }
    return FrameTimes(data, columns);
  }
  if (options.column || options.group) {
    throw py::value_error(std::string(options.group ? "group" : "column") +
                          " names a column of a file or DataFrame; the times of an array are "
                          "grouped into sessions by labels given as sessions");
  }
  return GroupTimes(RealNumbers("data", data,
                                "reaction times (an array or a sequence of numbers), a "
                                "DataFrame or the paths of CSV files"),
                    sessions);
}

// The free parameters as the command's list: a text as it is, a sequence of
// labels joined with ",".
std::string FreeText(const py::object& free) {
  if (py::isinstance<py::str>(free)) return ToolText("free", free);
  std::string text;
  for (const py::handle name : free) {
    if (!py::isinstance<py::str>(name)) {
      throw py::type_error("free takes labels such as \"c1\", not " +
                           py::repr(name).cast<std::string>());
    }
    if (!text.empty()) text += ',';
    text += ToolText("free", name);
  }
  return text;
}

// Bounds as the command's text ("c1=0.01:100,A=1:5") or a dict of (low, high).
std::string BoundsText(const py::object& bounds) {
  if (bounds.is_none()) return {};
  if (py::isinstance<py::str>(bounds)) return ToolText("bounds", bounds);
  if (!py::isinstance<py::dict>(bounds)) {
    throw py::type_error(
        "bounds takes a text such as \"c1=0.01:100\" or a dict such as "
        "{\"c1\": (0.01, 100)}, not " +
        py::repr(bounds).cast<std::string>());
  }
  std::string text;
  for (const auto& [name, range] : bounds.cast<py::dict>()) {
    if (!py::isinstance<py::str>(name)) {
      throw py::type_error("bounds names parameters by their labels such as \"c1\", not " +
                           py::repr(name).cast<std::string>());
    }
    const auto notAPair = [&range] {
      return py::type_error("bounds gives each parameter a pair of numbers (low, high), not " +
                            py::repr(range).cast<std::string>());
    };
    if (!py::isinstance<py::sequence>(range) || py::isinstance<py::str>(range)) throw notAPair();
    const py::sequence ends = py::reinterpret_borrow<py::sequence>(range);
    if (ends.size() != 2) throw notAPair();
    double low = 0;
    double high = 0;
    try {
      low = ends[0].cast<double>();
      high = ends[1].cast<double>();
    } catch (const py::cast_error&) {
      throw notAPair();
    }
    if (!text.empty()) text += ',';
    text += ToolText("bounds", name) + '=' + RoundTrip(low) + ':' + RoundTrip(high);
  }
  return text;
}

study::FitSettings SettingsOf(const study::ObservedTimes& data, const FitOptions& options,
                              const py::kwargs& parameters) {
  const std::string separator = SeparatorOf(options.decimalSeparator);
  const study::ParameterTexts texts = ParameterTextsOf(
      parameters, [&](const py::handle& value) { return ParameterText(value, separator); });
  const std::int64_t simulations =
      WholeIn("simulations", options.simulations, 1, std::int64_t{1} << 32);
  const std::int64_t evaluations =
      WholeIn("evaluations", options.evaluations, 2, std::numeric_limits<std::int32_t>::max());
  const std::int64_t maxPasses =
      WholeIn("max_passes", options.maxPasses, 1, std::numeric_limits<std::int64_t>::max());
  const unsigned jobs = JobsOf(options.jobs);
  const study::Precision precision = PrecisionOf(options.precision);
  const std::vector<ParameterId> free = study::ParseFreeParameters(FreeText(options.free));
  const std::string boundsText = BoundsText(options.bounds);
  std::vector<std::pair<ParameterId, study::ParameterRange>> bounds;
  if (!boundsText.empty()) bounds = study::ParseBounds(boundsText);
  RefuseReportedTexts(texts, separator);
  return {
      .free = study::FreeParameters(free, bounds, study::RangeDefaultsFor(data, texts, separator)),
      .texts = texts,
      .simulation = {.decimalSeparator = separator,
                     .seed = SeedOf(options.seed),
                     .jobs = jobs,
                     .maxPasses = maxPasses,
                     .precision = precision},
      .simulations = static_cast<std::uint64_t>(simulations),
      .evaluations = static_cast<std::uint32_t>(evaluations)};
}

// The fields of the FitResult of `estimate`.
py::dict FieldsOf(const study::FitSettings& settings, const study::FitTarget& target,
                  const study::FitEstimate& estimate,
                  const std::optional<study::BootstrapResult>& bootstrap,
                  std::vector<double>&& fittedTimes) {
  py::dict texts;
  for (const ParameterId id : kParameterOrder) {
    texts[py::str(std::string(ParameterLabel(id)))] = estimate.texts.Text(id);
  }
  py::dict estimates;
  for (std::size_t i = 0; i < estimate.values.size(); ++i) {
    estimates[py::str(std::string(ParameterLabel(settings.free[i].id)))] = estimate.values[i];
  }
  py::object standardErrors = py::none();
  py::object intervals = py::none();
  if (bootstrap) {
    py::dict errors;
    py::dict ranges;
    for (std::size_t i = 0; i < bootstrap->spreads.size(); ++i) {
      const py::str label(std::string(ParameterLabel(settings.free[i].id)));
      const study::ParameterSpread& spread = bootstrap->spreads[i];
      errors[label] = spread.standardError;
      ranges[label] = py::make_tuple(spread.low, spread.high);
    }
    standardErrors = errors;
    intervals = ranges;
  }
  return py::dict(
      "estimates"_a = estimates, "texts"_a = texts, "objective"_a = estimate.score.objective,
      "g2"_a = estimate.score.g2, "dependence_term"_a = estimate.score.dependenceTerm,
      "lag1_data"_a = target.ObservedLag1(), "lag1_model"_a = estimate.score.lag1,
      "reactions"_a = target.Count(),
      "simulated_reactions"_a = study::DesignReactions(target.Count(), estimate.simulations),
      "evaluations"_a = estimate.evaluations, "seed"_a = settings.simulation.seed,
      "status"_a = estimate.StatusLine(), "standard_errors"_a = standardErrors,
      "intervals"_a = intervals,
      "bootstrap_replicates"_a = bootstrap ? bootstrap->replicates : std::uint32_t{0},
      "fitted_times"_a = ArrayOf(std::move(fittedTimes)));
}

}  // namespace

FitResultObject RunFitCall(const FitData& data, const py::object& sessions,
                           const FitOptions& options, const py::kwargs& parameters) {
  const study::ObservedTimes observed = DataOf(data, sessions, options);
  const auto replicates = static_cast<std::uint32_t>(
      WholeIn("bootstrap", options.bootstrap, 0, std::numeric_limits<std::uint32_t>::max()));
  const study::FitSettings settings = SettingsOf(observed, options, parameters);
  SignalWatch signals;
  const std::function<bool()> stopRequested = [&signals] { return signals.Raised(); };
  study::FitEstimate estimate;
  std::optional<study::BootstrapResult> bootstrap;
  std::vector<double> fittedTimes;
  {
    const py::gil_scoped_release withoutGil;
    estimate = study::Fit(observed, settings, {.stopRequested = stopRequested});
    if (estimate.Estimated() && replicates > 0) {
      bootstrap = study::Bootstrap(observed, settings, estimate, replicates, {}, stopRequested);
    }
    if (estimate.Estimated() && !signals.Raised()) {
      fittedTimes = study::FittedTimes(observed, settings, estimate);
    }
  }
  signals.RaiseIfRaised();
  const study::FitTarget target(observed);
  FitResultObject result(MakeResult(
      "FitResult", FieldsOf(settings, target, estimate, bootstrap, std::move(fittedTimes))));
  if (estimate.status == study::FitStatus::Failed) {
    RaiseReactionError(estimate.FailureLine(), result);
  }
  return result;
}

}  // namespace inhibition::python
