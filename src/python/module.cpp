// The Python module "inhibition": the tool's series, sweeps, replays and
// summaries as functions that take numbers or texts and return numpy arrays.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <exception>
#include <limits>
#include <string>

#include "calls.h"
#include "fit_call.h"
#include "results.h"
#include "study/distribution.h"
#include "study/fit.h"
#include "study/fit_objective.h"
#include "study/fit_space.h"
#include "study/series_runner.h"
#include "study/study_error.h"

namespace py = pybind11;
using namespace py::literals;

namespace inhibition::python {
namespace {

// Becomes the module's docstring in PYBIND11_MODULE, so it is what help() shows first. Like the
// texts below it is a raw string: line breaks and quotes reach Python as typed, and a closing
// parenthesis directly followed by a double quote would end the literal early.
constexpr const char* kModuleDoc =
    R"(Simulates reactions of the inhibition model, as the window and inhibition-sim do.

series     runs series of chained reactions; rows as numpy arrays, and their summary
sweep      runs series at every point of a grid of parameters; one row per point
replay     runs one reaction from given draws; its trace lines and path
summarize  summarises reaction times
fit        estimates free parameters from observed reaction times

The model parameters are keyword arguments named by their labels: A, a1, a0, c1, c0, M
and y0. Each takes a number or the text of its edit in the window ("5", "0,5" with
decimal_separator=","); a number is passed on as the shortest text that reads back as
it, so a call gives exactly the tool's numbers for the same seed. A parameter not given
keeps the window's start text.

Parameter messages raise ValueError with the tool's words; an error that ends a
reaction raises ReactionError, which keeps what was made before it. Nothing is printed.
Long calls run without the GIL, on as many threads as `jobs`, and Ctrl+C stops them
within a second (KeyboardInterrupt).)";

// The ranges promised here are narrower than what the binding accepts: AddRunFunction takes seed,
// jobs and reactions as signed 64-bit integers. A seed of -1 therefore passes pybind11's
// conversion and reaches the call, where it can be refused as a ValueError; an unsigned parameter
// would turn it into a TypeError about the signature. pybind11 puts the signature with its
// defaults above this text, so the defaults are not repeated.
constexpr const char* kSeriesDoc =
    R"(Runs `series` independent series of `reactions` chained reactions.

Each series is "Begin new RT series" followed by `reactions` clicks of "Start Reaction
Time": its first reaction starts at y0, each later one where the one before completed.
The same seed gives the same rows as `inhibition-sim series --seed`, whatever `jobs` is.

series, reactions  the run's shape (reactions from 1 to 2147483647)
seed               0 to 4294967295; None: the time of day in milliseconds (summary.seed)
jobs               series run at once, each on its own thread; None: one per core
precision          "extended": the model's 80-bit arithmetic, bit for bit the window's
                   numbers; "double": the same model, formulas and draws in double
                   precision, many series at once on the vector unit (reaction times
                   agree with extended to about 1e-15 relative)
max_passes         a reaction that has begun this many passes without completing ends
                   with an error
max_seconds        also ends, with an error, a reaction that has run this long (wall
                   clock, checked every 65536 passes; None: no such limit); unlike
                   max_passes, where it ends a run depends on the machine and its load
decimal_separator  of the parameter texts; None: "."
**parameters       A, a1, a0, c1, c0, M, y0: numbers or texts

Returns a SeriesResult: `rows`, a dict of numpy arrays (series, reaction, passes as
int64; reaction_time, start_level, completion_level, stationary_mean as float64) that
pandas.DataFrame takes as it is, and `summary`.

Raises ValueError when the parameters draw a message or an option is out of range, and
ReactionError when a reaction ends with an error: its `result` holds the rows before it
and their summary.)";

// With A=[1, 2] and y0=[0, 1, 2] the grid has six points: A=1 with y0 0, 1, 2, then A=2 with the
// same three. The column names listed here come at run time from study::kSweepCsvHeader, through
// SweepColumns::TakeArrays, so a change of that header has to be repeated in this text.
constexpr const char* kSweepDoc =
    R"(Runs a grid of parameters: at every point, `series` series of `reactions` reactions.

Each parameter takes one value, a list of values ([0.1, 0.25, 0.5] or the text
"0.1,0.25,0.5"; ";" separates texts when the decimal separator is ","), or a range
"start:stop:step", stop included, whose values are computed exactly from their decimal
digits. The grid is every combination, y0 changing fastest. Every point runs as series
runs it with that point's texts and seed, exactly as `inhibition-sim sweep`.

Returns a dict of numpy arrays, one entry per point, named as the columns of the tool's
sweep: point, the seven texts (A ... y0, str), their values (A_value ... y0_value), series,
reactions, seed, count, mean, standard_deviation, minimum, q10, q30, q50, q70, q90,
maximum, stationary_mean (NaN for a point without reactions) and status ("ok" or the
point's messages). A point that fails keeps its messages in its status; the sweep goes
on. Raises ValueError for a bad list or range or an option out of range.)";

// Since a pass takes two draws, five draws serve two passes and the W draw of a third; a reaction
// still running then ends with an error. One that completes in its first pass leaves three of the
// five, reported as unused_draws.
constexpr const char* kReplayDoc =
    R"(Runs one reaction from the given uniform draws, as `inhibition-sim replay`.

draws              numbers in [0, 1); a pass takes two: the W draw, then the D draw
start              starts the reaction at this level, as a later reaction of a series
                   whose previous one completed there; None: at y0
max_passes, max_seconds, decimal_separator, precision, **parameters: as for series

Returns a ReplayResult: the trace lines as the window shows them, the inhibition path as
arrays x and y, the reaction time, the completion level and the draws left unused.
Raises ValueError for parameters that draw a message or draws outside [0, 1), and
ReactionError when the reaction ends with an error, the draws running out included: its
`result` holds the trace lines and path up to the error.)";

// Linear between order statistics means that quantile q of n sorted times lies at position q(n -
// 1), counted from 0. For the times 1, 2, 3, 4 the 0.1 quantile is at position 0.3, which gives
// 1.3, and the 0.9 quantile at 2.7, which gives 3.7.
constexpr const char* kSummarizeDoc = R"(Summarises reaction times as the tool's summary does.

times              reaction times, finite, in row order
stationary_mean    reported as it is; NaN when not given

Returns a Summary: count, mean, sd, min, quantiles 0.1, 0.3, 0.5, 0.7 and 0.9 (linear
between order statistics, as numpy's and R's default), max and stationary_mean; NaN for
every figure of no times.)";

// By the shares given here, 1000 evaluations mean 600 global and 400 local ones, then at most 200
// more for the polishing, so a progress count may pass the number asked for. The text contains a
// non-ASCII character, the superscript in G², and Python reads docstrings as UTF-8, so this source
// has to stay in that encoding.
constexpr const char* kFitDoc =
    R"(Fits the free parameters to observed reaction times, as `inhibition-sim fit`.

data               the reaction times: an array (numpy, pandas column, list), or the path of
                   a CSV file (or a list of paths) read as the command's --data
sessions           with an array: a label for each time (a pandas column such as
                   df.series); times with the same label form one session of chained
                   reactions from y0, in the order of their first times. None: one session
column, group      with files: the column of the times (default reaction_time) and the
                   column grouping rows into sessions (default series, where present)
free               the parameters estimated: "A,a0,c1,c0" or a list of labels; a1, a0, M
                   and y0 scale together, so at most three of them may be free
bounds             the ranges searched: "c1=0.01:100,A=1:5" or {"c1": (0.01, 100)}; None:
                   the command's defaults
simulations        reactions simulated at each evaluation, at least, in sessions designed
                   like the data's, with the same seed at every evaluation; the polishing
                   search simulates four times as many
evaluations        evaluations of the search at most: 60 % global (CRS2), the rest local
                   (Subplex); then up to a fifth as many again polishing the estimate
seed, jobs, precision, max_passes, decimal_separator: as for series (max_passes counts
                   the passes of a simulated reaction; a parameter set whose reactions need
                   more scores as not fitting)
bootstrap          B > 0: B data sets simulated at the estimate, each refitted: standard
                   errors and 95 % intervals
**parameters       A, a1, a0, c1, c0, M, y0: the fixed parameters' values, and where the
                   search of the free ones starts

Minimises the quantile-bin G² (bins cut at the data's 0.1, 0.3, 0.5, 0.7 and 0.9
quantiles) plus a chi-square term of the autocorrelations at lags 1 to 10 within
sessions, then polishes the estimate by a local search on four times the simulations,
comparing the autocorrelations at lags 1 to 20 and also the correlations of times with
squared deviations at lags 1 to 10.
The same data, options and seed give the same result whatever `jobs` is.

Returns a FitResult: `estimates` by label, every parameter's `texts`, the objective and
its parts, counts, seed, status, with a bootstrap `standard_errors` and `intervals`, and
`fitted_times` simulated at the estimate. Raises TypeError for data that are neither
times nor paths, ValueError for bad data or options, OSError for a file that cannot be
read, and ReactionError when no parameter set in the bounds gave reactions for every
session.)";

// A study's refusal of what it was given becomes ValueError; a run that
// could not go on, RuntimeError.
void TranslateStudyErrors() {
  // pybind11 tries translators from the last registered to the first, so one registered later sees
  // an exception before this one does. What the catch below does not match leaves the lambda
  // again, and pybind11 hands it to the next translator. The lambda must stay without captures,
  // because it is stored as a plain function pointer.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // Rethrowing is the way to get at the type behind an exception_ptr; doing it with a null
      // pointer is undefined, hence the test.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const study::StudyError& error) {
      // Causes other than Input, including one added to the enum later, end up as RuntimeError.
      const bool refused = error.cause() == study::StudyError::Cause::Input;
      // PyErr_SetString copies the message into a Python string, so it may outlive `error`. It
      // needs the GIL, which pybind11 holds again by the time it translates.
      PyErr_SetString(refused ? PyExc_ValueError : PyExc_RuntimeError, error.what());
    }
  });
}

py::dict QuantilesOf(const Summary& summary) {
  py::dict quantiles;
  // Levels and values are paired by index. Summary sizes its array from kQuantileLevels, so a
  // level added there appears here without a change, though the property's docstring would need
  // one.
  for (std::size_t i = 0; i < study::kQuantileLevels.size(); ++i) {
    quantiles[py::float_(study::kQuantileLevels[i])] = summary.quantiles[i];
  }
  return quantiles;
}

// Registers the result types. No constructor is bound, so Python gets these objects from the
// module's calls and cannot make them itself. The fields are read-only as attributes, but the dict
// and the arrays behind them stay ordinary mutable Python objects.
void AddResultClasses(py::module_& module) {
  // Registered before SeriesResult, which has a field of this type. The optional seed turns into
  // an int or None through the conversions of pybind11/stl.h; without that include, reading it
  // would fail.
  py::class_<Summary>(module, "Summary", "The summary of reaction times.")
      .def_readonly("count", &Summary::count, "Number of reaction times")
      .def_readonly("mean", &Summary::mean, "Their mean")
      .def_readonly("sd", &Summary::standardDeviation, "Their sample standard deviation")
      .def_readonly("min", &Summary::minimum, "The shortest")
      .def_property_readonly("quantiles", &QuantilesOf,
                             "The quantiles by level: {0.1: q10, 0.3: q30, 0.5: q50, 0.7: q70, "
                             "0.9: q90}")
      .def_readonly("max", &Summary::maximum, "The longest")
      .def_readonly("stationary_mean", &Summary::stationaryMean,
                    "The stationary mean of the parameters")
      .def_readonly("seed", &Summary::seed, "The seed of the run; None for summarize")
      .def("__repr__", [](const Summary& summary) {
        // The floats go through Python's repr, which gives the shortest text that reads back as
        // the same number, where std::to_string would cut 0.1234567 to 0.123457. A count of 100
        // with mean 0.5 and sd 0.25 shows as Summary(count=100, mean=0.5, sd=0.25, ...), and an
        // empty summary shows nan.
        return "Summary(count=" + std::to_string(summary.count) +
               ", mean=" + py::repr(py::float_(summary.mean)).cast<std::string>() +
               ", sd=" + py::repr(py::float_(summary.standardDeviation)).cast<std::string>() +
               ", ...)";
      });
  // `rows` hands out the same dict at every access, so a column the caller adds stays there.
  // `summary` refers to the struct inside this object and keeps the whole result alive, arrays
  // included, for as long as it is held.
  py::class_<SeriesResult>(module, "SeriesResult", "The rows of a run of series and their summary.")
      .def_readonly("rows", &SeriesResult::rows,
                    "A dict of numpy arrays, one per column of the tool's rows")
      .def_readonly("summary", &SeriesResult::summary, "The summary of the rows' reaction times");
  // `trace` is converted to a new list of str at every access, so a loop should read it once into
  // a variable; `x` and `y` are the same arrays each time. The NaN of an unfinished reaction does
  // not compare equal to itself and has to be tested with math.isnan.
  py::class_<ReplayResult>(module, "ReplayResult", "One reaction replayed from given draws.")
      .def_readonly("trace", &ReplayResult::trace, "The trace lines, as the window shows them")
      .def_readonly("x", &ReplayResult::x, "The inhibition path's x, in the chart's order")
      .def_readonly("y", &ReplayResult::y, "The inhibition path's y")
      .def_readonly("reaction_time", &ReplayResult::reactionTime,
                    "NaN when the reaction did not complete")
      .def_readonly("completion_level", &ReplayResult::completionLevel,
                    "NaN when the reaction did not complete")
      .def_readonly("unused_draws", &ReplayResult::unusedDraws, "Draws the reaction left");
}

// Adds a function that takes the options of a run of series, as series and
// sweep do, and the model's parameters, to be handed to `call`.
template <typename Result>
void AddRunFunction(py::module_& module, const char* name, const char* doc,
                    Result (*call)(const RunOptions&, const py::kwargs&)) {
  // The argument names below pair with the lambda's parameters by position, so both lists must
  // keep the same order; `parameters` has no entry because it collects the keywords left over. A
  // misspelt option, such as serie=3, is therefore not refused by pybind11 but reaches `call`
  // among the model parameters. The kw_only marker comes first, so no option can be given by
  // position.
  module.def(
      name,
      [call](std::int64_t series, std::int64_t reactions, std::optional<std::int64_t> seed,
             std::optional<std::int64_t> jobs, std::string precision, std::int64_t maxPasses,
             std::optional<double> maxSeconds, std::optional<std::string> decimalSeparator,
             const py::kwargs& parameters) {
        // These values fill RunOptions by position, not by name: series and reactions have the
        // same type, and swapping them would still compile. The options are a temporary that lives
        // until `call` returns, so nothing may keep a reference to them beyond that.
        return call({series, reactions, seed, jobs, std::move(precision), maxPasses, maxSeconds,
                     std::move(decimalSeparator)},
                    parameters);
      },
      doc, py::kw_only(), "series"_a = 1, "reactions"_a = 100, "seed"_a = py::none(),
      "jobs"_a = py::none(), "precision"_a = "extended", "max_passes"_a = study::kDefaultMaxPasses,
      "max_seconds"_a = py::none(), "decimal_separator"_a = py::none());
}

void AddFunctions(py::module_& module) {
  // The template's Result is deduced from the function's return type, so series and sweep share
  // one list of options and defaults while returning different things.
  AddRunFunction(module, "series", kSeriesDoc, &RunSeriesCall);
  AddRunFunction(module, "sweep", kSweepDoc, &RunSweepCall);
  // Bound without a lambda, so the names must follow the parameter order of RunReplayCall, where
  // precision comes after max_seconds, unlike in series. `draws` is the one argument that may be
  // given by position.
  module.def("replay", &RunReplayCall, kReplayDoc, "draws"_a, py::kw_only(), "start"_a = py::none(),
             "max_passes"_a = study::kDefaultMaxPasses, "max_seconds"_a = py::none(),
             "precision"_a = "extended", "decimal_separator"_a = py::none());
  // `simulations` is unsigned, so pybind11 itself refuses a negative number with a TypeError,
  // while negative evaluations or bootstrap pass through to RunFitCall. The default of max_passes
  // is a constant of its own, kDefaultFitMaxPasses, not the one that series, sweep and replay use.
  module.def(
      "fit",
      [](const py::object& data, const py::object& sessions, std::string column,
         std::optional<std::string> group, const py::object& free, py::object bounds,
         std::uint64_t simulations, std::int64_t evaluations, std::optional<std::int64_t> seed,
         std::optional<std::int64_t> jobs, std::string precision, std::int64_t maxPasses,
         std::int64_t bootstrap, std::optional<std::string> decimalSeparator,
         const py::kwargs& parameters) {
        // Designated initialisers have to stand in the order in which the options struct declares
        // its members. FreeText runs before RunFitCall is entered, so an exception about `free`
        // ends the call before the data are looked at.
        return RunFitCall(data, sessions,
                          {.column = std::move(column),
                           .group = std::move(group),
                           .free = FreeText(free),
                           .bounds = std::move(bounds),
                           .simulations = simulations,
                           .evaluations = evaluations,
                           .seed = seed,
                           .jobs = jobs,
                           .precision = std::move(precision),
                           .maxPasses = maxPasses,
                           .bootstrap = bootstrap,
                           .decimalSeparator = std::move(decimalSeparator)},
                          parameters);
      },
      kFitDoc, "data"_a, py::kw_only(), "sessions"_a = py::none(), "column"_a = "reaction_time",
      "group"_a = py::none(), "free"_a = std::string(study::kDefaultFreeParameters),
      "bounds"_a = py::none(), "simulations"_a = study::kDefaultFitSimulations,
      "evaluations"_a = study::kDefaultFitEvaluations, "seed"_a = py::none(), "jobs"_a = py::none(),
      "precision"_a = "extended", "max_passes"_a = study::kDefaultFitMaxPasses, "bootstrap"_a = 0,
      "decimal_separator"_a = py::none());
  // There is no kw_only marker here, so summarize(times, 0.3) is accepted too. The default is NaN
  // because bare times carry no parameters from which a stationary mean could be had.
  module.def("summarize", &RunSummarizeCall, kSummarizeDoc, "times"_a,
             "stationary_mean"_a = std::numeric_limits<double>::quiet_NaN());
}

}  // namespace
}  // namespace inhibition::python

// Runs once, at the first import. The name given to the macro becomes part of the init function
// Python looks for, so it has to equal the name of the built extension file. A C++ exception
// thrown in this body makes the import fail with ImportError.
PYBIND11_MODULE(inhibition, module) {
  using namespace inhibition::python;
  module.doc() = kModuleDoc;
  module.attr("__version__") = INHIBITION_VERSION;
  TranslateStudyErrors();
  AddReactionError(module);
  // The result classes come before the functions because pybind11 writes a function's signature
  // when it is defined: a return type not yet registered would appear in help() under its C++
  // name.
  AddResultClasses(module);
  AddFitResultClass(module);
  AddFunctions(module);
}
