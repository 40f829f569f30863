#include "study/fit/fit_row.h"

#include "model/round_trip_text.h"
#include "study/formats/csv_rows.h"

namespace inhibition::study {
namespace {

std::vector<ParameterId> FreeIds(const FitSettings& settings) {
  std::vector<ParameterId> ids;
  for (const FreeParameter& parameter : settings.free) ids.push_back(parameter.id);
  return ids;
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
  AppendCsvField(row, ParameterNames(AtBound(run.settings, estimate.values), " "));
  AppendCount(row, run.settings.free.size());
  const InformationCriteria criteria =
      CriteriaOf(estimate.score.g2, run.settings.free.size(), run.target.Count());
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
  std::string header =
      "A,a1,a0,c1,c0,M,y0,free,objective,g2,dependence_term,lag1_data,lag1_model,reactions,"
      "simulated_reactions,evaluations,seed,status,at_bound,k,g2_aic,g2_bic,starts,start_gap,"
      "start_spread,start_tolerance,objective_jitter,time_scale,fitted";
  if (bootstrapped) {
    for (const ParameterId id : FreeIds(settings)) {
      const std::string label(ParameterLabel(id));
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
    AppendCsvField(row, (estimated ? estimate.texts : run.settings.texts).Text(id));
  }
  row += ',';
  row += ParameterNames(FreeIds(run.settings), " ");
  // Without an evaluation there is no score: empty, not a perfect fit of 0.
  const FitScore& score = estimate.score;
  for (const double value : {score.objective, score.g2, score.dependenceTerm}) {
    AppendNumber(row, value, estimated);
  }
  AppendNumber(row, run.target.ObservedLag1());
  AppendNumber(row, score.lag1, estimated);
  AppendCount(row, run.target.Count());
  AppendCount(row, DesignReactions(run.target.Trials(), estimate.simulations));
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
