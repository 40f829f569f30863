/*
 * Turns the arguments of the Python calls into the study layer's settings, runs them and packs
 * what comes back into result objects. Series, sweep and replay check their arguments first, then
 * run with a SignalWatch that the study layer polls through stopRequested; a signal it caught is
 * raised in Python only after the GIL is held again. In series and replay the result is built
 * before a failure is raised, so that the error can carry it. The error's type is kept in a handle
 * that AddReactionError fills, which has to happen before a failure is raised.
 */
#include "calls.h"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "call_arguments.h"
#include "interruption.h"
#include "model/round_trip_text.h"
#include "study/common/reaction_time_buffers.h"
#include "study/common/stream_ports.h"
#include "study/engine/precision.h"
#include "study/engine/seeds.h"
#include "study/engine/series_runner.h"
#include "study/requests/request_limits.h"
#include "study/runs/parameter_grid.h"
#include "study/runs/replay.h"
#include "study/runs/sweep_runner.h"

namespace inhibition::python {
namespace {

// A py::handle counts no references, so nothing is released at static destruction, when the
// interpreter may already be gone. Null until AddReactionError has run.
py::handle reactionErrorType;  // held by the module for as long as it lives

// A sweep's value of one parameter: a text (one, a list or a range, as the
// option of the sweep command takes it), a number, or a sequence of them.
std::string AxisText(const py::handle& value, const std::string& separator) {
  // A Python text is iterable too, so it is tested first; otherwise "0.5" would be taken apart
  // into characters.
  if (py::isinstance<py::str>(value) || !py::isinstance<py::iterable>(value)) {
    return ParameterText(value, separator);
  }
  // The list separator must differ from the decimal one: 0.5 and 1.5 become "0.5,1.5" with ".",
  // but "0,5;1,5" with ",".
  const char listSeparator = separator == "," ? ';' : ',';
  std::string texts;
  // Kept apart from texts.empty(), because an item may itself be an empty text and the next one
  // still needs a separator before it.
  bool none = true;
  for (const py::handle item : value) {
    if (!none) texts += listSeparator;
    none = false;
    texts += ParameterText(item, separator);
  }
  if (none) throw py::value_error("a sweep needs at least one value in a list");
  return texts;
}

// Refuses draws that the replay command would refuse to read.
void CheckDraws(std::span<const double> draws) {
  // Ends at the first bad draw. The message counts from 1, so draws[0] is reported as draw 1.
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (!study::IsDraw(draws[i])) {
      throw py::value_error("draw " + std::to_string(i + 1) +
                            " is not a number in [0, 1): " + RoundTrip(draws[i]));
    }
  }
}

}  // namespace

// The instance is made by hand so that `result` can be set on it before it is raised.
// error_already_set takes over Python's pending error, so PyErr_SetObject has to come first.
void RaiseReactionError(const std::string& message, const py::object& result) {
  const py::object error = reactionErrorType(message);
  error.attr("result") = result;
  PyErr_SetObject(reactionErrorType.ptr(), error.ptr());
  throw py::error_already_set();
}

// The type derives from RuntimeError, so Python code that catches RuntimeError catches it as well.
void AddReactionError(py::module_& module) {
  reactionErrorType = PyErr_NewExceptionWithDoc(
      "inhibition.ReactionError",
      "A reaction ended with an error (such as \"Floating point overflow\", the pass limit of "
      "max_passes, or draws that ran out). The text names the series and reaction as the tool "
      "does; `result` holds what was made before it: the rows and their summary, or the replay "
      "up to the error.",
      PyExc_RuntimeError, nullptr);
  if (!reactionErrorType) throw py::error_already_set();
  // The module takes a reference of its own; the one from the creation is never released, so the
  // handle stays valid even if the attribute is deleted.
  module.add_object("ReactionError", reactionErrorType);
}

SeriesResultObject RunSeriesCall(const RunOptions& options, const py::kwargs& parameters) {
  const std::string separator = SeparatorOf(options.decimalSeparator);
  const study::ParameterTexts texts = ParameterTextsOf(
      parameters, [&](const py::handle& value) { return ParameterText(value, separator); });
  const RunShape shape =
      RunShapeOf(options.series, options.reactions, options.jobs, options.precision);
  const std::int64_t maxPasses =
      PassLimitOf(options.maxPasses, options.maxSeconds, shape.precision);
  RefuseReportedTexts(texts, separator);
  // Made before the seed is drawn: if the count or the columns throw, a generator given as seed
  // has not advanced.
  RowColumns columns(study::ReactionTimesCount(shape.series, shape.reactions));
  const std::uint32_t seed = SeedOf(options.seed);
  // One seed feeds both the draws and the seeds of the series, and the summary reports it, so it
  // must be drawn just once.
  const study::SeriesRunSettings settings{.seriesCount = shape.series,
                                          .reactionsPerSeries = shape.reactions,
                                          .jobs = shape.jobs,
                                          .draws = study::SeededDraws(seed),
                                          .maxPasses = maxPasses,
                                          .maxSeconds = options.maxSeconds,
                                          .precision = shape.precision,
                                          .seeds = study::SeriesSeeds(seed)};
  SignalWatch signals;
  // The rows reach Python as numbers through rowValues; the CSV text is thrown away.
  DiscardedText noText;
  study::SeriesRunResult run;
  study::DistributionSummary summary;
  {
    // The callbacks below run without the GIL, so they must not touch Python objects. They hold
    // references to signals and columns, which therefore have to outlive the run.
    const py::gil_scoped_release withoutGil;
    run = study::RunSeries(
        texts, separator, settings,
        {.csv = noText,
         .withHeader = false,
         .stopRequested = [&signals] { return signals.Raised(); },
         .rowValues = [&columns](std::span<const study::ReactionRow> rows) { columns.Add(rows); }});
    // A stopped run gets no quantiles; after a signal, RaiseIfRaised throws before the summary is
    // used.
    if (!run.stopped) summary = study::WithQuantiles(run.summary, run.reactionTimes);
  }
  signals.RaiseIfRaised();
  SeriesResultObject result = SeriesResultOf(columns.TakeArrays(), SummaryOf(summary, seed));
  if (run.failure) RaiseReactionError(run.failure->Line(), result);
  return result;
}

SweepRows RunSweepCall(const RunOptions& options, const py::kwargs& grids) {
  const std::string separator = SeparatorOf(options.decimalSeparator);
  const study::ParameterTexts texts =
      ParameterTextsOf(grids, [&](const py::handle& value) { return AxisText(value, separator); });
  // The texts may be lists or ranges, so they are not passed to RefuseReportedTexts as in a
  // series; the grid below reads them.
  for (const ParameterId id : kParameterOrder) RefuseNul(ParameterLabel(id), texts.Text(id));
  const RunShape shape =
      RunShapeOf(options.series, options.reactions, options.jobs, options.precision);
  const std::int64_t maxPasses =
      PassLimitOf(options.maxPasses, options.maxSeconds, shape.precision);
  // Built before SeedOf is called, so a grid that is refused leaves the generator as it was.
  const study::ParameterGrid grid(texts, separator);
  const study::SweepSettings settings{.seriesPerPoint = shape.series,
                                      .reactionsPerSeries = shape.reactions,
                                      .jobs = shape.jobs,
                                      .seed = SeedOf(options.seed),
                                      .maxPasses = maxPasses,
                                      .maxSeconds = options.maxSeconds,
                                      .points = {0, grid.PointCount()},
                                      .precision = shape.precision};
  // No ReactionError is raised for a sweep: each point's outcome goes into the columns, and the
  // call returns them all.
  SweepColumns columns(settings);
  SignalWatch signals;
  DiscardedText noText;
  {
    const py::gil_scoped_release withoutGil;
    study::RunSweep(
        grid, separator, settings,
        {.csv = noText,
         .withHeader = false,
         .pointDone = [&columns](const study::PointOutcome& point) { columns.Add(point); },
         .stopRequested = [&signals] { return signals.Raised(); }});
  }
  signals.RaiseIfRaised();
  return SweepRows(columns.TakeArrays());
}

ReplayResultObject RunReplayCall(const TimesLike& givenDraws, std::optional<double> start,
                                 const WholeNumber& givenMaxPasses,
                                 std::optional<double> maxSeconds, const std::string& precision,
                                 const std::optional<std::string>& decimalSeparator,
                                 const py::kwargs& parameters) {
  const std::string separator = SeparatorOf(decimalSeparator);
  const study::ParameterTexts texts = ParameterTextsOf(
      parameters, [&](const py::handle& value) { return ParameterText(value, separator); });
  if (PrecisionOf(precision) != study::Precision::Extended) {
    throw py::value_error(std::string(study::kReplayExtendedOnly));
  }
  const std::int64_t maxPasses =
      PassLimitOf(givenMaxPasses, maxSeconds, study::Precision::Extended);
  if (start && !std::isfinite(*start)) throw py::value_error("start needs a finite number");
  const Draws draws = RealNumbers("draws", givenDraws);
  if (draws.ndim() != 1) throw py::value_error("draws needs one dimension");
  // A view of the array's own memory, so `draws` must live until Replay returns. The check for one
  // dimension comes first, so that size() is the number of draws, and c_style keeps them
  // contiguous.
  const std::span<const double> given(draws.data(), static_cast<std::size_t>(draws.size()));
  CheckDraws(given);
  RefuseReportedTexts(texts, separator);
  study::ReplayCollector collected;
  SignalWatch signals;
  // A stop asked for with Ctrl+C.
  const study::ReplayLimits limits{.maxPasses = maxPasses,
                                   .maxSeconds = maxSeconds,
                                   .stopRequested = [&signals] { return signals.Raised(); }};
  study::ReplayOutcome outcome;
  // Leaving the try block by an exception destroys withoutGil first, so the handler holds the GIL
  // again and may raise the signal in Python.
  try {
    const py::gil_scoped_release withoutGil;
    outcome = study::Replay(texts, separator, given, start, collected, limits);
  } catch (const study::ReactionAbandoned&) {
    signals.RaiseIfRaised();
  }
  ReplayResultObject result = ReplayResultOf(std::move(collected.record), outcome.unusedDraws);
  if (outcome.failure) RaiseReactionError(*outcome.failure, result);
  return result;
}

SummaryObject RunSummarizeCall(const TimesLike& givenTimes, double stationaryMean) {
  const Draws times = RealNumbers("times", givenTimes);
  if (times.ndim() != 1) throw py::value_error("times needs one dimension");
  // A copy, so that another Python thread changing the array while the GIL is released cannot
  // alter the numbers being summarized.
  std::vector<double> values(times.data(), times.data() + times.size());
  for (const double value : values) {
    if (!std::isfinite(value)) {
      throw py::value_error("times needs finite numbers, not " + std::to_string(value));
    }
  }
  study::DistributionSummary summary;
  {
    const py::gil_scoped_release withoutGil;
    summary = study::Summarize(values, stationaryMean);
  }
  // Nothing is simulated here, so the summary has no seed to report.
  return SummaryObjectOf(SummaryOf(summary, std::nullopt));
}

}  // namespace inhibition::python
