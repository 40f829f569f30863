#include "study/fit/fit.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <nlopt.hpp>
#include <numeric>
#include <optional>

#include "model/number_text.h"
#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/common/parameter_check.h"
#include "study/engine/seeds.h"
#include "study/engine/simulated_sessions.h"

namespace inhibition::study {
namespace {

// The objective of a parameter set whose sessions could not be simulated:
// worse than any G² of data that fits at all.
constexpr double kFailedObjective = 1e12;
// The local search's tolerances: on the logarithms of the parameters (0.1 %
// of a value, well below any standard error of an estimate), on the
// objective (G² units), and on the objective relative to itself, for data
// that the model fits badly: their objective runs to thousands, its jitter
// with it (several percent), and a step of a thousandth of a unit there is
// far below what a search on simulations can resolve.
constexpr double kStepTolerance = 1e-3;
constexpr double kObjectiveTolerance = 1e-3;
constexpr double kRelativeObjectiveTolerance = 1e-5;
// The local search's first step, on the logarithms: 10 % of a value.
constexpr double kFirstLocalStep = 0.1;
// The seed of the data sets that weigh the dependence statistics, the same
// whatever the fit's seed (see WeighDependence).
constexpr std::uint32_t kDependenceSeed = 0x5bd1e995u;

SearchSpace SpaceOf(const FitSettings& settings) {
  return SearchSpace(
      settings.free,
      CheckTexts(settings.texts, settings.simulation.decimalSeparator).parameters.A1);
}

// The sum of two conditions' scores; the lag-1 autocorrelation stays the
// first's.
FitScore SumOf(FitScore sum, const FitScore& score) {
  sum.g2 += score.g2;
  sum.dependenceTerm += score.dependenceTerm;
  sum.objective += score.objective;
  return sum;
}

// What the objective compares in each condition: its data's side, and the
// lengths of the sessions simulated for it.
struct Scoring {
  std::vector<FitTarget> targets;
  std::vector<std::vector<std::int64_t>> designs;
};

std::vector<FitTarget> TargetsOf(std::span<const FitCondition> conditions,
                                 const FitSettings& settings) {
  std::vector<FitTarget> targets;
  for (const FitCondition& condition : conditions) {
    targets.emplace_back(condition.data, settings.objective);
  }
  return targets;
}

std::vector<std::vector<std::int64_t>> DesignsOf(std::span<const FitCondition> conditions,
                                                 const FitSettings& settings) {
  std::vector<std::vector<std::int64_t>> designs;
  for (const FitCondition& condition : conditions) {
    designs.push_back(DesignLike(condition.data, settings.simulations));
  }
  return designs;
}

Scoring ScoringOf(std::span<const FitCondition> conditions, const FitSettings& settings) {
  return {TargetsOf(conditions, settings), DesignsOf(conditions, settings)};
}

// The conditions' summed score at `values`: none when a condition's
// reactions failed (`failure` says why) or the simulations were stopped.
struct Scored {
  std::optional<FitScore> score;
  std::string failure;
  bool stopped = false;
};

Scored ScoreAt(std::span<const FitCondition> conditions, const Scoring& scoring,
               const FitSettings& settings, const std::vector<double>& values,
               const std::function<bool()>& stopRequested) {
  Scored scored;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    const SimulatedTimes simulated =
        SimulateSessions(ConditionTexts(settings, values, conditions[i].name), scoring.designs[i],
                         settings.simulation, stopRequested);
    scored.stopped = simulated.stopped;
    if (simulated.stopped || simulated.failure) {
      if (simulated.failure) scored.failure = simulated.failure->message;
      scored.score.reset();
      return scored;
    }
    const FitScore score = scoring.targets[i].Score(simulated.sessions);
    scored.score = i == 0 ? score : SumOf(*scored.score, score);
  }
  return scored;
}

// The objective that NLopt calls, keeping the best evaluation so far.
class Evaluations {
 public:
  // `countBefore`: evaluations of an earlier stage on other simulations,
  // counted on from.
  Evaluations(std::span<const FitCondition> conditions, const FitSettings& settings,
              const FitCallbacks& callbacks, std::uint64_t countBefore = 0)
      : conditions_(conditions),
        settings_(settings),
        space_(SpaceOf(settings)),
        callbacks_(callbacks),
        scoring_(ScoringOf(conditions, settings)),
        count_(countBefore) {}

  double Evaluate(const std::vector<double>& x, nlopt::opt& search) {
    const std::vector<double> values = space_.Values(x);
    if (callbacks_.stopRequested && callbacks_.stopRequested()) return Stop(search);
    const Scored scored =
        ScoreAt(conditions_, scoring_, settings_, values, callbacks_.stopRequested);
    if (scored.stopped) return Stop(search);
    ++count_;
    double objective = kFailedObjective;
    if (!scored.score) {
      failure_ = scored.failure;
    } else {
      const FitScore& score = *scored.score;
      objective = score.objective;
      if (objective < startBest_) {
        startBest_ = objective;
        startBestEstimate_ = EstimateAt(values, score);
      }
      if (!found_ || objective < best_.score.objective) {
        found_ = true;
        best_ = EstimateAt(values, score);
      }
    }
    if (callbacks_.progress) callbacks_.progress(count_, Best());
    return objective;
  }

  double Stop(nlopt::opt& search) {
    stopped_ = true;
    search.force_stop();
    return kFailedObjective;
  }

  std::uint64_t Count() const { return count_; }
  // A new start of the search: StartBest() forgets the earlier starts.
  void BeginStart() { startBest_ = kFailedObjective; }
  double StartBest() const { return startBest_; }
  std::vector<FitTarget>& Targets() { return scoring_.targets; }
  double Best() const { return found_ ? best_.score.objective : kFailedObjective; }
  bool Stopped() const { return stopped_; }
  // The latest start's best parameters, as the search sees them.
  std::vector<double> StartBestPoint() const { return space_.Point(startBestEstimate_.values); }
  // The latest start's best estimate: its values, texts and score.
  const FitEstimate& StartBestEstimate() const { return startBestEstimate_; }

  FitEstimate Result(FitStatus status) {
    FitEstimate estimate = best_;
    estimate.simulations = settings_.simulations;
    estimate.evaluations = count_;
    estimate.status = stopped_ ? FitStatus::Stopped : found_ ? status : FitStatus::Failed;
    if (!found_) estimate.failure = failure_;
    return estimate;
  }

 private:
  FitEstimate EstimateAt(const std::vector<double>& values, const FitScore& score) const {
    FitEstimate estimate;
    estimate.values = values;
    estimate.texts = ConditionTexts(settings_, values, "");
    estimate.score = score;
    return estimate;
  }

  std::span<const FitCondition> conditions_;
  const FitSettings& settings_;
  SearchSpace space_;
  const FitCallbacks& callbacks_;
  Scoring scoring_;
  std::uint64_t count_ = 0;
  bool found_ = false;
  bool stopped_ = false;
  double startBest_ = kFailedObjective;
  FitEstimate startBestEstimate_;
  FitEstimate best_;
  std::string failure_;
};

struct Stage {
  nlopt::opt search;
  Evaluations* evaluations;
  // What an evaluation threw: NLopt would turn it into a failure of its own,
  // without its words.
  std::exception_ptr error = nullptr;
};

double StageObjective(const std::vector<double>& x, std::vector<double>&, void* data) {
  Stage& stage = *static_cast<Stage*>(data);
  try {
    return stage.evaluations->Evaluate(x, stage.search);
  } catch (...) {
    stage.error = std::current_exception();
    stage.search.force_stop();
    return kFailedObjective;
  }
}

// Runs one stage from x, leaving its best point in x; its result, also when
// it ended early by a stop or by rounding. What an evaluation threw ends the
// stage and is thrown on.
// `box`: the lower and upper corners it searches in.
nlopt::result RunStage(Stage& stage, const std::pair<std::vector<double>, std::vector<double>>& box,
                       std::vector<double>& x) {
  const auto& [low, high] = box;
  stage.search.set_lower_bounds(low);
  stage.search.set_upper_bounds(high);
  stage.search.set_min_objective(StageObjective, &stage);
  double best = 0;
  nlopt::result result = nlopt::FORCED_STOP;
  try {
    result = stage.search.optimize(x, best);
  } catch (const nlopt::forced_stop&) {
    result = nlopt::FORCED_STOP;
  } catch (const nlopt::roundoff_limited&) {
    result = nlopt::ROUNDOFF_LIMITED;
  }
  if (stage.error) std::rethrow_exception(stage.error);
  return result;
}

// The search's point at `values`, each moved inside its range.
std::vector<double> PointInside(const FitSettings& settings, std::vector<double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = std::clamp(values[i], settings.free[i].range.low, settings.free[i].range.high);
  }
  return SpaceOf(settings).Point(values);
}

// Where a fit's search starts: the free parameters' texts.
std::vector<double> StartPoint(const FitSettings& settings) {
  ModelParameters start =
      CheckTexts(settings.texts, settings.simulation.decimalSeparator).parameters;
  std::vector<double> values;
  for (const FreeParameter& parameter : settings.free) values.push_back(start.Value(parameter.id));
  return PointInside(settings, std::move(values));
}

// Where a refit starts: at `values`, each as its text reads back, as the
// simulations take it.
std::vector<double> RefitStartPoint(const FitSettings& settings, std::vector<double> values) {
  const std::string_view separator = settings.simulation.decimalSeparator;
  for (double& value : values) value = TextToDouble(ValueText(value, separator), separator);
  return PointInside(settings, std::move(values));
}

double StandardDeviation(const std::vector<double>& values) {
  const double mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
  double squares = 0;
  for (const double value : values) squares += (value - mean) * (value - mean);
  return values.size() > 1 ? std::sqrt(squares / static_cast<double>(values.size() - 1)) : 0;
}

// A local search (Subplex) from x with at most `budget` evaluations; true
// when it met its tolerances.
bool RunLocal(Evaluations& evaluations, const FitSettings& settings, std::vector<double> x,
              std::uint64_t budget) {
  Stage local{nlopt::opt(nlopt::LN_SBPLX, static_cast<unsigned>(settings.free.size())),
              &evaluations};
  local.search.set_maxeval(static_cast<int>(budget));
  local.search.set_xtol_abs(kStepTolerance);
  local.search.set_ftol_abs(kObjectiveTolerance);
  local.search.set_ftol_rel(kRelativeObjectiveTolerance);
  local.search.set_initial_step(kFirstLocalStep);
  return RunStage(local, SpaceOf(settings).Bounds(), x) != nlopt::MAXEVAL_REACHED;
}

// Whether the polish weighs the dependence statistics: the G² alone does not
// minimise the dependence term, and sessions of one time each have none to
// weigh (the term stays 0, and the data sets would cost a series for each
// of their times).
bool WeighsDependence(const ObservedTimes& data, const FitSettings& settings) {
  return settings.objective != FitObjective::Quantiles && PairsOf(data) > 0;
}

bool WeighsAnyDependence(std::span<const FitCondition> conditions, const FitSettings& settings) {
  return std::any_of(conditions.begin(), conditions.end(), [&](const FitCondition& condition) {
    return WeighsDependence(condition.data, settings);
  });
}

// Has `target` weigh the dependence statistics by their covariance over
// kDependenceReplicates data sets simulated at the search's estimate, each
// designed like the data. Bartlett's formula gives the autocorrelations'
// covariance from the data alone, but not that of the cross moments, which
// add what the autocorrelations miss of c1. Weights fixed for the whole
// polish keep its objective as smooth as the simulations. Where the
// estimate's reactions fail, the autocorrelations stay weighed as before.
// The data sets draw from kDependenceSeed, not from the fit's seed: the
// covariance's own error moves the term by about 7 % (400 data sets, 40
// statistics), hundreds of units on data the model misfits, and fits of the
// same data with other seeds would minimise objectives that differ by that.
void WeighDependence(const ObservedTimes& data, const FitSettings& settings,
                     const FitCallbacks& callbacks, const ParameterTexts& searched,
                     FitTarget& target) {
  if (!WeighsDependence(data, settings)) return;
  // The data's sessions repeated kDependenceReplicates times, in order.
  const std::vector<std::int64_t> lengths = DesignLike(data, kDependenceReplicates * data.Trials());
  SimulationSettings simulation = settings.simulation;
  simulation.seed = kDependenceSeed;
  SimulatedTimes made = SimulateSessions(searched, lengths, simulation, callbacks.stopRequested);
  if (made.failure || made.stopped) return;  // a stop ends the polish at its first evaluation
  std::vector<std::vector<std::vector<double>>> replicates(kDependenceReplicates);
  for (std::size_t i = 0; i < made.sessions.size(); ++i) {
    replicates[i / data.sessions.size()].push_back(std::move(made.sessions[i]));
  }
  target.WeighDependence(std::move(replicates));
}

// Each condition's target, weighing the dependence statistics at its texts
// at `values`.
std::vector<FitTarget> WeighedTargets(std::span<const FitCondition> conditions,
                                      const FitSettings& settings, const FitCallbacks& callbacks,
                                      const std::vector<double>& values) {
  std::vector<FitTarget> targets = TargetsOf(conditions, settings);
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    WeighDependence(conditions[i].data, settings, callbacks,
                    ConditionTexts(settings, values, conditions[i].name), targets[i]);
  }
  return targets;
}

// The search's estimate refined by a local search on more simulations. A
// reaction whose passes change with a parameter changes its time by a whole
// step, so the objective is rough on a small scale, and a search can settle
// in a dip of that roughness. More simulations smooth it (in steps of 0.1 %
// of c1, the objective jittered by 0.46 on 20000 reactions, 0.17 on 80000);
// searching on them throughout would cost their factor at every evaluation.
// A stop ends the fit with the search's estimate.
// `searched`: the estimate polished, whose evaluations `countBefore` counts;
// `weighed`: the targets, weighed at it (WeighedTargets).
FitEstimate Polished(std::span<const FitCondition> conditions, const FitSettings& settings,
                     const FitCallbacks& callbacks, std::uint64_t countBefore,
                     const FitEstimate& searched, const std::vector<FitTarget>& weighed) {
  FitSettings fine = settings;
  fine.simulations = settings.simulations * kPolishSimulationsFactor;
  Evaluations polish(conditions, fine, callbacks, countBefore);
  polish.Targets() = weighed;
  const auto budget = static_cast<std::uint64_t>(settings.evaluations * kPolishEvaluationsShare);
  const bool converged = RunLocal(polish, fine, SpaceOf(settings).Point(searched.values),
                                  std::max<std::uint64_t>(budget, 1));
  if (polish.Stopped()) {
    FitEstimate stopped = searched;
    stopped.evaluations = polish.Count();
    stopped.status = FitStatus::Stopped;
    return stopped;
  }
  return polish.Result(converged ? FitStatus::Converged : FitStatus::EvaluationLimit);
}

// Local searches from `point`: one, then afresh from the latest start's best
// point while that improves, within `budget` evaluations, since a simplex
// search may settle on a ridge short of its minimum.
// Whether one met its tolerances; nullopt when stopped.
std::optional<bool> Refine(Evaluations& evaluations, const FitSettings& settings,
                           std::vector<double> point, std::uint64_t budget) {
  const std::uint64_t first = evaluations.Count();
  const auto left = [&] {
    return budget - std::min<std::uint64_t>(evaluations.Count() - first, budget);
  };
  bool converged = false;
  double before = 0;
  do {
    before = evaluations.StartBest();
    converged |= RunLocal(evaluations, settings, point, left());
    if (evaluations.Stopped()) return std::nullopt;
    point = evaluations.StartBestPoint();
  } while (left() > 0 && evaluations.StartBest() < before - kObjectiveTolerance);
  return converged;
}

// Start `start` of `starts`: a global stage (CRS2) drawing its points from
// a stream of its own, over the whole box but for A, whose range the starts
// divide among them (SearchSpace::SliceOfA), then local searches over the
// whole box from its best point and, in the first start, from `startPoint`,
// sharing half of what is left of `settings.evaluations`: the global
// stage may miss a narrow valley that the start values lie in. Then Refine
// with the rest. Whether a local search met its tolerances; nullopt when
// stopped.
std::optional<bool> SearchOnce(Evaluations& evaluations, const FitSettings& settings,
                               const std::vector<double>& startPoint, std::uint32_t start,
                               std::uint32_t starts) {
  const std::uint64_t first = evaluations.Count();
  std::vector<std::vector<double>> localStarts;
  if (start == 0) localStarts.push_back(startPoint);
  // CRS2 draws its points from NLopt's generator: seeded, the search repeats.
  nlopt::srand(start == 0
                   ? settings.simulation.seed
                   : MixedWord(settings.simulation.seed + start, 0x7feb352du, 15, 0x846ca68bu));
  if (settings.global) {
    const auto box = SpaceOf(settings).SliceOfA(start, starts);
    std::vector<double> x = startPoint;
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::clamp(x[i], box.first[i], box.second[i]);
    Stage global{nlopt::opt(nlopt::GN_CRS2_LM, static_cast<unsigned>(settings.free.size())),
                 &evaluations};
    global.search.set_maxeval(static_cast<int>(settings.evaluations * kGlobalShare));
    RunStage(global, box, x);
    if (evaluations.Stopped()) return std::nullopt;
    localStarts.insert(localStarts.begin(), x);
  }
  const auto left = [&] {
    const std::uint64_t used = evaluations.Count() - first;
    return settings.evaluations - std::min<std::uint64_t>(used, settings.evaluations);
  };
  bool converged = false;
  const std::uint64_t sharedByStarts = left() / 2;
  for (std::size_t i = 0; i < localStarts.size() && left() > 0; ++i) {
    converged |= RunLocal(evaluations, settings, localStarts[i],
                          std::max<std::uint64_t>(sharedByStarts / localStarts.size(), 1));
    if (evaluations.Stopped()) return std::nullopt;
  }
  if (left() == 0 || evaluations.StartBest() >= kFailedObjective) return converged;
  const std::optional<bool> refined =
      Refine(evaluations, settings, evaluations.StartBestPoint(), left());
  if (!refined) return std::nullopt;
  return converged || *refined;
}

// The search of a refit from `startPoint`: local searches alone, then the
// polish.
FitEstimate LocalFit(std::span<const FitCondition> conditions, const FitSettings& settings,
                     const FitCallbacks& callbacks, const std::vector<double>& startPoint) {
  Evaluations evaluations(conditions, settings, callbacks);
  const std::optional<bool> met = SearchOnce(evaluations, settings, startPoint, 0, 1);
  if (!met) return evaluations.Result(FitStatus::Stopped);
  FitEstimate searched =
      evaluations.Result(*met ? FitStatus::Converged : FitStatus::EvaluationLimit);
  if (!searched.Estimated()) return searched;
  return Polished(conditions, settings, callbacks, evaluations.Count(), searched,
                  WeighedTargets(conditions, settings, callbacks, searched.values));
}

// The standard deviation of the objective at `estimate` over the fit's seed
// and kJitterSeeds others: of the search's objective, or given the polish's
// targets, of the polish's, on its simulations. nullopt when stopped.
std::optional<double> Jitter(std::span<const FitCondition> conditions, const FitSettings& settings,
                             const FitCallbacks& callbacks, const FitEstimate& estimate,
                             const std::vector<FitTarget>* polished = nullptr) {
  std::vector<double> objectives{estimate.score.objective};
  for (std::uint32_t j = 1; j <= kJitterSeeds; ++j) {
    FitSettings other = settings;
    other.simulation.seed = settings.simulation.seed + MixedWord(j, 0x68e31da4u, 15, 0xb5297a4du);
    if (polished) other.simulations = settings.simulations * kPolishSimulationsFactor;
    const Scoring scoring{polished ? *polished : TargetsOf(conditions, other),
                          DesignsOf(conditions, other)};
    const Scored scored =
        ScoreAt(conditions, scoring, other, estimate.values, callbacks.stopRequested);
    if (scored.stopped) return std::nullopt;
    if (scored.score) objectives.push_back(scored.score->objective);
  }
  return StandardDeviation(objectives);
}

// Where the polish starts: a refined start's end and the targets weighed at it.
struct PolishStart {
  std::size_t candidate = 0;
  std::vector<FitTarget> weighed;
};

// The refined starts' end with the least polishing objective, each scored on
// the polish's simulations with the dependence statistics weighed at it, as
// the polish would weigh them. The polish's statistics may rank the basins
// otherwise than the search's: on rr98's participant nh under the speed
// instruction, a start at A = 0.2 s ended 19 in the search's objective and
// another at A = 0.04 s 31, but polished, the second ended near 1000 and
// the first near 1850. nullopt when stopped.
std::optional<PolishStart> ChoosePolishStart(std::span<const FitCondition> conditions,
                                             const FitSettings& settings,
                                             const FitCallbacks& callbacks,
                                             const std::vector<FitEstimate>& candidates) {
  const auto weighedAt = [&](std::size_t i) {
    return WeighedTargets(conditions, settings, callbacks, candidates[i].values);
  };
  if (candidates.size() < 2 || !WeighsAnyDependence(conditions, settings)) {
    return PolishStart{0, weighedAt(0)};
  }
  PolishStart best{0, {}};
  double least = kFailedObjective;
  FitSettings fine = settings;
  fine.simulations = settings.simulations * kPolishSimulationsFactor;
  const std::vector<std::vector<std::int64_t>> designs = DesignsOf(conditions, fine);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    Scoring scoring{weighedAt(i), designs};
    const Scored scored =
        ScoreAt(conditions, scoring, settings, candidates[i].values, callbacks.stopRequested);
    if (scored.stopped) return std::nullopt;
    if (scored.score && (best.weighed.empty() || scored.score->objective < least)) {
      least = scored.score->objective;
      best = {i, std::move(scoring.targets)};
    }
  }
  if (best.weighed.empty()) best.weighed = weighedAt(0);
  return best;
}

// The places in settings.free of the parameters whose estimate lies at a bound.
std::vector<std::size_t> AtBoundPlaces(const FitSettings& settings,
                                       const std::vector<double>& values) {
  std::vector<std::size_t> atBound;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const FreeParameter& parameter = settings.free[i];
    const double low = ParameterCoordinate(parameter, parameter.range.low);
    const double high = ParameterCoordinate(parameter, parameter.range.high);
    const double x = ParameterCoordinate(parameter, values[i]);
    const double margin = kAtBoundShare * (high - low);
    if (x <= low + margin || x >= high - margin) atBound.push_back(i);
  }
  return atBound;
}

// The seed of the data of the condition at `condition` in a replicate whose
// data seed is `dataSeed`: that seed for the first, so that a fit of one
// data set is bootstrapped on the data it always was, and one far from it
// for each other.
std::uint32_t ConditionDataSeed(std::uint32_t dataSeed, std::size_t condition) {
  return dataSeed + MixedWord(static_cast<std::uint32_t>(condition), 0x4f1bbcddu, 15, 0x165667b1u);
}

// A number for a sentence: the row has it in full.
std::string FourDigits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

double StudentT975(std::uint32_t freedom) {
  static constexpr double kTable[] = {12.7062047, 4.3026527, 3.1824463, 2.7764451, 2.5705818,
                                      2.4469119,  2.3646243, 2.3060041, 2.2621572};
  if (freedom <= std::size(kTable)) return kTable[freedom - 1];
  // The Cornish-Fisher expansion about the normal quantile z, in powers of
  // 1 / freedom.
  constexpr double z = 1.959963984540054;
  constexpr double z2 = z * z;
  const double n = freedom;
  return z + z * (z2 + 1) / (4 * n) + z * ((5 * z2 + 16) * z2 + 3) / (96 * n * n) +
         z * (((3 * z2 + 19) * z2 + 17) * z2 - 15) / (384 * n * n * n) +
         z * ((((79 * z2 + 776) * z2 + 1482) * z2 - 1920) * z2 - 945) / (92160 * n * n * n * n);
}

std::string_view FitStatusText(FitStatus status) {
  switch (status) {
    case FitStatus::Converged:
      return "converged";
    case FitStatus::StartsDisagree:
      return "starts disagree";
    case FitStatus::EvaluationLimit:
      return "evaluation limit";
    case FitStatus::Stopped:
      return "stopped";
    case FitStatus::Failed:
      return "failed";
  }
  return "";
}

std::string FitEstimate::StatusLine() const {
  switch (status) {
    case FitStatus::Failed:
      return "failed: " + failure;
    case FitStatus::StartsDisagree: {
      char text[240];
      std::snprintf(text, sizeof text,
                    "starts disagree: the best two ended %.3g apart in objective (agreement: "
                    "below %.3g, the objective's jitter across simulation seeds or %g, whichever "
                    "is more); try more --starts or --evaluations",
                    StartGap(), StartTolerance(), kStartsAgreement);
      return text;
    }
    default:
      return std::string(FitStatusText(status));
  }
}

double FitEstimate::StartGap() const {
  if (startObjectives.size() < 2) return 0;
  std::vector<double> sorted = startObjectives;
  std::partial_sort(sorted.begin(), sorted.begin() + 2, sorted.end());
  return sorted[1] - sorted[0];
}

double FitEstimate::StartSpread() const {
  if (startObjectives.empty()) return 0;
  const auto [least, most] = std::minmax_element(startObjectives.begin(), startObjectives.end());
  return *most - *least;
}

std::string FitEstimate::FailureLine() const {
  return "no parameter set in the bounds gave reactions for every session: " + failure;
}

RangeDefaults RangeDefaultsFor(const ObservedTimes& data, const ParameterTexts& texts,
                               std::string_view decimalSeparator) {
  RangeDefaults defaults{.leastTime = std::numeric_limits<double>::infinity(),
                         .m = CheckTexts(texts, decimalSeparator).parameters.M};
  for (const double time : data.ScoredTimes()) {
    defaults.leastTime = std::min(defaults.leastTime, time);
  }
  return defaults;
}

std::vector<ParameterId> AtBound(const FitSettings& settings, const std::vector<double>& values) {
  std::vector<ParameterId> atBound;
  for (const std::size_t place : AtBoundPlaces(settings, values)) {
    atBound.push_back(settings.free[place].id);
  }
  return atBound;
}

std::vector<std::string> AtBoundLabels(const FitSettings& settings,
                                       const std::vector<double>& values) {
  std::vector<std::string> atBound;
  for (const std::size_t place : AtBoundPlaces(settings, values)) {
    atBound.push_back(FreeLabel(settings.free[place]));
  }
  return atBound;
}

std::vector<std::string> AtBoundNotes(const FitSettings& settings, const FitEstimate& estimate,
                                      const BoundOptionNames& names) {
  std::vector<std::string> notes;
  for (const std::size_t i : AtBoundPlaces(settings, estimate.values)) {
    const ParameterId id = settings.free[i].id;
    const ParameterRange& range = settings.free[i].range;
    const bool upper = estimate.values[i] - range.low > range.high - estimate.values[i];
    const std::string label = FreeLabel(settings.free[i]);
    std::string note = label + " = " + FourDigits(estimate.values[i]) + " is at its " +
                       (upper ? "upper" : "lower") + " bound " +
                       FourDigits(upper ? range.high : range.low) + ": ";
    if (id == ParameterId::Acrit && upper) {
      note +=
          "the shortest scored time caps it (no reaction is shorter than A); if that time is an "
          "anticipation, leave the times below a cut unscored with " +
          names.minTime;
    } else {
      note += "the data may want it beyond; widen its range with " + names.bounds + " " +
              std::string(ParameterLabel(id)) + "=LOW:HIGH, or fix it";
    }
    notes.push_back(note);
  }
  return notes;
}

InformationCriteria CriteriaOf(double g2, std::size_t freeParameters, std::uint64_t scoredTimes) {
  const auto k = static_cast<double>(freeParameters);
  return {.aic = g2 + 2 * k, .bic = g2 + k * std::log(static_cast<double>(scoredTimes))};
}

ParameterTexts ConditionTexts(const FitSettings& settings, const std::vector<double>& values,
                              std::string_view condition) {
  ParameterTexts texts = settings.texts;
  for (std::size_t i = 0; i < settings.free.size(); ++i) {
    const FreeParameter& parameter = settings.free[i];
    if (!parameter.condition.empty() && parameter.condition != condition) continue;
    texts.Set(parameter.id, ValueText(values[i], settings.simulation.decimalSeparator));
  }
  return texts;
}

FitEstimate Fit(const ObservedTimes& data, const FitSettings& settings,
                const FitCallbacks& callbacks) {
  const FitCondition whole[] = {{.name = "", .data = data}};
  return Fit(whole, settings, callbacks);
}

FitEstimate Fit(std::span<const FitCondition> conditions, const FitSettings& settings,
                const FitCallbacks& callbacks) {
  const std::vector<double> startPoint = StartPoint(settings);
  if (!settings.global) return LocalFit(conditions, settings, callbacks, startPoint);
  FitSettings exploring = settings;
  exploring.simulations =
      std::max<std::uint64_t>(settings.simulations / kExploringSimulationsDivisor, 1);
  Evaluations explored(conditions, exploring, callbacks);
  std::vector<std::pair<double, std::vector<double>>> ends;  // each start's best
  for (std::uint32_t start = 0; start < StartsOf(settings); ++start) {
    explored.BeginStart();
    if (!SearchOnce(explored, exploring, startPoint, start, StartsOf(settings))) {
      return explored.Result(FitStatus::Stopped);
    }
    if (explored.StartBest() < kFailedObjective) {
      ends.emplace_back(explored.StartBest(), explored.StartBestPoint());
    }
  }
  if (ends.empty()) return explored.Result(FitStatus::Failed);
  std::stable_sort(ends.begin(), ends.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  ends.resize(std::min(ends.size(), kRefinedStarts));
  Evaluations refined(conditions, settings, callbacks, explored.Count());
  std::vector<double> startObjectives;
  std::vector<FitEstimate> candidates;  // each refined start's best
  bool converged = false;
  const auto budget = static_cast<std::uint64_t>(settings.evaluations * kPolishEvaluationsShare);
  for (const auto& [objective, point] : ends) {
    refined.BeginStart();
    const std::optional<bool> met =
        Refine(refined, settings, point, std::max<std::uint64_t>(budget, 1));
    if (!met) return refined.Result(FitStatus::Stopped);
    startObjectives.push_back(refined.StartBest());
    if (refined.StartBest() <= refined.Best()) converged = *met;
    if (refined.StartBest() < kFailedObjective) candidates.push_back(refined.StartBestEstimate());
  }
  if (candidates.empty()) return refined.Result(FitStatus::Failed);
  FitEstimate searched =
      refined.Result(converged ? FitStatus::Converged : FitStatus::EvaluationLimit);
  const std::optional<double> searchJitter = Jitter(conditions, settings, callbacks, searched);
  const std::optional<PolishStart> chosen =
      ChoosePolishStart(conditions, settings, callbacks, candidates);
  if (!searchJitter || !chosen) return refined.Result(FitStatus::Stopped);
  FitEstimate& polishFrom = candidates[chosen->candidate];
  polishFrom.simulations = settings.simulations;
  polishFrom.status = searched.status;
  FitEstimate estimate =
      Polished(conditions, settings, callbacks, refined.Count(), polishFrom, chosen->weighed);
  estimate.startObjectives = std::move(startObjectives);
  estimate.searchJitter = *searchJitter;
  if (estimate.Estimated()) {
    const std::optional<double> jitter =
        Jitter(conditions, settings, callbacks, estimate, &chosen->weighed);
    if (jitter)
      estimate.objectiveJitter = *jitter;
    else
      estimate.status = FitStatus::Stopped;
  }
  if (estimate.status == FitStatus::Converged && !estimate.StartsAgree()) {
    estimate.status = FitStatus::StartsDisagree;
  }
  return estimate;
}

std::vector<std::vector<double>> FittedSessions(const ObservedTimes& data,
                                                const FitSettings& settings,
                                                const FitEstimate& estimate) {
  const SimulatedTimes simulated =
      SimulateSessions(estimate.texts, DesignLike(data, estimate.simulations), settings.simulation);
  return data.ScoredPart(simulated.sessions);
}

std::vector<double> FittedTimes(const ObservedTimes& data, const FitSettings& settings,
                                const FitEstimate& estimate) {
  std::vector<double> times;
  for (const std::vector<double>& session : FittedSessions(data, settings, estimate)) {
    times.insert(times.end(), session.begin(), session.end());
  }
  return times;
}

std::uint64_t FitMemoryBytes(const ObservedTimes& data, std::uint64_t simulations) {
  // A simulated time, and its deviation while the dependence statistics are
  // taken (16 bytes); a session's lists, with what the allocator adds.
  constexpr long double kSessionBytes = 80;
  const auto bytes = [&data](long double copies, long double timeBytes) {
    return copies * (timeBytes * static_cast<long double>(data.Count()) +
                     kSessionBytes * static_cast<long double>(data.sessions.size()));
  };
  const long double polish = bytes(
      static_cast<long double>(DesignCopies(data.Count(), kPolishSimulationsFactor * simulations)),
      16);
  // The data sets that weigh the dependence statistics are held whole, and
  // their statistics taken one at a time.
  const long double weighing = bytes(kDependenceReplicates, 8);
  return static_cast<std::uint64_t>(
      std::min<long double>(std::max(polish, weighing), std::numeric_limits<std::uint64_t>::max()));
}

void CheckFitMemory(const ObservedTimes& data, std::uint64_t simulations) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageBytes = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageBytes <= 0) return;  // unknown: the allocator will tell
  const auto memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageBytes);
  const std::uint64_t needed = FitMemoryBytes(data, simulations);
  if (needed <= memory) return;
  const auto gibibytes = [](std::uint64_t count) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(count) / (1ull << 30));
    return std::string(text);
  };
  throw FitSizeError("a fit of " + std::to_string(data.Count()) + " times simulating at least " +
                     std::to_string(simulations) + " reactions an evaluation would hold about " +
                     gibibytes(needed) + " of simulated times at once (16 bytes a reaction, " +
                     std::to_string(kPolishSimulationsFactor) +
                     " times as many while polishing), more than the " + gibibytes(memory) +
                     " of memory here: simulate fewer");
}

ParameterSpread RefitSpread(const std::vector<double>& refits, double estimate,
                            const ParameterRange& range) {
  if (refits.empty()) return {};
  const double standardError = StandardDeviation(refits);
  const double halfWidth =
      refits.size() > 1 ? StudentT975(static_cast<std::uint32_t>(refits.size() - 1)) * standardError
                        : 0;
  return {standardError, std::max(estimate - halfWidth, range.low),
          std::min(estimate + halfWidth, range.high)};
}

ReplicateSeeds SeedsOfReplicate(std::uint32_t fitSeed, std::uint32_t replicate) {
  // Other constants than those of series and sweep points, so that no
  // replicate's sessions repeat those the fit simulates with.
  return {.data = fitSeed + MixedWord(replicate + 1, 0x9e3779b1u, 15, 0x2c1b3c6du),
          .fit = fitSeed + MixedWord(replicate + 1, 0x21f0aaadu, 15, 0x735a2d97u)};
}

ReplicateData SimulateReplicate(std::span<const FitCondition> conditions,
                                const FitSettings& settings, const FitEstimate& estimate,
                                std::uint32_t replicate,
                                const std::function<bool()>& stopRequested) {
  const std::uint32_t dataSeed = SeedsOfReplicate(settings.simulation.seed, replicate).data;
  ReplicateData made;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    SimulationSettings simulation = settings.simulation;
    simulation.seed = ConditionDataSeed(dataSeed, i);
    simulation.seriesDraws = true;  // as series makes data; see the header
    SimulatedTimes synthetic =
        SimulateSessions(ConditionTexts(settings, estimate.values, conditions[i].name),
                         DesignLike(conditions[i].data, 0), simulation, stopRequested);
    made.stopped = synthetic.stopped;
    made.failed = synthetic.failure.has_value();
    if (made.stopped || made.failed) {
      made.conditions.clear();
      return made;
    }
    conditions[i].data.Unscore(synthetic.sessions);  // the data's pattern of scored trials
    made.conditions.push_back({.sessions = std::move(synthetic.sessions)});
  }
  return made;
}

BootstrapResult Bootstrap(const ObservedTimes& data, const FitSettings& settings,
                          const FitEstimate& estimate, std::uint32_t replicates,
                          const std::function<void(std::uint32_t done)>& progress,
                          const std::function<bool()>& stopRequested) {
  const FitCondition whole[] = {{.name = "", .data = data}};
  return Bootstrap(whole, settings, estimate, replicates, progress, stopRequested);
}

BootstrapResult Bootstrap(std::span<const FitCondition> conditions, const FitSettings& settings,
                          const FitEstimate& estimate, std::uint32_t replicates,
                          const std::function<void(std::uint32_t done)>& progress,
                          const std::function<bool()>& stopRequested) {
  FitSettings refit = settings;
  refit.texts = estimate.texts;
  refit.global = false;
  const std::vector<double> from = RefitStartPoint(refit, estimate.values);
  std::vector<std::vector<double>> values(settings.free.size());
  BootstrapResult result;
  for (std::uint32_t replicate = 0; replicate < replicates && !result.stopped; ++replicate) {
    const ReplicateData synthetic =
        SimulateReplicate(conditions, settings, estimate, replicate, stopRequested);
    result.stopped = synthetic.stopped;
    if (result.stopped) break;
    FitEstimate refitted;
    if (synthetic.failed) {
      refitted.status = FitStatus::Failed;
    } else {
      std::vector<FitCondition> refitConditions;
      for (std::size_t i = 0; i < conditions.size(); ++i) {
        refitConditions.push_back({.name = conditions[i].name, .data = synthetic.conditions[i]});
      }
      refit.simulation.seed = SeedsOfReplicate(settings.simulation.seed, replicate).fit;
      refitted = LocalFit(refitConditions, refit, {.stopRequested = stopRequested}, from);
    }
    result.stopped = refitted.status == FitStatus::Stopped;
    if (refitted.status == FitStatus::Failed) {
      ++result.failed;
    } else if (!result.stopped) {
      ++result.replicates;
      for (std::size_t i = 0; i < values.size(); ++i) values[i].push_back(refitted.values[i]);
    }
    if (progress) progress(replicate + 1);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    result.spreads.push_back(RefitSpread(values[i], estimate.values[i], settings.free[i].range));
  }
  return result;
}

}  // namespace inhibition::study
