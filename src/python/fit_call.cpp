/*
 * Estimates the free parameters from observed reaction times, given as CSV paths or as an array,
 * and returns the estimate to Python as a result object. The data is read and grouped into
 * sessions first, because the default ranges of the free parameters are derived from it when the
 * settings are built. The search, the optional bootstrap and the simulated times for plotting then
 * run in that order without the GIL, the last two when there is an estimate to start from.
 * Afterwards, with the GIL held, a Ctrl+C is raised, or the result is assembled and returned, or
 * attached to a ReactionError if the fit failed. Estimates and spreads carry no names: the value
 * at index i belongs to settings.free[i].
 */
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
#include "study/fit.h"
#include "study/fit_data.h"
#include "study/fit_space.h"

namespace inhibition::python {
namespace {

// os.PathLike matches any object whose class defines __fspath__, such as pathlib.Path, without
// inheriting from it.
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
    // Binary mode hands the reader the file's bytes as they are, with no translation of line ends
    // on Windows.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      // The error takes its reason from errno, so nothing that could change errno may come between
      // the failed open and this call. Python picks the matching subclass of OSError, such as
      // FileNotFoundError.
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());
      throw py::error_already_set();
    }
    if (!names.empty()) names += ", ";
    names += path;
    // Every file adds to the same `times`, so the check for enough times runs once, after the
    // loop, on all files together; `names` tells it which files they were.
    study::ReadObservedTimes(file, path, columns, times);
  }
  study::CheckEnoughTimes(times, names);
  return times;
}

// The times of an array, grouped into sessions by the labels beside them
// (any values Python can hash), each in the order of its first time; one
// session without labels.
study::ObservedTimes GroupTimes(const Draws& times, const py::object& sessions) {
  if (times.ndim() != 1) throw py::value_error("data needs one dimension");
  const std::span<const double> values(times.data(), static_cast<std::size_t>(times.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // isfinite refuses NaN, which the comparison with 0 would let through. Items are counted from
    // 0 here, as Python indexes them.
    if (!std::isfinite(values[i]) || values[i] < 0) {
      throw py::value_error("data item " + std::to_string(i) +
                            " is not a finite time of at least 0: " + RoundTrip(values[i]));
    }
  }
  study::ObservedTimes grouped;
  if (sessions.is_none()) {
    grouped.sessions.emplace_back(values.begin(), values.end());
  } else {
    // Makes a list of any iterable, a NumPy array included, so that the labels can be counted and
    // indexed.
    const py::list labels(sessions);
    if (labels.size() != values.size()) {
      throw py::value_error("sessions needs a label for each of the " +
                            std::to_string(values.size()) + " times, not " +
                            std::to_string(labels.size()));
    }
    // Maps a label to its session's index. Labels b, a, b beside the times 3, 5, 4 give the
    // sessions {3, 4} and {5}. Labels are compared as dict keys, so 1 and 1.0 name the same
    // session.
    py::dict sessionOfLabel;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const py::handle label = labels[i];
      if (!sessionOfLabel.contains(label)) {
        // The size before the new session is added is the index that it will get, so this line
        // must stay ahead of emplace_back.
        sessionOfLabel[label] = grouped.sessions.size();
        grouped.sessions.emplace_back();
      }
      grouped.sessions[sessionOfLabel[label].cast<std::size_t>()].push_back(values[i]);
    }
  }
  study::CheckEnoughTimes(grouped, "data");
  return grouped;
}

study::ObservedTimes DataOf(const py::object& data, const py::object& sessions,
                            const FitOptions& options) {
  const study::DataColumns columns{.time = options.column, .group = options.group};
  std::vector<std::string> paths;
  // Paths are looked for before the array conversion, so a text is taken as a file's name and
  // never as a number.
  if (IsPath(data)) {
    paths.push_back(py::str(data).cast<std::string>());
  } else if (py::isinstance<py::list>(data) || py::isinstance<py::tuple>(data)) {
    const py::sequence items(data);
    // The first item decides for the whole list. An empty list yields no paths and goes on as an
    // array without times.
    if (items.size() > 0 && IsPath(items[0])) {
      for (const py::handle item : items) paths.push_back(py::str(item).cast<std::string>());
    }
  }
  if (!paths.empty()) {
    if (!sessions.is_none()) {
      throw py::value_error(
          "sessions labels an array of times; the rows of files are grouped by "
          "their group column");
    }
    return ReadFiles(paths, columns);
  }
  // `ensure` gives an empty object instead of throwing when the conversion fails, which leaves
  // room for the TypeError below. None needs its own test because NumPy converts it to a NaN when
  // asked for doubles.
  const Draws times = Draws::ensure(data);
  if (data.is_none() || !times) {
    throw py::type_error(
        "data takes reaction times (an array or a sequence of numbers) or the paths of CSV "
        "files, not " +
        py::repr(data).cast<std::string>());
  }
  return GroupTimes(times, sessions);
}

// Bounds as the command's text ("c1=0.01:100,A=1:5") or a dict of (low, high).
std::string BoundsText(const py::object& bounds) {
  // An empty text stands for no bounds; SettingsOf then skips the parser.
  if (bounds.is_none()) return {};
  if (py::isinstance<py::str>(bounds)) return bounds.cast<std::string>();
  if (!py::isinstance<py::dict>(bounds)) {
    throw py::type_error(
        "bounds takes a text such as \"c1=0.01:100\" or a dict such as "
        "{\"c1\": (0.01, 100)}, not " +
        py::repr(bounds).cast<std::string>());
  }
  // A dict is written out in the command's own form, so both kinds of input pass through
  // ParseBounds. {"c1": (0.01, 100), "A": (1, 5)} becomes "c1=0.01:100,A=1:5". Here just the shape
  // of a pair is checked; the names and the order of low and high go on as given.
  std::string text;
  for (const auto& [name, range] : bounds.cast<py::dict>()) {
    const auto notAPair = [&range] {
      return py::type_error("bounds gives each parameter a pair of numbers (low, high), not " +
                            py::repr(range).cast<std::string>());
    };
    // A str counts as a sequence as well, so it has to be excluded by name.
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
    // The entries are parted by a comma whatever decimal separator the parameter texts use.
    if (!text.empty()) text += ',';
    text += name.cast<std::string>() + '=' + RoundTrip(low) + ':' + RoundTrip(high);
  }
  return text;
}

study::FitSettings SettingsOf(const study::ObservedTimes& data, const FitOptions& options,
                              const py::kwargs& parameters) {
  const std::string separator = SeparatorOf(options.decimalSeparator);
  const study::ParameterTexts texts = ParameterTextsOf(
      parameters, [&](const py::handle& value) { return ParameterText(value, separator); });
  // The cast to a signed type loses nothing that matters: a count of 2^63 or more turns negative
  // and fails the lower limit of 1. The upper limit is 4294967296.
  CheckWhole("simulations", static_cast<std::int64_t>(options.simulations), 1,
             std::int64_t{1} << 32);
  // The upper limit, 2147483647, is what makes the later cast to 32 bits exact. The limit on
  // `bootstrap` does the same for the cast in RunFitCall, where 0 means no bootstrap.
  CheckWhole("evaluations", options.evaluations, 2, std::numeric_limits<std::int32_t>::max());
  CheckWhole("max_passes", options.maxPasses, 1, std::numeric_limits<std::int64_t>::max());
  CheckWhole("bootstrap", options.bootstrap, 0, std::numeric_limits<std::uint32_t>::max());
  // A fit has no series or reactions of its own, so 1 and 1 merely satisfy the checks; the seed,
  // jobs and precision are what is used from the shape.
  const RunShape shape = RunShapeOf(1, 1, options.seed, options.jobs, options.precision);
  const std::vector<ParameterId> free = study::ParseFreeParameters(options.free);
  const std::string boundsText = BoundsText(options.bounds);
  std::vector<std::pair<ParameterId, study::ParameterRange>> bounds;
  if (!boundsText.empty()) bounds = study::ParseBounds(boundsText);
  // The ranges come from three sources: the list of free parameters, the bounds given, and
  // defaults worked out from the data and the start texts. The data must therefore be complete
  // before this function is called.
  return {
      .free = study::FreeParameters(free, bounds, study::RangeDefaultsFor(data, texts, separator)),
      .texts = texts,
      .simulation = {.decimalSeparator = separator,
                     .seed = shape.seed,
                     .jobs = shape.jobs,
                     .maxPasses = options.maxPasses,
                     .precision = shape.precision},
      .simulations = options.simulations,
      .evaluations = static_cast<std::uint32_t>(options.evaluations)};
}

// Creates dicts and a NumPy array, so it has to be called with the GIL held. `fittedTimes` is
// handed over by the caller and is empty when no times were simulated.
FitResult ResultOf(const study::FitSettings& settings, const study::FitTarget& target,
                   const study::FitEstimate& estimate,
                   const std::optional<study::BootstrapResult>& bootstrap,
                   std::vector<double>&& fittedTimes) {
  FitResult result{
      .estimates = py::dict(),
      .texts = py::dict(),
      .objective = estimate.score.objective,
      .g2 = estimate.score.g2,
      .dependenceTerm = estimate.score.dependenceTerm,
      .lag1Data = target.ObservedLag1(),
      .lag1Model = estimate.score.lag1,
      .reactions = target.Count(),
      .simulatedReactions = study::DesignReactions(target.Count(), estimate.simulations),
      .evaluations = estimate.evaluations,
      .seed = settings.simulation.seed,
      .status = estimate.StatusLine(),
      .fittedTimes = ArrayOf(std::move(fittedTimes))};
  // Covers all parameters, the fixed ones too, whereas `estimates` below holds just the free ones.
  for (const ParameterId id : kParameterOrder) {
    result.texts[py::str(std::string(ParameterLabel(id)))] = estimate.texts.Text(id);
  }
  // Bounded by the values, not by the free parameters, so an estimate without values leaves
  // `estimates` empty.
  for (std::size_t i = 0; i < estimate.values.size(); ++i) {
    result.estimates[py::str(std::string(ParameterLabel(settings.free[i].id)))] =
        estimate.values[i];
  }
  // Without a bootstrap the standard errors and intervals keep their None and the number of
  // replicates stays 0.
  if (bootstrap) {
    py::dict standardErrors;
    py::dict intervals;
    for (std::size_t i = 0; i < bootstrap->spreads.size(); ++i) {
      const py::str label(std::string(ParameterLabel(settings.free[i].id)));
      const study::ParameterSpread& spread = bootstrap->spreads[i];
      standardErrors[label] = spread.standardError;
      intervals[label] = py::make_tuple(spread.low, spread.high);
    }
    result.standardErrors = standardErrors;
    result.intervals = intervals;
    result.bootstrapReplicates = bootstrap->replicates;
  }
  return result;
}

}  // namespace

std::string FreeText(const py::object& free) {
  // Has to come before the loop, which would split the text "c1" into "c,1". The list ["c1", "A"]
  // becomes "c1,A"; an object that cannot be iterated raises Python's own TypeError.
  if (py::isinstance<py::str>(free)) return free.cast<std::string>();
  std::string text;
  for (const py::handle name : free) {
    if (!text.empty()) text += ',';
    text += name.cast<std::string>();
  }
  return text;
}

FitResult RunFitCall(const py::object& data, const py::object& sessions, const FitOptions& options,
                     const py::kwargs& parameters) {
  const study::ObservedTimes observed = DataOf(data, sessions, options);
  const study::FitSettings settings = SettingsOf(observed, options, parameters);
  SignalWatch signals;
  // Holds `signals` by reference, so the watch must outlive the search and the bootstrap that call
  // this.
  const std::function<bool()> stopRequested = [&signals] { return signals.Raised(); };
  study::FitEstimate estimate;
  std::optional<study::BootstrapResult> bootstrap;
  std::vector<double> fittedTimes;
  {
    // Of `options`, nothing but the bootstrap count is read in this scope: its `bounds` is a
    // Python object and must not be touched without the GIL.
    const py::gil_scoped_release withoutGil;
    estimate = study::Fit(observed, settings, {.stopRequested = stopRequested});
    if (estimate.Estimated() && options.bootstrap > 0) {
      bootstrap =
          study::Bootstrap(observed, settings, estimate,
                           static_cast<std::uint32_t>(options.bootstrap), {}, stopRequested);
    }
    // FittedTimes takes no stop callback, so the signal is tested once more here; otherwise a
    // Ctrl+C during the bootstrap would have to wait for this simulation too.
    if (estimate.Estimated() && !signals.Raised()) {
      fittedTimes = study::FittedTimes(observed, settings, estimate);
    }
  }
  // Comes before the result is built, so an interrupted fit raises and its partial estimate is
  // dropped. It also catches a signal that arrived during FittedTimes.
  signals.RaiseIfRaised();
  // Built from the same data for the two figures that ResultOf takes from it: the observed lag-1
  // autocorrelation and the number of times.
  const study::FitTarget target(observed);
  FitResult result = ResultOf(settings, target, estimate, bootstrap, std::move(fittedTimes));
  // Failure alone raises. A search that ended at its evaluation limit returns normally, and the
  // caller learns of it from `status`.
  if (estimate.status == study::FitStatus::Failed) {
    RaiseReactionError(estimate.FailureLine(), py::cast(std::move(result)));
  }
  return result;
}

// Has to run before the first fit returns, since pybind11 cannot convert a FitResult whose class
// is not registered. Read-only here means that an attribute cannot be reassigned; the dicts behind
// `estimates` and `texts` are handed out themselves, so changes to their items show in the result.
void AddFitResultClass(py::module_& module) {
  py::class_<FitResult>(module, "FitResult", "The estimate of a fit, as the fit command's row.")
      .def_readonly("estimates", &FitResult::estimates, "The free parameters' values, by label")
      .def_readonly("texts", &FitResult::texts,
                    "Every parameter's text at the estimate, by label (the free ones in the "
                    "shortest text that reads back)")
      .def_readonly("objective", &FitResult::objective,
                    "g2 + dependence_term, what the search minimised")
      .def_readonly("g2", &FitResult::g2, "The quantile-bin G² of the data against the model")
      .def_readonly("dependence_term", &FitResult::dependenceTerm,
                    "The chi-square term of the dependence within sessions: of the "
                    "autocorrelations at lags 1 to 10; after the polishing search, at lags 1 "
                    "to 20 and of the cross moments of times and squared deviations at lags 1 "
                    "to 10 as well")
      .def_readonly("lag1_data", &FitResult::lag1Data,
                    "The lag-1 autocorrelation of the data within sessions")
      .def_readonly("lag1_model", &FitResult::lag1Model, "The same of the simulated sessions")
      .def_readonly("reactions", &FitResult::reactions, "Observed reaction times")
      .def_readonly("simulated_reactions", &FitResult::simulatedReactions,
                    "Reactions simulated at each evaluation of the search that scored the estimate")
      .def_readonly("evaluations", &FitResult::evaluations,
                    "Evaluations of the search and its polish")
      .def_readonly("seed", &FitResult::seed, "The seed of the simulations and the search")
      .def_readonly("status", &FitResult::status,
                    "\"converged\", \"evaluation limit\" or \"failed: ...\"")
      .def_readonly("standard_errors", &FitResult::standardErrors,
                    "With a bootstrap: each free parameter's standard error, by label; else None")
      .def_readonly("intervals", &FitResult::intervals,
                    "With a bootstrap: each free parameter's 95 % interval (low, high), the "
                    "estimate give or take t(0.975, replicates - 1) standard errors within its "
                    "bounds, by label; else None")
      .def_readonly("bootstrap_replicates", &FitResult::bootstrapReplicates,
                    "Bootstrap data sets refitted")
      .def_readonly("fitted_times", &FitResult::fittedTimes,
                    "Reaction times simulated at the estimate with the data's sessions, as the "
                    "fit compared them (for a histogram or quantile plot beside the data)")
      .def("__repr__", [](const FitResult& result) {
        // Python's own repr formats the parts, so the numbers look as they do elsewhere in Python
        // and the status is quoted: FitResult(estimates={'c1': 0.5}, objective=12.25,
        // status='converged').
        return "FitResult(estimates=" + py::repr(result.estimates).cast<std::string>() +
               ", objective=" + py::repr(py::float_(result.objective)).cast<std::string>() +
               ", status=" + py::repr(py::str(result.status)).cast<std::string>() + ")";
      });
}

}  // namespace inhibition::python
