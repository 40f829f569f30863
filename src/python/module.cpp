// The Python module "inhibition": the tool's series, sweeps, replays,
// summaries and fits as functions that take numbers or texts and return
// numpy arrays and result classes.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <exception>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "calls.h"
#include "fit_call.h"
#include "model/round_trip_text.h"
#include "results.h"
#include "study/common/data_text.h"
#include "study/common/study_error.h"
#include "study/engine/run_limits.h"
#include "study/engine/simulated_sessions.h"
#include "study/fit/fit.h"
#include "study/fit/fit_objective.h"
#include "study/fit/fit_space.h"
#include "study/formats/summary_text.h"
#include "study/stats/distribution.h"

namespace py = pybind11;
using namespace py::literals;

namespace inhibition::python {
namespace {

// A default whole number, as the arguments take it.
WholeNumber Whole(std::uint64_t value) { return {py::int_(value)}; }

// Becomes inhibition.__doc__. The raw literal keeps its line breaks, and its text starts right
// after the opening parenthesis so that the docstring's first line is the summary. The routine
// listing repeats by hand the five names that AddFunctions registers, so a function added or
// renamed there needs its line here. The promise about Ctrl+C rests on the waiting thread asking
// SignalWatch::Raised often enough, since the handlers run when it asks.
constexpr const char* kModuleDoc =
    R"(Simulates reactions of the inhibition model, as the window and inhibition-sim do.

Routine listings
----------------
series
    Runs series of chained reactions: rows as numpy arrays, and their summary.
sweep
    Runs series at every point of a grid of parameters: one row per point.
replay
    Runs one reaction from given draws: its trace lines and path.
summarize
    Summarises reaction times.
fit
    Estimates free parameters from observed reaction times.

The model parameters are keyword arguments named by their labels: A, a1, a0, c1, c0, M
and y0. Each takes a number or the text of its edit in the window ("5", "0,5" with
decimal_separator=","); a number is passed on as the shortest text that reads back as
it, so a call gives exactly the tool's numbers for the same seed. A parameter not given
keeps the window's start text.

Results are small classes (Summary, SeriesResult, ReplayResult, FitResult) that print
their fields, pickle, give them to vars(), and turn into pandas DataFrames with
to_frame() where pandas is installed.

Parameter messages raise ValueError with the tool's words; an error that ends a
reaction raises ReactionError, which keeps what was made before it. Nothing is printed:
what a fit notices but does not refuse is a FitWarning.
Long calls run without the GIL, on as many threads as `jobs`, and Ctrl+C stops them
within a second (KeyboardInterrupt).)";

// The arguments that series, sweep, replay and fit share, as numpydoc writes them.
#define INHIBITION_SEED_DOC                                                                \
  "seed : int or numpy.random.Generator, optional\n"                                       \
  "    0 to 4294967295. A Generator gives the seed it draws next,\n"                       \
  "    ``seed.integers(0, 2**32)``, once the call's other arguments are accepted. None:\n" \
  "    the time of day in milliseconds. The result tells the seed used.\n"
// A macro and not a constant, because the compiler joins only neighbouring literals: kSeriesDoc
// stays one constexpr text with this pasted into it. Each line carries its own line break, the
// last one too, so whatever follows the macro starts on a new line. Used for series and fit; sweep
// refers to series, and replay has its own entry since it takes "extended" alone.
#define INHIBITION_PRECISION_DOC                                                          \
  "precision : {\"extended\", \"double\"}, default \"extended\"\n"                        \
  "    \"extended\": the model's 80-bit arithmetic, bit for bit the window's numbers;\n"  \
  "    \"double\": the same model, formulas and draws in double precision, many series\n" \
  "    at once on the vector unit (reaction times agree with extended to about 1e-15\n"   \
  "    relative).\n"
// Must come last of the parameter entries: FitDoc goes on with indented lines that belong to the
// **parameters entry. Sweep writes both entries itself, because its parameters also take lists and
// ranges.
#define INHIBITION_PARAMETERS_DOC                                                           \
  "decimal_separator : str, optional\n"                                                     \
  "    Of the parameter texts; None: \".\".\n"                                              \
  "**parameters : float or str\n"                                                           \
  "    A, a1, a0, c1, c0, M and y0 by their labels: numbers or the texts of the window's\n" \
  "    edits. Those not given keep the window's start texts.\n"

// The defaults 1, 100 and 500000000 are typed out here, while the calls use Whole(1), Whole(100)
// and study::kDefaultMaxPasses in AddRunFunction; nothing ties the two, so change them together.
// The example's count is 2 series times 500 reactions, 1000 rows. Only its last line is marked
// +SKIP, so doctest runs the ones before it and compares that count.
constexpr const char* kSeriesDoc =
    "Runs `series` independent series of `reactions` chained reactions.\n"
    "\n"
    "Each series is \"Begin new RT series\" followed by `reactions` clicks of \"Start\n"
    "Reaction Time\": its first reaction starts at y0, each later one where the one before\n"
    "completed. The same seed gives the same rows as ``inhibition-sim series --seed``,\n"
    "whatever `jobs` is.\n"
    "\n"
    "Parameters\n"
    "----------\n"
    "series : int, default 1\n"
    "    Independent series, 1 to 4294967295.\n"
    "reactions : int, default 100\n"
    "    Reactions in each series, 1 to 2147483647.\n" INHIBITION_SEED_DOC
    "jobs : int, optional\n"
    "    Series run at once, each on its own thread, 1 to 1024; None: one per "
    "core.\n" INHIBITION_PRECISION_DOC
    "max_passes : int, default 500000000\n"
    "    A reaction that has begun this many passes without completing ends with an\n"
    "    error.\n"
    "max_seconds : float, optional\n"
    "    Also ends, with an error, a reaction that has run this long (wall clock, checked\n"
    "    every 65536 passes; extended precision only). Unlike max_passes, where it ends a\n"
    "    run depends on the machine and its load.\n" INHIBITION_PARAMETERS_DOC
    "\n"
    "Returns\n"
    "-------\n"
    "SeriesResult\n"
    "    `rows`, a dict of numpy arrays (series, reaction, passes as int64; reaction_time,\n"
    "    start_level, completion_level, stationary_mean as float64) that\n"
    "    ``pandas.DataFrame`` takes as it is (or ``to_frame()``), and their `summary`.\n"
    "\n"
    "Raises\n"
    "------\n"
    "ValueError\n"
    "    When the parameters draw the window's messages (its words, one a line) or an\n"
    "    option is out of range.\n"
    "ReactionError\n"
    "    When a reaction ends with an error: its `result` holds the rows before it and\n"
    "    their summary.\n"
    "MemoryError\n"
    "    When the rows cannot be held (8 bytes a reaction and more).\n"
    "\n"
    "Examples\n"
    "--------\n"
    ">>> run = inhibition.series(series=2, reactions=500, seed=1, c1=0.25)\n"
    ">>> run.summary.count\n"
    "1000\n"
    ">>> run.to_frame().groupby(\"series\").reaction_time.mean()  # doctest: +SKIP\n";

constexpr const char* kSweepDoc =
    "Runs a grid of parameters: at every point, `series` series of `reactions` reactions.\n"
    "\n"
    "The grid is every combination of the parameters' values, y0 changing fastest. Every\n"
    "point runs as `series` runs it with that point's texts and seed, exactly as\n"
    "``inhibition-sim sweep``. A point that fails keeps its messages in its status; the\n"
    "sweep goes on.\n"
    "\n"
    "Parameters\n"
    "----------\n"
    "series, reactions, seed, jobs, precision, max_passes, max_seconds\n"
    "    As for `series`; `seed` is the sweep's, from which each point's is made.\n"
    "decimal_separator : str, optional\n"
    "    Of the parameter texts; None: \".\".\n"
    "**parameters : float, str or sequence of them\n"
    "    A, a1, a0, c1, c0, M and y0: one value, a list of values ([0.1, 0.25, 0.5] or the\n"
    "    text \"0.1,0.25,0.5\"; \";\" separates texts when the decimal separator is \",\"), or\n"
    "    a range \"start:stop:step\", stop included, whose values are computed exactly from\n"
    "    their decimal digits.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "dict of str to numpy.ndarray\n"
    "    One entry per point, named as the columns of the tool's sweep: point, the seven\n"
    "    texts (A ... y0, str), their values (A_value ... y0_value), series, reactions,\n"
    "    seed, count, mean, standard_deviation, minimum, q10, q30, q50, q70, q90, maximum,\n"
    "    stationary_mean (NaN for a point without reactions) and status (\"ok\" or the\n"
    "    point's messages). ``pandas.DataFrame`` takes it as it is.\n"
    "\n"
    "Raises\n"
    "------\n"
    "ValueError\n"
    "    For a bad list or range or an option out of range.\n";

// Seed and jobs are absent because the draws are the caller's and one reaction is run. At two
// draws a pass, six draws cover three passes: a reaction that completes in its second leaves two
// unused, and one that needs a fourth ends with ReactionError.
constexpr const char* kReplayDoc =
    "Runs one reaction from the given uniform draws, as ``inhibition-sim replay``.\n"
    "\n"
    "Parameters\n"
    "----------\n"
    "draws : array_like of float\n"
    "    Numbers in [0, 1); a pass takes two: the W draw, then the D draw.\n"
    "start : float, optional\n"
    "    Starts the reaction at this level, as a later reaction of a series whose\n"
    "    previous one completed there; None: at y0.\n"
    "max_passes, max_seconds\n"
    "    As for `series`.\n"
    "precision : {\"extended\"}\n"
    "    A replay runs the window's reactions, in extended precision "
    "only.\n" INHIBITION_PARAMETERS_DOC
    "\n"
    "Returns\n"
    "-------\n"
    "ReplayResult\n"
    "    The trace lines as the window shows them, the inhibition path as arrays x and\n"
    "    y, the reaction time, the completion level and the draws left unused.\n"
    "\n"
    "Raises\n"
    "------\n"
    "ValueError\n"
    "    For parameters that draw a message or draws outside [0, 1).\n"
    "TypeError\n"
    "    For draws that are not real numbers.\n"
    "ReactionError\n"
    "    When the reaction ends with an error, the draws running out included: its\n"
    "    `result` holds the trace lines and path up to the error.\n";

// Worked example of the quantiles: for the times 1, 2, 3, 4, q10 lies at position 0.1 x (4 - 1) =
// 0.3 past the first ordered time, which gives 1.3, and q50 at position 1.5, which gives 2.5.
constexpr const char* kSummarizeDoc =
    "Summarises reaction times as the tool's summary does.\n"
    "\n"
    "Parameters\n"
    "----------\n"
    "times : array_like of float\n"
    "    Reaction times, finite, in row order.\n"
    "stationary_mean : float, optional\n"
    "    Reported as it is; NaN when not given.\n"
    "\n"
    "Returns\n"
    "-------\n"
    "Summary\n"
    "    count, mean, standard_deviation, minimum, the quantiles q10, q30, q50, q70 and\n"
    "    q90 (linear between order statistics, as numpy's and R's default), maximum and\n"
    "    stationary_mean, named as the columns of the tool's summary CSV; NaN for every\n"
    "    figure of no times.\n"
    "\n"
    "Raises\n"
    "------\n"
    "ValueError\n"
    "    For times that are not finite.\n"
    "TypeError\n"
    "    For times that are not real numbers.\n";

// The figures of the search come from the constants it runs with.
std::string FitDoc() {
  using std::to_string;
  // The text is put together when the module is imported, since to_string and the study functions
  // make their strings at run time. Neighbouring literals join before any +, and the sum runs left
  // to right, so each number has to be made a string before it is added. kJitterSeeds + 1 prints
  // one more than the constant. The time_scale rule, worked: a median of 0.35 s lies between 0.2
  // and 2, so k = -1 and the scale is 0.1; 350 ms lies between 200 and 2000, so k = 2 and the
  // scale is 100.
  return "Fits the free parameters to observed reaction times, as ``inhibition-sim fit``.\n"
         "\n"
         "Minimises the quantile-bin G² (bins cut at the scored times' " +
         study::QuantileLevelsText() +
         "\n"
         "quantiles) plus a chi-square term of the autocorrelations at lags 1 to " +
         to_string(study::kComparedLags) +
         " within\n"
         "sessions (or the G² alone, with objective=\"quantiles\"), from `starts` independent\n"
         "starts, then polishes the best by a local search on " +
         to_string(study::kPolishSimulationsFactor) +
         " times the simulations,\n"
         "comparing the autocorrelations at lags 1 to " +
         to_string(study::kDependenceLags) +
         " and also the correlations of times\n"
         "with squared deviations at lags 1 to " +
         to_string(study::kCrossLags) +
         ". The start texts and default ranges are\n"
         "rescaled to the data's time unit, so that times in seconds or milliseconds fit\n"
         "alike. The same data, options and seed give the same result whatever `jobs` is.\n"
         "\n"
         "What the command tells on standard error is a FitWarning: rows of a group that\n"
         "come again after other groups' rows, and free parameters at a bound of their\n"
         "ranges, with what to do about them.\n"
         "\n"
         "Parameters\n"
         "----------\n"
         "data : array_like, pandas.DataFrame, str, os.PathLike or list of paths\n"
         "    The reaction times, trial by trial: an array (numpy, a pandas column, a list); a\n"
         "    DataFrame, whose columns `column`, `group` and `scored` name; or the path of a CSV\n"
         "    file (or a list of paths) read as the command's --data. A scored trial's time is a\n"
         "    finite number above 0; an unscored one's is not read (it may be NaN).\n"
         "sessions : array_like, optional\n"
         "    With an array only: a label for each time (such as ``df.series``); times with\n"
         "    the same label form one session of chained reactions from y0, in the order of\n"
         "    their first times. None: one session.\n"
         "column : str, optional\n"
         "    With a file or a DataFrame only: the column of the times; None: reaction_time.\n"
         "group : str or list of str, optional\n"
         "    With a file or a DataFrame only: the column grouping rows into sessions, or\n"
         "    several, as ``[\"session\", \"block\"]`` or the command's ``\"session,block\"``\n"
         "    (rows with the same values in all of them form a session); None: series, where\n"
         "    present.\n"
         "by : str or list of str, optional\n"
         "    With a file or a DataFrame only: columns whose values split the rows into groups,\n"
         "    such as ``[\"id\", \"instruction\"]``, each fitted on its own as if its rows were\n"
         "    the only data, one after another with the same seed, as the command's --by; every\n"
         "    group is checked before the first is fitted. The result is then a table.\n"
         "condition : str, optional\n"
         "    With a file or a DataFrame only: a column whose values, such as speed and\n"
         "    accuracy, are conditions fitted jointly within the data (or each group of `by`),\n"
         "    as the command's --condition: one search whose objective is the sum of the\n"
         "    conditions', with one time scale. The result is then a table, the parameters of\n"
         "    `vary` in columns such as ``c1[speed]``.\n"
         "vary : str or list of str, optional\n"
         "    With `condition`: the free parameters that take a value in each condition, the\n"
         "    other free ones shared; None: all shared.\n"
         "scored : str or array_like of bool, optional\n"
         "    Which trials the objective scores: with a file or a DataFrame, the name of a\n"
         "    column holding 1 (or True) for them and 0 (or False) for trials that are only\n"
         "    simulated in the chain, such as errors, outliers and warm-ups; with an array, a\n"
         "    flag for each time. Simulated sessions keep the data's pattern. None: every\n"
         "    trial scored.\n"
         "min_time : float, optional\n"
         "    Times shorter than this are chained but not scored: anticipations would\n"
         "    otherwise cap A, whose range ends at the shortest scored time.\n"
         "free : str or list of str, default \"" +
         std::string(study::kDefaultFreeParameters) +
         "\"\n"
         "    The parameters estimated, by label. a1, a0, M and y0 scale together, so at most\n"
         "    three of them may be free.\n"
         "bounds : str or dict of str to (float, float), optional\n"
         "    The ranges searched, in the data's time unit: \"c1=0.01:100,A=1:5\" or\n"
         "    {\"c1\": (0.01, 100)}; None: the command's defaults.\n"
         "time_scale : float, optional\n"
         "    The data's time unit against the start texts', s: the texts not given and the\n"
         "    default ranges are rescaled by it (A, M and y0 times s, c1 and c0 divided by s).\n"
         "    None: the power of ten 10^k whose decade from 2 10^k to 20 10^k holds the\n"
         "    scored times' median (0.1 for seconds, 100 for milliseconds, 1 for the model's\n"
         "    own times); 1 takes the texts as they are.\n"
         "simulations : int, default " +
         to_string(study::kDefaultFitSimulations) +
         "\n"
         "    Reactions simulated at each evaluation, at least, in sessions designed like the\n"
         "    data's, with the same seed at every evaluation; the polishing search simulates\n"
         "    " +
         to_string(study::kPolishSimulationsFactor) +
         " times as many.\n"
         "evaluations : int, default " +
         to_string(study::kDefaultFitEvaluations) +
         "\n"
         "    Evaluations of each start at most: " +
         study::PercentText(study::kGlobalShare) +
         " global (CRS2), the rest local (Subplex);\n"
         "    then up to " +
         study::PercentText(study::kPolishEvaluationsShare) +
         " as many again refining each of the best " + to_string(study::kRefinedStarts) +
         "\n"
         "    starts, and again polishing the estimate.\n"
         "starts : int, default " +
         to_string(study::kDefaultFitStarts) +
         "\n"
         "    Independent starts of the search, 1 to " +
         to_string(study::kMostFitStarts) + ", each from a stream of its own on 1 / " +
         to_string(study::kExploringSimulationsDivisor) +
         "\n"
         "    of the simulations; the status is \"converged\" only when the best two refined\n"
         "    end less than `start_tolerance` apart in objective: the search objective's\n"
         "    standard deviation over " +
         to_string(study::kJitterSeeds + 1) + " simulation seeds at its estimate, at least " +
         RoundTrip(study::kStartsAgreement) +
         ".\n"
         "objective : {\"quantiles-and-dependence\", \"quantiles\"}, default "
         "\"quantiles-and-dependence\"\n"
         "    What is minimised: the G² and the dependence term, or the G² alone (the\n"
         "    dependence term is still reported).\n" INHIBITION_SEED_DOC
         "jobs : int, optional\n"
         "    Threads, 1 to 1024; None: one per core.\n" INHIBITION_PRECISION_DOC
         "max_passes : int, default " +
         to_string(study::kDefaultFitMaxPasses) +
         "\n"
         "    Passes of a simulated reaction at most; a parameter set whose reactions need more\n"
         "    scores as not fitting.\n"
         "bootstrap : int, default 0\n"
         "    B >= " +
         to_string(study::kFewestBootstrapReplicates) +
         ": B data sets simulated at the estimate, each refitted: standard errors and\n"
         "    95 % intervals. With `condition`, each data set holds every condition, simulated\n"
         "    at its own values, and is refitted jointly.\n" INHIBITION_PARAMETERS_DOC
         "    The fixed parameters' values, and where the search of the free ones starts; texts\n"
         "    that draw the window's messages are refused as by `series`.\n"
         "\n"
         "Returns\n"
         "-------\n"
         "FitResult\n"
         "    The command's row by name: `estimates` by label, every parameter's `texts`, the\n"
         "    objective and its parts, counts, seed, status, `at_bound`, the information\n"
         "    criteria, the starts' spread, the time scale and what was fitted; with a\n"
         "    bootstrap `standard_errors` and `intervals`; and `fitted_times` simulated at the\n"
         "    estimate, at the places of the data's scored trials.\n"
         "dict of str to numpy.ndarray\n"
         "    With `by`: the command's rows, a group each in the order the groups first appear,\n"
         "    column by column, as ``pandas.DataFrame`` takes them: the groups' values as texts\n"
         "    (str), then the row's columns, the parameters and figures as float64 (NaN where\n"
         "    the row is empty), the counts as int64, free, status, at_bound and fitted as str.\n"
         "\n"
         "Warns\n"
         "-----\n"
         "FitWarning\n"
         "    For rows of a group that come again after another group's, and for each free\n"
         "    parameter at a bound (with `by`, led by the group's number and values).\n"
         "\n"
         "Raises\n"
         "------\n"
         "TypeError\n"
         "    For data that are neither real numbers, a DataFrame nor paths.\n"
         "ValueError\n"
         "    For bad data, parameters or options.\n"
         "OSError\n"
         "    For a file that cannot be read.\n"
         "ReactionError\n"
         "    When no parameter set in the bounds gave reactions for every session (with\n"
         "    `by`, of a group: `result` holds the table).\n"
         "\n"
         "Examples\n"
         "--------\n"
         ">>> data = inhibition.series(series=2, reactions=1000, seed=7, a0=1.25).to_frame()\n"
         ">>> fit = inhibition.fit(data, seed=1)  # doctest: +SKIP\n"
         ">>> fit.to_frame()  # doctest: +SKIP\n"
         ">>> rr = pandas.read_csv(\"rr98.csv\").query('id == \"jf\" and instruction == "
         "\"speed\"')\n"
         ">>> scored = rr.correct & ~rr.outlier\n"
         ">>> fit = inhibition.fit(rr.assign(scored=scored), column=\"rt\", scored=\"scored\",\n"
         "...                       group=[\"session\", \"block\"], seed=1)  # doctest: +SKIP\n";
}

#undef INHIBITION_SEED_DOC
#undef INHIBITION_PRECISION_DOC
#undef INHIBITION_PARAMETERS_DOC

// A study's refusal of what it was given becomes ValueError; a run that
// could not go on, RuntimeError; memory that cannot hold a run, MemoryError
// in the command's words.
void TranslateErrors() {
  // pybind11 keeps a translator as a plain function pointer, so the lambda may capture nothing. An
  // exception that neither handler takes leaves the lambda again, and pybind11 offers it to the
  // translators registered earlier, its own among them; catching everything here would cut them
  // off.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // Rethrowing a null exception_ptr is undefined, so an empty one is passed over and sets no
      // Python error.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const study::StudyError& error) {
      // Only Cause::Input means that the caller's values were refused; every other cause, also one
      // added later, becomes RuntimeError.
      const bool refused = error.cause() == study::StudyError::Cause::Input;
      // The temporary that MessageText returns lives to the end of this statement, and
      // PyErr_SetObject takes a reference of its own, so the bare pointer is valid long enough.
      PyErr_SetObject(refused ? PyExc_ValueError : PyExc_RuntimeError,
                      MessageText(error.what()).ptr());
    } catch (const std::bad_alloc&) {
      // pybind11's own translator would also make a MemoryError, but with the text of what(); this
      // one is asked first and gives the fixed message. PyErr_SetString copies the text before the
      // temporary string goes.
      PyErr_SetString(PyExc_MemoryError, std::string(study::kOutOfMemoryMessage).c_str());
    }
  });
}

// Adds a function that takes the options of a run of series, as series and
// sweep do, and the model's parameters, to be handed to `call`.
template <typename Result>
void AddRunFunction(py::module_& module, const char* name, const char* doc,
                    Result (*call)(const RunOptions&, const py::kwargs&)) {
  // pybind11 pairs the lambda's parameters with the "_a" names by position: swapping series and
  // reactions in one list would still compile, both being WholeNumber. py::kw_only stands first,
  // so series(5) is a TypeError and series(series=5) works. A keyword not named here, such as c1
  // or a misspelling, is not refused by pybind11 but lands in `parameters`, for `call` to judge.
  // No call guard releases the GIL here, because the options hold Python objects.
  module.def(
      name,
      [call](WholeNumber series, WholeNumber reactions, std::optional<SeedArgument> seed,
             std::optional<WholeNumber> jobs, std::string precision, WholeNumber maxPasses,
             std::optional<double> maxSeconds, std::optional<std::string> decimalSeparator,
             const py::kwargs& parameters) {
        // The braces fill RunOptions by position, so their order must be that of its members:
        // series=2 with reactions=500 has to arrive as {2, 500, ...}, and swapping the two raises
        // no compile error. The moves take from the lambda's own copies, not from the stored
        // defaults, which serve the next call. maxSeconds is copied, as a move would gain nothing
        // for an optional double.
        return call(
            {std::move(series), std::move(reactions), std::move(seed), std::move(jobs),
             std::move(precision), std::move(maxPasses), maxSeconds, std::move(decimalSeparator)},
            parameters);
      },
      doc, py::kw_only(), "series"_a = Whole(1), "reactions"_a = Whole(100), "seed"_a = py::none(),
      "jobs"_a = py::none(), "precision"_a = "extended",
      "max_passes"_a = Whole(study::kDefaultMaxPasses), "max_seconds"_a = py::none(),
      "decimal_separator"_a = py::none());
}

// Runs while the module is imported. The defaults have to be made here and not as globals: Whole
// creates Python ints, which needs a running interpreter. pybind11 converts each default once, at
// definition, and prints it in the signature that help() shows.
void AddFunctions(py::module_& module) {
  AddRunFunction(module, "series", kSeriesDoc, &RunSeriesCall);
  // A sweep's lists and ranges come in through the same **kwargs as single values and go on to
  // RunSweepCall untouched, so one registration serves both.
  AddRunFunction(module, "sweep", kSweepDoc, &RunSweepCall);
  // Bound without a lambda, so the names must follow RunReplayCall's own parameter order. Only
  // draws may be given by position: replay([0.2, 0.7], 3.0) is refused, and start=3.0 is needed.
  module.def("replay", &RunReplayCall, kReplayDoc, "draws"_a, py::kw_only(), "start"_a = py::none(),
             "max_passes"_a = Whole(study::kDefaultMaxPasses), "max_seconds"_a = py::none(),
             "precision"_a = "extended", "decimal_separator"_a = py::none());
  // The Python names after FitDoc() pair by position with the lambda's parameters, so both lists
  // must be changed together; several neighbours share a type (simulations, evaluations, starts)
  // and a swap would compile. Nothing but data may be given by position. None arrives in two
  // shapes: as an empty std::optional for column, condition and the like, and as a real Python
  // None for the py::object arguments, which are asked with is_none(). FitDoc()'s string lives to
  // the end of the def statement, and pybind11 copies the text before that.
  module.def(
      "fit",
      [](const FitData& data, py::object sessions, std::optional<std::string> column,
         py::object group, py::object by, py::object scored, std::optional<double> minTime,
         py::object free, py::object bounds, std::optional<double> timeScale,
         WholeNumber simulations, WholeNumber evaluations, WholeNumber starts,
         std::string objective, std::optional<SeedArgument> seed, std::optional<WholeNumber> jobs,
         std::string precision, WholeNumber maxPasses, WholeNumber bootstrap,
         std::optional<std::string> decimalSeparator, std::optional<std::string> condition,
         py::object vary, const py::kwargs& parameters) {
        // vary without a condition goes there too, to be refused.
        const bool byGroups = !by.is_none() || condition || !vary.is_none();
        // byGroups has to be worked out before this. Moving from a py::object leaves it empty,
        // which is not None, so by.is_none() asked after the moves would be false and a plain
        // fit(data) would go to the table branch. An optional text also stays engaged after a
        // move. Designated initialisers name each member, so that the three WholeNumbers in a row
        // cannot be swapped unnoticed, but C++ still wants them in the order FitOptions declares
        // them.
        const FitOptions options{.data = {.sessions = std::move(sessions),
                                          .column = std::move(column),
                                          .group = std::move(group),
                                          .scored = std::move(scored),
                                          .minTime = minTime,
                                          .by = std::move(by)},
                                 .free = std::move(free),
                                 .bounds = std::move(bounds),
                                 .timeScale = timeScale,
                                 .simulations = std::move(simulations),
                                 .evaluations = std::move(evaluations),
                                 .starts = std::move(starts),
                                 .objective = std::move(objective),
                                 .seed = std::move(seed),
                                 .jobs = std::move(jobs),
                                 .precision = std::move(precision),
                                 .maxPasses = std::move(maxPasses),
                                 .bootstrap = std::move(bootstrap),
                                 .decimalSeparator = std::move(decimalSeparator),
                                 .condition = std::move(condition),
                                 .vary = std::move(vary)};
        // by="id" gives a table with a row for each id; condition="instruction" without by comes
        // here too, its conditions fitted jointly. The lambda can have one return type only, while
        // RunFitByCall returns a dict and RunFitCall a FitResultObject, so both go out as
        // FitOutcomeObject.
        if (byGroups) return FitOutcomeObject(RunFitByCall(data, options, parameters));
        // Reached only with by, condition and vary all None, so RunFitCall gets options without
        // groups or conditions.
        return FitOutcomeObject(RunFitCall(data, options, parameters));
      },
      FitDoc().c_str(), "data"_a, py::kw_only(), "sessions"_a = py::none(), "column"_a = py::none(),
      "group"_a = py::none(), "by"_a = py::none(), "scored"_a = py::none(),
      "min_time"_a = py::none(), "free"_a = std::string(study::kDefaultFreeParameters),
      "bounds"_a = py::none(), "time_scale"_a = py::none(),
      "simulations"_a = Whole(study::kDefaultFitSimulations),
      "evaluations"_a = Whole(study::kDefaultFitEvaluations),
      "starts"_a = Whole(study::kDefaultFitStarts),
      "objective"_a =
          std::string(study::FitObjectiveName(study::FitObjective::QuantilesAndDependence)),
      "seed"_a = py::none(), "jobs"_a = py::none(), "precision"_a = "extended",
      "max_passes"_a = Whole(study::kDefaultFitMaxPasses), "bootstrap"_a = Whole(0),
      "decimal_separator"_a = py::none(), "condition"_a = py::none(), "vary"_a = py::none());
  // Without py::kw_only, so summarize(times, 3.5) works as well as stationary_mean=3.5, and
  // without **kwargs, so pybind11 itself refuses an unknown keyword. NaN stands for not given,
  // which makes passing NaN the same as leaving it out.
  module.def("summarize", &RunSummarizeCall, kSummarizeDoc, "times"_a,
             "stationary_mean"_a = std::numeric_limits<double>::quiet_NaN());
}

}  // namespace
}  // namespace inhibition::python

// The name must be the one Python imports, since the macro makes the entry point PyInit_inhibition
// from it and the import system looks for that. The body runs at import, and an exception from it
// makes the import fail. The importing code gets the module after the body ends, so the order of
// the steps matters for translators and signatures, not for calls.
PYBIND11_MODULE(inhibition, module) {
  using namespace inhibition::python;
  module.doc() = kModuleDoc;
  // INHIBITION_VERSION has to expand to a quoted text: a bare 1.10 would reach Python as the float
  // 1.1.
  module.attr("__version__") = INHIBITION_VERSION;
  // pybind11 asks the newest translator first, so one that a later step registers takes precedence
  // over this.
  TranslateErrors();
  AddReactionError(module);
  // Before AddFunctions: pybind11 writes a function's signature when it is defined, and a C++
  // class not bound by then appears in it under its C++ name.
  AddResultClasses(module);
  AddFunctions(module);
}
