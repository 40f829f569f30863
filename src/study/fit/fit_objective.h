#pragma once

// The objective of a fit: sessions simulated in the observed ones' design
// (study/engine/simulated_sessions.h), compared with them by the quantile-bin
// G² and the autocorrelations of reaction times within a session.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "study/fit/fit_data.h"
#include "study/stats/autocorrelation.h"
#include "study/stats/distribution.h"

namespace inhibition::study {

// How often a design repeats `observed` trials to simulate at least
// `leastReactions`: once when they are as many.
std::uint64_t DesignCopies(std::uint64_t observed, std::uint64_t leastReactions);
// The reactions simulated at each evaluation: `observed` times DesignCopies.
std::uint64_t DesignReactions(std::uint64_t observed, std::uint64_t leastReactions);
// The lengths of the data's sessions (every trial, scored or not),
// repeated DesignCopies times.
std::vector<std::int64_t> DesignLike(const ObservedTimes& data, std::uint64_t leastReactions);

// How near a cut, relative to it, a time counts as on it. A reaction that
// completes in its first pass lasts A, give or take the rounding of its
// last step: many times may lie within a few units in the last place of A,
// and a cut among them must not split them by their rounding, differently
// in the data and the model.
inline constexpr double kCutRounding = 1e-12;

// The cuts of the bins: one just below the data's shortest time, such that
// times within kCutRounding of the shortest lie above it, then the data's
// quantiles at kQuantileLevels.
using BinCuts = std::array<double, kQuantileLevels.size() + 1>;
using BinCounts = std::array<std::uint64_t, kQuantileLevels.size() + 2>;
// The times must not be empty.
BinCuts CutsOf(std::span<const double> times);
// A time on a cut, or within kCutRounding of it, falls in the bin below it.
BinCounts CountInBins(const std::vector<std::vector<double>>& sessions, const BinCuts& cuts);

// What a fit minimises.
enum class FitObjective {
  QuantilesAndDependence,  // the G² and the dependence term
  Quantiles,               // the G² alone; the dependence term is only reported
};

// The objective's name in options and rows: "quantiles-and-dependence" or
// "quantiles"; and the objective of a name, or nullopt.
std::string_view FitObjectiveName(FitObjective objective);
std::optional<FitObjective> FitObjectiveNamed(std::string_view name);

// How far simulated times are from the observed.
struct FitScore {
  double g2 = 0;    // the quantile-bin G²
  double lag1 = 0;  // the simulated lag-1 autocorrelation
  // The chi-square of the dependence within sessions: of the
  // autocorrelations, or of all the dependence statistics once
  // WeighDependence has weighed them.
  double dependenceTerm = 0;
  double objective = 0;  // g2, plus dependenceTerm unless the G² alone is fitted
};

// The observed side of the objective, computed once.
//
// G² = 2 sum O_i ln(O_i / E_i) over the bins of CutsOf(data), O_i the
// data's counts and E_i = n p_i with p_i the share of the simulated times in
// the bin (a bin without any counts half a time, so that G² stays finite).
// The six bins cut at the quantiles are the field's usual ones. The bin
// below the shortest time holds no data; simulated times there take their
// share from the other bins, adding about 2 n p_0 to G²: the model's
// reactions last at least A, many exactly A, and the quantile bins alone
// would not see where that lower end lies within the lowest bin. Quantiles
// alone say little of c1, which moves the autocorrelations instead, so
// those are compared too (AutocorrelationTarget), and in the polishing
// search the cross moments of times and squared deviations as well
// (DependenceTarget).
//
// Only the data's scored trials are compared: the simulated sessions, of the
// data's design, are cut down to the places of those trials, and the
// autocorrelations are those of the scored trials taken in turn, in the data
// and in the model alike.
class FitTarget {
 public:
  explicit FitTarget(const ObservedTimes& data,
                     FitObjective objective = FitObjective::QuantilesAndDependence);

  // Scores sessions simulated in the data's design (DesignLike).
  FitScore Score(const std::vector<std::vector<double>>& sessions) const;

  // From now on compares all the dependence statistics, weighed by their
  // covariance over `replicates` (data sets in the data's design; see
  // DependenceTarget), instead of the autocorrelations alone.
  void WeighDependence(std::vector<std::vector<std::vector<double>>> replicates);

  const BinCuts& Cuts() const { return cuts_; }
  double ObservedLag1() const { return autocorrelations_.Observed().correlations.front(); }
  // The data's autocorrelations at lags 1 to kComparedLags.
  const Autocorrelations& Observed() const { return autocorrelations_.Observed(); }
  std::uint64_t Count() const { return count_; }  // the scored trials
  std::uint64_t Trials() const { return data_.Trials(); }
  FitObjective Objective() const { return objective_; }

 private:
  FitScore ScoreScored(const std::vector<std::vector<double>>& simulated) const;

  FitObjective objective_;
  BinCuts cuts_{};
  BinCounts observed_{};
  std::uint64_t count_ = 0;
  ObservedTimes data_;
  bool allScored_;  // whether the data's every trial is scored: no cutting needed
  std::vector<std::vector<double>> scored_;  // the data's scored times, session by session
  AutocorrelationTarget autocorrelations_;
  std::optional<DependenceTarget> dependence_;
};

}  // namespace inhibition::study
