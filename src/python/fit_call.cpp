/*
 * Fits parameters to observed times, either once to the whole data or once for each group of it.
 * Both calls turn the Python arguments into a FitRequest and that into FitSettings, warn about the
 * data, run the fits without the GIL while a SignalWatch is polled, and then build Python objects
 * with the GIL held. A failed fit is raised as ReactionError only after its result exists. The
 * grouped call runs through its groups before raising the first failure, so its table has a row
 * for the failed groups too.
 */
#include "fit_call.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <vector>

#include "call_arguments.h"
#include "calls.h"
#include "fit_table.h"
#include "interruption.h"
#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/experiment/experiment_groups.h"
#include "study/experiment/experiment_rows.h"
#include "study/fit/fit.h"
#include "study/fit/fit_data.h"
#include "study/fit/fit_request.h"
#include "study/fit/fit_space.h"
#include "study/requests/request_limits.h"

namespace inhibition::python {
namespace {

using namespace py::literals;

// Parameters as the command's list for `keyword`: a text as it is, a
// sequence of labels joined with ",".
std::string ParameterListText(const py::object& list, const char* keyword) {
  // Tested before the loop, since a text is iterable and would be read letter by letter. The
  // sequence ("c1", "c0") becomes "c1,c0".
  if (py::isinstance<py::str>(list)) return ToolText(keyword, list);
  std::string text;
  for (const py::handle name : list) {
    if (!py::isinstance<py::str>(name)) {
      throw py::type_error(std::string(keyword) + " takes labels such as \"c1\", not " +
                           py::repr(name).cast<std::string>());
    }
    if (!text.empty()) text += ',';
    text += ToolText(keyword, name);
  }
  return text;
}

// The parameters of `vary`, refused without a condition.
std::vector<ParameterId> VaryingOf(const FitOptions& options) {
  // Without a condition there is nothing to vary by, so a given `vary` is refused rather than
  // silently ignored. Neither given means that no parameter varies.
  if (!options.condition) {
    if (!options.vary.is_none()) {
      throw py::value_error("vary names the parameters that differ by condition: name condition");
    }
    return {};
  }
  if (options.vary.is_none()) return {};
  return study::ParseParameterList(ParameterListText(options.vary, "vary"), "--vary");
}

// Bounds as the command's text ("c1=0.01:100,A=1:5") or a dict of (low, high).
std::string BoundsText(const py::object& bounds) {
  // None and an empty dict both end as an empty text, which SettingsOf takes as no bounds given.
  if (bounds.is_none()) return {};
  if (py::isinstance<py::str>(bounds)) return ToolText("bounds", bounds);
  if (!py::isinstance<py::dict>(bounds)) {
    throw py::type_error(
        "bounds takes a text such as \"c1=0.01:100\" or a dict such as "
        "{\"c1\": (0.01, 100)}, not " +
        py::repr(bounds).cast<std::string>());
  }
  std::string text;
  // Writes the dict in the command's own form, so that both ways of giving bounds are read by the
  // same parser: {"c1": (0.5, 2.5), "A": (1.5, 4.5)} becomes "c1=0.5:2.5,A=1.5:4.5".
  for (const auto& [name, range] : bounds.cast<py::dict>()) {
    if (!py::isinstance<py::str>(name)) {
      throw py::type_error("bounds names parameters by their labels such as \"c1\", not " +
                           py::repr(name).cast<std::string>());
    }
    // Makes the error without throwing it, so that three different checks can share one message
    // showing the value as given.
    const auto notAPair = [&range] {
      return py::type_error("bounds gives each parameter a pair of numbers (low, high), not " +
                            py::repr(range).cast<std::string>());
    };
    // A text counts as a sequence in Python, so "ab" would pass as a pair of length 2 if it were
    // not refused here.
    if (!py::isinstance<py::sequence>(range) || py::isinstance<py::str>(range)) throw notAPair();
    const py::sequence ends = py::reinterpret_borrow<py::sequence>(range);
    if (ends.size() != 2) throw notAPair();
    double low = 0;
    double high = 0;
    // An end that does not convert to a double is reported as a bad pair, naming what was given,
    // instead of pybind11's general cast error.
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

// The objective named as the command's --objective.
study::FitObjective ObjectiveOf(const std::string& name) {
  // An unknown name gives an empty optional. Raise does not return, so no value is needed after
  // it.
  if (const std::optional<study::FitObjective> objective = study::FitObjectiveNamed(name)) {
    return *objective;
  }
  Raise(PyExc_ValueError, "objective needs \"quantiles-and-dependence\" or \"quantiles\", not " +
                              study::Quoted(name));
}

// The settings of the fit, made as the command makes them (FitSettingsFor).
study::FitSettings SettingsOf(const study::ObservedTimes& data, const FitOptions& options,
                              const py::kwargs& parameters) {
  // Everything that can be refused is read before the seed. RunFitByCall passes options without a
  // seed; the time of day that SeedOf then gives is only a placeholder, which that call
  // overwrites.
  const std::string separator = SeparatorOf(options.decimalSeparator);
  study::FitRequest request;
  request.texts = ParameterTextsOf(
      parameters, [&](const py::handle& value) { return ParameterText(value, separator); });
  request.simulations = static_cast<std::uint64_t>(
      WholeIn("simulations", options.simulations, study::kSimulationCounts));
  // WholeIn checks the range before the cast to 32 bits. The cast keeps the value only while the
  // range's upper end stays below 2^32, so widening the range means widening the field.
  request.evaluations = static_cast<std::uint32_t>(
      WholeIn("evaluations", options.evaluations, study::kEvaluationCounts));
  request.starts =
      static_cast<std::uint32_t>(WholeIn("starts", options.starts, study::kStartCounts));
  // A fit has no limit in seconds, so max_passes is checked by WholeIn alone and not by
  // PassLimitOf.
  request.simulation = {.decimalSeparator = separator,
                        .jobs = JobsOf(options.jobs),
                        .maxPasses = WholeIn("max_passes", options.maxPasses, study::kPassLimits),
                        .precision = PrecisionOf(options.precision)};
  request.objective = ObjectiveOf(options.objective);
  request.timeScale = options.timeScale;
  request.free = ParameterListText(options.free, "free");
  // An empty text leaves request.bounds as it was made, so no bounds differs from a text to be
  // parsed.
  if (std::string bounds = BoundsText(options.bounds); !bounds.empty()) {
    request.bounds = std::move(bounds);
  }
  RefuseReportedTexts(request.texts, separator);
  study::FitSettings settings = study::FitSettingsFor(request, data);
  // Drawn once everything else is accepted: a refused call leaves a generator as it was.
  settings.simulation.seed = SeedOf(options.seed);
  return settings;
}

// The fields of the FitResult of `estimate`, as the command's row gives them.
py::dict FieldsOf(const study::FitSettings& settings, const study::FitTarget& target,
                  const study::FitEstimate& estimate,
                  const std::optional<study::BootstrapResult>& bootstrap,
                  std::vector<double>&& fittedTimes) {
  // `texts` covers all the parameters in kParameterOrder, while `estimates` has only the free
  // ones.
  py::dict texts;
  for (const ParameterId id : kParameterOrder) {
    texts[py::str(std::string(ParameterLabel(id)))] = estimate.texts.Text(id);
  }
  py::dict estimates;
  // values[i] belongs to settings.free[i]; the labels are right only while both keep the same
  // order.
  for (std::size_t i = 0; i < estimate.values.size(); ++i) {
    estimates[py::str(std::string(ParameterLabel(settings.free[i].id)))] = estimate.values[i];
  }
  py::list atBound;
  for (const ParameterId id : study::AtBound(settings, estimate.values)) {
    atBound.append(py::str(std::string(ParameterLabel(id))));
  }
  // The free parameters are the count that the criteria are given, the same number that is
  // returned as `k`.
  const study::InformationCriteria criteria =
      study::CriteriaOf(estimate.score.g2, settings.free.size(), target.Count());
  // Stay None when no bootstrap ran or it made too few replicates, so the caller can tell no
  // spread from a spread of 0.
  py::object standardErrors = py::none();
  py::object intervals = py::none();
  // One refit has no spread: its standard error would be 0 and its interval a point.
  if (bootstrap && bootstrap->replicates >= study::kFewestBootstrapReplicates) {
    py::dict errors;
    py::dict ranges;
    // The spreads follow the order of settings.free, as the estimates do.
    for (std::size_t i = 0; i < bootstrap->spreads.size(); ++i) {
      const py::str label(std::string(ParameterLabel(settings.free[i].id)));
      const study::ParameterSpread& spread = bootstrap->spreads[i];
      errors[label] = spread.standardError;
      ranges[label] = py::make_tuple(spread.low, spread.high);
    }
    standardErrors = errors;
    intervals = ranges;
  }
  // The replicate count is given even when it was too low for a spread: with 1 replicate made,
  // bootstrap_replicates is 1 while standard_errors and intervals are None. fittedTimes is moved
  // into its array, so the caller's vector must not be used afterwards.
  return py::dict(
      "estimates"_a = estimates, "texts"_a = texts, "objective"_a = estimate.score.objective,
      "g2"_a = estimate.score.g2, "dependence_term"_a = estimate.score.dependenceTerm,
      "lag1_data"_a = target.ObservedLag1(), "lag1_model"_a = estimate.score.lag1,
      "reactions"_a = target.Count(),
      "simulated_reactions"_a = study::DesignReactions(target.Trials(), estimate.simulations),
      "evaluations"_a = estimate.evaluations, "seed"_a = settings.simulation.seed,
      "status"_a = estimate.StatusLine(), "at_bound"_a = py::tuple(atBound),
      "k"_a = settings.free.size(), "g2_aic"_a = criteria.aic, "g2_bic"_a = criteria.bic,
      "starts"_a = study::StartsOf(settings), "start_gap"_a = estimate.StartGap(),
      "start_spread"_a = estimate.StartSpread(), "start_tolerance"_a = estimate.StartTolerance(),
      "objective_jitter"_a = estimate.objectiveJitter, "time_scale"_a = settings.timeScale,
      "fitted"_a = study::FitObjectiveName(settings.objective),
      "standard_errors"_a = standardErrors, "intervals"_a = intervals,
      "bootstrap_replicates"_a = bootstrap ? bootstrap->replicates : std::uint32_t{0},
      "fitted_times"_a = ArrayOf(std::move(fittedTimes)));
}

// The bootstrap's replicates: 0, or from study::kFewestBootstrapReplicates.
std::uint32_t ReplicatesOf(const FitOptions& options) {
  // The range asked of WholeIn starts at 0, which means no bootstrap. Counts between 0 and the
  // least allowed therefore pass it and need the second check.
  const auto replicates = static_cast<std::uint32_t>(
      WholeIn("bootstrap", options.bootstrap, {0, study::kBootstrapReplicateCounts.most}));
  if (replicates > 0 && replicates < study::kBootstrapReplicateCounts.least) {
    throw py::value_error("bootstrap needs " + study::BootstrapReplicatesText() + ", not " +
                          std::to_string(replicates));
  }
  return replicates;
}

// One group's fit, as RunFitByCall runs it without the GIL.
struct GroupFit {
  // Each fit writes into its own GroupFit, which holds no Python object and so can be made without
  // the GIL.
  study::FitEstimate estimate;
  // Empty when no replicates were asked for or the fit gave no estimate.
  std::optional<study::BootstrapResult> bootstrap;
};

// Warns with FitWarning, from the caller's line.
void Warn(const std::string& message) {
  // MessageText shows a NUL as \x00, so c_str() below does not cut the message short.
  const std::string text = MessageText(message).cast<std::string>();
  // A negative return means that a warning filter turned the warning into an exception, which is
  // then pending and has to be passed on.
  if (PyErr_WarnEx(ResultClass("FitWarning").ptr(), text.c_str(), 1) < 0) {
    throw py::error_already_set();
  }
}

}  // namespace

FitResultObject RunFitCall(const FitData& data, const FitOptions& options,
                           const py::kwargs& parameters) {
  // The data come first because the settings are derived from them.
  const study::ObservedTimes observed = ObservedDataOf(data, options.data);
  const std::uint32_t replicates = ReplicatesOf(options);
  const study::FitSettings settings = SettingsOf(observed, options, parameters);
  study::CheckFitMemory(observed, settings.simulations);
  // Warned before the run, so that where a filter makes warnings errors the call ends before any
  // simulation.
  for (const std::string& warning : observed.warnings) Warn(warning);
  if (const std::optional<std::string> note = study::OneTimeSessionsNote(observed)) Warn(*note);
  SignalWatch signals;
  // One function for both Fit and Bootstrap, so a signal during either stops the work. It refers
  // to `signals`, which must outlive them.
  const std::function<bool()> stopRequested = [&signals] { return signals.Raised(); };
  study::FitEstimate estimate;
  std::optional<study::BootstrapResult> bootstrap;
  std::vector<double> fittedTimes;
  {
    const py::gil_scoped_release withoutGil;
    estimate = study::Fit(observed, settings, {.stopRequested = stopRequested});
    // The bootstrap starts from the estimate, so a fit that gave none skips it even if replicates
    // were asked for.
    if (estimate.Estimated() && replicates > 0) {
      bootstrap = study::Bootstrap(observed, settings, estimate, replicates, {}, stopRequested);
    }
    // After a signal the fitted times would be thrown away, so they are not simulated.
    if (estimate.Estimated() && !signals.Raised()) {
      fittedTimes = study::FittedTimes(observed, settings, estimate);
    }
  }
  signals.RaiseIfRaised();
  const study::FitTarget target(observed, settings.objective);
  // Built for a failed fit as well, since the ReactionError below carries it as `result`.
  FitResultObject result(MakeResult(
      "FitResult", FieldsOf(settings, target, estimate, bootstrap, std::move(fittedTimes))));
  if (estimate.status == study::FitStatus::Failed) {
    RaiseReactionError(estimate.FailureLine(), result);
  }
  // Reached only if the fit did not fail. The notes are given the Python keywords, so that they
  // name what the caller can change.
  for (const std::string& note :
       study::AtBoundNotes(settings, estimate, {.bounds = "bounds=", .minTime = "min_time="})) {
    Warn(note);
  }
  return result;
}

py::dict RunFitByCall(const FitData& data, const FitOptions& options,
                      const py::kwargs& parameters) {
  // `columns` holds only the grouping columns, never the condition, because it names the groups
  // and heads the table. With no `by` it is empty.
  const std::vector<std::string> columns =
      KeywordColumns(options.data.by, "by").value_or(std::vector<std::string>{});
  const std::uint32_t replicates = ReplicatesOf(options);
  const std::vector<ParameterId> varying = VaryingOf(options);
  // A copy, since the condition's column is added to `by` for reading only. With by ("dose",) and
  // condition "drug", the data are read by dose and drug, while the groups are still named by
  // dose.
  DataArguments reading = options.data;
  if (options.condition) {
    py::list by;
    for (const std::string& column : columns) by.append(column);
    by.append(*options.condition);
    reading.by = by;
  }
  const study::ObservedTimes observed = ObservedDataOf(data, reading);
  // Every group's fit has the one seed, drawn once the groups are accepted.
  FitOptions unseeded = options;
  // SettingsOf runs in the callback below and would otherwise draw from the generator there,
  // giving groups different seeds and advancing it before they are accepted.
  unseeded.seed.reset();
  std::vector<study::ConditionGroup> groups = study::PrepareFitGroups(
      observed, columns, options.condition, varying,
      [&](const study::ObservedTimes& times) { return SettingsOf(times, unseeded, parameters); });
  const std::uint32_t seed = SeedOf(options.seed);
  // leads[i] belongs to groups[i]. The size before the push is the index, so the first of three
  // groups gets "group 1 of 3 (...): ".
  std::vector<std::string> leads;
  for (study::ConditionGroup& group : groups) {
    group.settings.simulation.seed = seed;
    leads.push_back("group " + std::to_string(leads.size() + 1) + " of " +
                    std::to_string(groups.size()) + " (" + study::GroupName(columns, group.group) +
                    "): ");
  }
  // These concern the data as a whole, so they carry no group's lead.
  for (const std::string& warning : observed.warnings) Warn(warning);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (const std::optional<std::string> note = study::OneTimeSessionsNote(groups[i].group.times)) {
      Warn(leads[i] + *note);
    }
  }
  SignalWatch signals;
  const std::function<bool()> stopRequested = [&signals] { return signals.Raised(); };
  // Filled in the order of `groups`, so that fits[i] is the fit of groups[i].
  std::vector<GroupFit> fits;
  {
    const py::gil_scoped_release withoutGil;
    for (const study::ConditionGroup& group : groups) {
      // Leaves `fits` shorter than `groups`. That is never read, because RaiseIfRaised throws
      // before the loop over the results.
      if (signals.Raised()) break;
      // The reference holds only until the next emplace_back, which may move the elements; it is
      // used within this pass alone.
      GroupFit& fit = fits.emplace_back();
      const std::vector<study::FitCondition> conditions = study::ConditionsOf(group);
      fit.estimate = study::Fit(conditions, group.settings, {.stopRequested = stopRequested});
      if (fit.estimate.Estimated() && replicates > 0) {
        fit.bootstrap = study::Bootstrap(conditions, group.settings, fit.estimate, replicates, {},
                                         stopRequested);
      }
    }
  }
  signals.RaiseIfRaised();
  // The separator comes from the same options for each group, so the first one's serves the table.
  // front() needs at least one group.
  FitTable table(columns.size(), groups.front().settings.simulation.decimalSeparator);
  std::optional<std::string> failure;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const study::ConditionGroup& group = groups[i];
    const GroupFit& fit = fits[i];
    // Stands in for a group whose fit gave no estimate when replicates were asked for, so that its
    // row has the bootstrap's cells like the others. Without replicates the pointer is null,
    // matching the header made with replicates > 0 as false.
    const study::BootstrapResult noBootstrap = study::NoBootstrap(group.settings);
    const study::BootstrapResult* bootstrap = fit.bootstrap    ? &*fit.bootstrap
                                              : replicates > 0 ? &noBootstrap
                                                               : nullptr;
    // One target for each condition's times, in the order of conditionTimes.
    std::vector<study::FitTarget> targets;
    for (const study::ObservedTimes& times : group.conditionTimes) {
      targets.emplace_back(times, group.settings.objective);
    }
    const study::FitRun run{group.settings, targets, fit.estimate, bootstrap};
    table.Add(study::GroupCsvHeader(columns, group.settings, replicates > 0),
              study::GroupCsvRow(group.group, run));
    // Only the first failure is kept, with its group's lead; the loop goes on so that later groups
    // still get their rows and notes.
    if (fit.estimate.status == study::FitStatus::Failed && !failure) {
      failure = leads[i] + fit.estimate.FailureLine();
    }
    for (const std::string& note : study::AtBoundNotes(
             group.settings, fit.estimate, {.bounds = "bounds=", .minTime = "min_time="})) {
      Warn(leads[i] + note);
    }
  }
  // Taken before the failure is raised, so the error's `result` is the whole table and not just
  // the rows before the failed group.
  py::dict result = table.TakeArrays();
  if (failure) RaiseReactionError(*failure, result);
  return result;
}

}  // namespace inhibition::python
