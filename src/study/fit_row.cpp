/*
 * Builds one fit run as a line of CSV, and the header line that names its columns. The two are put
 * together by separate functions, so a column added, moved or dropped in one has to change at the
 * same place in the other, with AppendCriteria holding the row's part from at_bound to fitted.
 * Both add the bootstrap columns when run.bootstrap is set, so the header fits only rows of runs
 * alike in that and in their free parameters.
 */
#include "study/fit_row.h"

#include "model/round_trip_text.h"
#include "study/csv_rows.h"

namespace inhibition::study {
namespace {

std::vector<ParameterId> FreeIds(const FitSettings& settings) {
  std::vector<ParameterId> ids;
  for (const FreeParameter& parameter : settings.free) ids.push_back(parameter.id);
  return ids;
}

void AppendNumber(std::string& row, double value) {
  row += ',';
  AppendRoundTrip(row, value);
}

void AppendCount(std::string& row, std::uint64_t value) {
  row += ',';
  AppendWhole(row, static_cast<std::int64_t>(value));
}

// The free parameters at a bound, the information criteria of the G² with
// k free parameters and n scored times, how far the starts ended apart, the
// time scale and what was fitted.
void AppendCriteria(std::string& row, const FitRun& run) {
  const FitEstimate& estimate = run.estimate;
  row += ',';
  AppendCsvField(row, ParameterNames(AtBound(run.settings, estimate.values), " "));
  AppendCount(row, run.settings.free.size());
  const InformationCriteria criteria =
      CriteriaOf(estimate.score.g2, run.settings.free.size(), run.target.Count());
  AppendNumber(row, criteria.aic);
  AppendNumber(row, criteria.bic);
  AppendCount(row, estimate.startObjectives.size());
  AppendNumber(row, estimate.StartGap());
  AppendNumber(row, estimate.StartSpread());
  AppendNumber(row, run.settings.timeScale);
  row += ',';
  row += FitObjectiveName(run.settings.objective);
}

}  // namespace

std::string FitCsvHeader(const FitRun& run) {
  std::string header =
      "A,a1,a0,c1,c0,M,y0,free,objective,g2,dependence_term,lag1_data,lag1_model,reactions,"
      "simulated_reactions,evaluations,seed,status,at_bound,k,g2_aic,g2_bic,starts,start_gap,"
      "start_spread,time_scale,fitted";
  // Three columns for each free parameter, in the order of settings.free, then one for the
  // replicates: a parameter labelled A gives A_se, A_low and A_high.
  if (run.bootstrap) {
    for (const ParameterId id : FreeIds(run.settings)) {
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
  // The header spells these columns out by hand, so it has to follow kParameterOrder.
  for (const ParameterId id : kParameterOrder) {
    // The first field takes no comma before it; every later field brings its own.
    if (id != kParameterOrder.front()) row += ',';
    AppendCsvField(row, (estimated ? estimate.texts : run.settings.texts).Text(id));
  }
  row += ',';
  row += ParameterNames(FreeIds(run.settings), " ");
  const FitScore& score = estimate.score;
  for (const double value : {score.objective, score.g2, score.dependenceTerm})
    AppendNumber(row, value);
  AppendNumber(row, run.target.ObservedLag1());
  AppendNumber(row, score.lag1);
  AppendCount(row, run.target.Count());
  AppendCount(row, DesignReactions(run.target.Trials(), estimate.simulations));
  AppendCount(row, estimate.evaluations);
  AppendCount(row, run.settings.simulation.seed);
  row += ',';
  AppendCsvField(row, estimate.StatusLine());
  AppendCriteria(row, run);
  if (run.bootstrap) {
    // Spreads carry no name into the row, so they must stand in the order of settings.free, one
    // for each free parameter, to fall under their headings.
    for (const ParameterSpread& spread : run.bootstrap->spreads) {
      for (const double value : {spread.standardError, spread.low, spread.high}) {
        AppendNumber(row, value);
      }
    }
    AppendCount(row, run.bootstrap->replicates);
  }
  return row + '\n';
}

}  // namespace inhibition::study
