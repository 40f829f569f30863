#include "study/fit/fit_row.h"

#include <algorithm>

#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

std::vector<std::string> FreeLabels(const FitSettings& settings) {
  std::vector<std::string> labels;
  for (const FreeParameter& parameter : settings.free) labels.push_back(FreeLabel(parameter));
  return labels;
}

std::string Joined(const std::vector<std::string>& labels) {
  std::string joined;
  for (const std::string& label : labels) joined += (joined.empty() ? "" : " ") + label;
  return joined;
}

// Whether a free parameter with `id` is some condition's own.
bool VariesByCondition(const FitSettings& settings, ParameterId id) {
  return std::any_of(settings.free.begin(), settings.free.end(), [id](const FreeParameter& free) {
    return free.id == id && !free.condition.empty();
  });
}

std::uint64_t ScoredTimes(std::span<const FitTarget> targets) {
  std::uint64_t count = 0;
  for (const FitTarget& target : targets) count += target.Count();
  return count;
}

std::uint64_t SimulatedReactions(std::span<const FitTarget> targets, std::uint64_t simulations) {
  std::uint64_t count = 0;
  for (const FitTarget& target : targets) count += DesignReactions(target.Trials(), simulations);
  return count;
}

// An empty field where the number is not known.
void AppendNumber(std::string& row, double value, bool known = true) {
  row += ',';
  if (known) AppendRoundTrip(row, value);
}

void AppendCount(std::string& row, std::uint64_t value) {
  row += ',';
  AppendWhole(row, static_cast<std::int64_t>(value));
}

// The free parameters at a bound, the information criteria of the G² with
// k free parameters and n scored times, how far the starts ended apart and
// may, the objective's jitter, the time scale and what was fitted.
void AppendCriteria(std::string& row, const FitRun& run) {
  const FitEstimate& estimate = run.estimate;
  const bool estimated = !estimate.values.empty();  // not before the first evaluation
  row += ',';
  AppendCsvField(row, Joined(AtBoundLabels(run.settings, estimate.values)));
  AppendCount(row, run.settings.free.size());
  const InformationCriteria criteria =
      CriteriaOf(estimate.score.g2, run.settings.free.size(), ScoredTimes(run.targets));
  AppendNumber(row, criteria.aic, estimated);
  AppendNumber(row, criteria.bic, estimated);
  AppendCount(row, StartsOf(run.settings));
  AppendNumber(row, estimate.StartGap(), estimated);
  AppendNumber(row, estimate.StartSpread(), estimated);
  AppendNumber(row, estimate.StartTolerance(), estimated);
  AppendNumber(row, estimate.objectiveJitter, estimated);
  AppendNumber(row, run.settings.timeScale);
  row += ',';
  row += FitObjectiveName(run.settings.objective);
}

// A stopped bootstrap stops the whole fit, whose search may have converged.
std::string StatusLine(const FitRun& run) {
  if (run.bootstrap && run.bootstrap->stopped)
    return std::string(FitStatusText(FitStatus::Stopped));
  return run.estimate.StatusLine();
}

}  // namespace

std::string FitCsvHeader(const FitRun& run) {
  return FitCsvHeader(run.settings, run.bootstrap != nullptr);
}

std::string FitCsvHeader(const FitSettings& settings, bool bootstrapped) {
  std::string header = "A,a1,a0,c1,c0,M,y0,";
  for (const FreeParameter& parameter : settings.free) {
    if (parameter.condition.empty()) continue;
    AppendCsvField(header, FreeLabel(parameter));
    header += ',';
  }
  header +=
      "free,objective,g2,dependence_term,lag1_data,lag1_model,reactions,"
      "simulated_reactions,evaluations,seed,status,at_bound,k,g2_aic,g2_bic,starts,start_gap,"
      "start_spread,start_tolerance,objective_jitter,time_scale,fitted";
  if (bootstrapped) {
    for (const std::string& label : FreeLabels(settings)) {
      header += "," + label + "_se," + label + "_low," + label + "_high";
    }
    header += ",bootstrap_replicates";
  }
  return header + '\n';
}

std::string FitCsvRow(const FitRun& run) {
  const FitEstimate& estimate = run.estimate;
  const bool estimated = !estimate.values.empty();  // not before the first evaluation
  std::string row;
  for (const ParameterId id : kParameterOrder) {
    if (id != kParameterOrder.front()) row += ',';
    if (!VariesByCondition(run.settings, id)) {
      AppendCsvField(row, (estimated ? estimate.texts : run.settings.texts).Text(id));
    }
  }
  for (std::size_t i = 0; i < run.settings.free.size(); ++i) {
    if (run.settings.free[i].condition.empty()) continue;
    row += ',';
    if (estimated) {
      AppendCsvField(row, ValueText(estimate.values[i], run.settings.simulation.decimalSeparator));
    }
  }
  row += ',';
  AppendCsvField(row, Joined(FreeLabels(run.settings)));
  // Without an evaluation there is no score: empty, not a perfect fit of 0.
  const FitScore& score = estimate.score;
  for (const double value : {score.objective, score.g2, score.dependenceTerm}) {
    AppendNumber(row, value, estimated);
  }
  const bool oneCondition = run.targets.size() == 1;
  AppendNumber(row, oneCondition ? run.targets.front().ObservedLag1() : 0, oneCondition);
  AppendNumber(row, score.lag1, estimated && oneCondition);
  AppendCount(row, ScoredTimes(run.targets));
  AppendCount(row, SimulatedReactions(run.targets, estimate.simulations));
  AppendCount(row, estimate.evaluations);
  AppendCount(row, run.settings.simulation.seed);
  row += ',';
  AppendCsvField(row, StatusLine(run));
  AppendCriteria(row, run);
  if (run.bootstrap) {
    // One refit has no spread: its standard error would be 0 and its interval a point.
    const bool spread = run.bootstrap->replicates >= kFewestBootstrapReplicates;
    for (const ParameterSpread& parameter : run.bootstrap->spreads) {
      for (const double value : {parameter.standardError, parameter.low, parameter.high}) {
        AppendNumber(row, value, spread);
      }
    }
    AppendCount(row, run.bootstrap->replicates);
  }
  return row + '\n';
}

}  // namespace inhibition::study
