#pragma once

// Fits the free parameters to observed reaction times by simulation:
// several starts, each a global search (NLopt's CRS2 with local mutation)
// and local ones (Subplex) from its best point, on a quarter of the
// simulations; local searches from the best three starts' ends on all of
// them; then a polishing local search from the best point on more
// simulations. All move in SearchSpace's coordinates inside the ranges, and
// each evaluation simulates sessions designed like the data with the same
// seed.
// Also a parametric bootstrap of the estimate.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "study/common/parameter_texts.h"
#include "study/engine/simulated_sessions.h"
#include "study/fit/fit_data.h"
#include "study/fit/fit_objective.h"
#include "study/fit/fit_space.h"

namespace inhibition::study {

inline constexpr std::uint64_t kDefaultFitSimulations = 20000;
// Evaluations of each start's two stages unless told otherwise.
inline constexpr std::uint32_t kDefaultFitEvaluations = 500;
// The global stage's share of them, when it runs.
inline constexpr double kGlobalShare = 0.6;
// The polishing search after them: its simulations per evaluation, as a
// multiple of theirs, and its evaluations at most, as a share of theirs.
inline constexpr std::uint64_t kPolishSimulationsFactor = 4;
inline constexpr double kPolishEvaluationsShare = 1.0 / 3;
// The data sets that give the polish the covariance of the dependence
// statistics: ten for each of the kDependenceStatistics (Hartlap's factor,
// 0.90 here, corrects the bias of the covariance's inverse), and for 2000
// times as many reactions as ten polishing evaluations simulate.
inline constexpr std::size_t kDependenceReplicates = 400;
// Independent starts of the search, each with its own global stage on a
// quarter of the simulations; the best kRefinedStarts of them are refined.
inline constexpr std::uint32_t kDefaultFitStarts = 8;
inline constexpr std::uint32_t kMostFitStarts = 100;
// The best starts refined on the full simulations, each by local searches of
// at most kPolishEvaluationsShare of `evaluations`.
inline constexpr std::size_t kRefinedStarts = 3;
// The exploring starts simulate a share of the simulations, 1 in this: their
// task is to find the basins, which differ by far more than the coarser
// jitter.
inline constexpr std::uint64_t kExploringSimulationsDivisor = 4;
// Simulation seeds beyond the fit's own at which the objective is taken
// again to measure its jitter.
inline constexpr std::uint32_t kJitterSeeds = 4;
// How far, in objective units, the best two starts may end apart for the
// search to count as converged: the objective's jitter across simulation
// seeds at the estimate (FitEstimate::searchJitter), and at least this,
// about its jitter between neighbouring parameter sets on one seed
// (simulated reactions gain or lose whole steps).
inline constexpr double kStartsAgreement = 1.0;

struct FitSettings {
  std::vector<FreeParameter> free;
  // Every parameter's text; those of the free parameters give the values the
  // search starts from (moved inside their ranges).
  ParameterTexts texts;
  SimulationSettings simulation;
  std::uint64_t simulations = kDefaultFitSimulations;  // at least this many reactions
  // Each start's two stages together; the global stage takes kGlobalShare
  // when it runs. The refinement of each of the best starts and the
  // polishing search take up to kPolishEvaluationsShare of this each beyond
  // them.
  std::uint32_t evaluations = kDefaultFitEvaluations;
  bool global = true;  // false: the local search alone, from the start values
  // Each start runs the whole search (global and local stages, with
  // `evaluations`) from a stream of its own on a quarter of the
  // simulations; the best three are refined on all of them, and the best of
  // those polished.
  std::uint32_t starts = kDefaultFitStarts;
  FitObjective objective = FitObjective::QuantilesAndDependence;
  // The factor that rescaled the start texts and default ranges to the
  // data's time unit (1: as given).
  double timeScale = 1;
};

// The starts a search of `settings` makes: one for a refit without the
// global stage.
inline std::uint32_t StartsOf(const FitSettings& settings) {
  return settings.global ? std::max(settings.starts, 1u) : 1;
}

struct FitCallbacks {
  // After every evaluation: the evaluations so far and the least objective.
  std::function<void(std::uint64_t evaluations, double bestObjective)> progress = {};
  // Asked during every evaluation; true ends the fit with the best estimate so far.
  std::function<bool()> stopRequested = {};
};

enum class FitStatus {
  Converged,        // a local search met its tolerances, and the starts agree
  StartsDisagree,   // converged, but the best two starts ended kStartsAgreement apart or more
  EvaluationLimit,  // the evaluations ran out first
  Stopped,          // on request
  Failed,           // no evaluation gave reactions for every session
};
std::string_view FitStatusText(FitStatus status);

struct FitEstimate {
  std::vector<double> values;  // of the free parameters, in their order
  // Every parameter's text at the estimate; in a joint fit, those whose
  // values are the conditions' own keep the start texts (ConditionTexts).
  ParameterTexts texts;
  FitScore score;
  // The least reactions simulated for the score: the polishing search's, or
  // the search's when the fit ended before it.
  std::uint64_t simulations = 0;
  std::uint64_t evaluations = 0;
  FitStatus status = FitStatus::Converged;
  std::string failure;  // with Failed: why the latest evaluation failed
  // The least objective of each refined start, on the search's simulations,
  // best exploring start first.
  std::vector<double> startObjectives;
  // The standard deviation of the objective at the estimate across the
  // fit's simulation seed and four others: of the search's objective at its
  // estimate, and of the reported (polished) one, with the dependence
  // statistics weighed afresh for each seed. 0 for a refit.
  double searchJitter = 0;
  double objectiveJitter = 0;

  // Whether the search ended with an estimate to report: not stopped, not failed.
  bool Estimated() const { return status != FitStatus::Stopped && status != FitStatus::Failed; }
  // How far the second best start ended above the best (0 with one start).
  double StartGap() const;
  // How far the worst start ended above the best.
  double StartSpread() const;
  // How near the best two starts must end to agree.
  double StartTolerance() const { return std::max(kStartsAgreement, searchJitter); }
  bool StartsAgree() const { return StartGap() < StartTolerance(); }
  // The status as the row shows it: "failed: " and why, for a failed fit.
  std::string StatusLine() const;
  // The one line that tells why a failed fit has no estimate.
  std::string FailureLine() const;
};

// How near a bound, as a share of the range's width on the search's scale
// (the logarithm, for all but y0), an estimate counts as at it.
inline constexpr double kAtBoundShare = 0.01;

// The free parameters whose estimate in `values` lies at a bound, in order.
std::vector<ParameterId> AtBound(const FitSettings& settings, const std::vector<double>& values);
// The same named by FreeLabel, "c1[speed]".
std::vector<std::string> AtBoundLabels(const FitSettings& settings,
                                       const std::vector<double>& values);

// How a front end names the options that a note of a bound points to:
// "--bounds" and "--min-time" on the command line.
struct BoundOptionNames {
  std::string bounds;
  std::string minTime;
};

// A line for each free parameter at a bound: which bound, and what a
// researcher can do about it.
std::vector<std::string> AtBoundNotes(const FitSettings& settings, const FitEstimate& estimate,
                                      const BoundOptionNames& names);

// The G²'s information criteria with k free parameters and n scored times,
// for comparing fits on the same bins: G² + 2k and G² + k ln n.
struct InformationCriteria {
  double aic = 0;
  double bic = 0;
};
InformationCriteria CriteriaOf(double g2, std::size_t freeParameters, std::uint64_t scoredTimes);

// What the default ranges of the free parameters follow: the data's
// shortest time, and M's value as `texts` give it.
RangeDefaults RangeDefaultsFor(const ObservedTimes& data, const ParameterTexts& texts,
                               std::string_view decimalSeparator);

// Runs the search; the same data, settings and seed give the same estimate
// whatever the jobs.
FitEstimate Fit(const ObservedTimes& data, const FitSettings& settings,
                const FitCallbacks& callbacks = {});

// One data set of a joint fit: the condition's text, which names the free
// parameters that are its own (FreeParameter::condition), and its times.
struct FitCondition {
  std::string name;
  const ObservedTimes& data;
};

// The texts that condition `condition` simulates with at `values`: the
// shared free parameters' and its own, the others from settings.texts. With
// every parameter shared, the texts of a fit of one data set.
ParameterTexts ConditionTexts(const FitSettings& settings, const std::vector<double>& values,
                              std::string_view condition);

// One search of all `conditions` at once: each evaluation simulates every
// condition at its texts, designed like its data with the same seed, and
// sums their scores; each condition's dependence statistics are weighed at
// its own texts. A fit of one data set is that of its one condition.
FitEstimate Fit(std::span<const FitCondition> conditions, const FitSettings& settings,
                const FitCallbacks& callbacks = {});

// A fit larger than memory can hold.
class FitSizeError : public StudyErrorOf<StudyError::Cause::Input> {
 public:
  using StudyErrorOf::StudyErrorOf;
};

// The bytes that a fit's simulated times take at once at most: the
// polishing search's, kPolishSimulationsFactor times `simulations`, or the
// data sets that weigh its dependence statistics, whichever are more.
std::uint64_t FitMemoryBytes(const ObservedTimes& data, std::uint64_t simulations);
// Throws FitSizeError when FitMemoryBytes is beyond the machine's memory: a
// fit that could never finish is refused before it starts.
void CheckFitMemory(const ObservedTimes& data, std::uint64_t simulations);

// The sessions that the objective compared at the estimate: as many as
// estimate.simulations asks, each cut to the places of the data's scored
// trials.
std::vector<std::vector<double>> FittedSessions(const ObservedTimes& data,
                                                const FitSettings& settings,
                                                const FitEstimate& estimate);
// Their times, all in one list.
std::vector<double> FittedTimes(const ObservedTimes& data, const FitSettings& settings,
                                const FitEstimate& estimate);

// How far each free parameter's estimate moves between data sets.
struct ParameterSpread {
  double standardError = 0;  // the standard deviation of the refitted estimates
  // The 95 % interval: the estimate give or take StudentT975(refits - 1)
  // standard errors, within the parameter's range.
  double low = 0;
  double high = 0;
};

// The 0.975 quantile of Student's t with `freedom` (at least 1) degrees of
// freedom: from a table up to 9, within 1e-5 of it beyond.
double StudentT975(std::uint32_t freedom);

// The spread of a parameter's refitted values about its estimate. Percentile
// intervals would need hundreds of refits: from ten they held the truth in
// only 53-76 % of the recovery study's fits, these in 81-92 %.
ParameterSpread RefitSpread(const std::vector<double>& refits, double estimate,
                            const ParameterRange& range);

// The fewest replicates of a bootstrap: one refit has no spread, and t(0.975,
// 0) no value.
inline constexpr std::uint32_t kFewestBootstrapReplicates = 2;

struct BootstrapResult {
  std::vector<ParameterSpread> spreads;  // of the free parameters, in their order
  std::uint32_t replicates = 0;          // refitted, without the failed ones
  std::uint32_t failed = 0;
  bool stopped = false;
};

// The seeds of replicate `replicate` of a bootstrap: of its synthetic data
// set, and of the simulations of its refit.
struct ReplicateSeeds {
  std::uint32_t data = 0;
  std::uint32_t fit = 0;
};
ReplicateSeeds SeedsOfReplicate(std::uint32_t fitSeed, std::uint32_t replicate);

// The synthetic data of one replicate of a bootstrap: each condition's
// sessions, in the order of the conditions; none when a condition's
// reactions failed or the simulation was stopped.
struct ReplicateData {
  std::vector<ObservedTimes> conditions;
  bool failed = false;
  bool stopped = false;
};

// Replicate `replicate`'s data: each condition simulated at its own texts at
// the estimate (ConditionTexts), with its data's session lengths and
// pattern of scored trials, each series from its own generator as series
// makes rows: the first condition from the replicate's data seed
// (SeedsOfReplicate), each other from a seed far from it, drawn apart from
// the first's as real conditions' data are. Data made with the
// counter-based draws that the fits simulate with fit more tightly than
// other data do (c1 scattered 0.064 against 0.109 over 30 data sets each),
// which narrowed the intervals.
ReplicateData SimulateReplicate(std::span<const FitCondition> conditions,
                                const FitSettings& settings, const FitEstimate& estimate,
                                std::uint32_t replicate,
                                const std::function<bool()>& stopRequested = {});

// A parametric bootstrap: `replicates` data sets simulated at the estimate
// (SimulateReplicate), each refitted by the local search from the estimate;
// their spread gives standard errors and 95 % intervals. Each refit
// simulates with a seed of its own, so that the spread holds the error of
// the simulations as well as that of the data: with the fit's own seed every
// refit would share its simulations' error. `progress` is told the
// replicates done.
BootstrapResult Bootstrap(const ObservedTimes& data, const FitSettings& settings,
                          const FitEstimate& estimate, std::uint32_t replicates,
                          const std::function<void(std::uint32_t done)>& progress = {},
                          const std::function<bool()>& stopRequested = {});

// The bootstrap of a joint fit of `conditions`: each replicate holds data of
// every condition, refitted jointly. That of one data set is the bootstrap
// of its one condition.
BootstrapResult Bootstrap(std::span<const FitCondition> conditions, const FitSettings& settings,
                          const FitEstimate& estimate, std::uint32_t replicates,
                          const std::function<void(std::uint32_t done)>& progress = {},
                          const std::function<bool()>& stopRequested = {});

}  // namespace inhibition::study
