/*
 * Scores simulated reaction times against the observed ones. FitTarget bins the observed scored
 * times once, at construction; each Score call then counts a simulation in the same cuts, sums the
 * G² over the bins and computes a dependence term. DesignLike supplies the session lengths to
 * simulate, in the order by which ScoredPart matches simulated places to observed ones. After
 * WeighDependence, scores take that term from the weighed statistics.
 */
#include "study/fit/fit_objective.h"

#include <algorithm>
#include <cmath>

namespace inhibition::study {

// Rounds the quotient up: 120 observed and 1000 wanted give (1000 + 119) / 120 = 9 copies, 1080
// reactions. No observed trials count as one, which avoids dividing by zero.
std::uint64_t DesignCopies(std::uint64_t observed, std::uint64_t leastReactions) {
  const std::uint64_t count = std::max<std::uint64_t>(observed, 1);
  return std::max<std::uint64_t>(1, (leastReactions + count - 1) / count);
}

std::uint64_t DesignReactions(std::uint64_t observed, std::uint64_t leastReactions) {
  return observed * DesignCopies(observed, leastReactions);
}

std::vector<std::int64_t> DesignLike(const ObservedTimes& data, std::uint64_t leastReactions) {
  const std::uint64_t copies = DesignCopies(data.Trials(), leastReactions);
  std::vector<std::int64_t> lengths;
  lengths.reserve(copies * data.sessions.size());
  for (std::uint64_t copy = 0; copy < copies; ++copy) {
    for (const std::vector<double>& session : data.sessions) {
      lengths.push_back(static_cast<std::int64_t>(session.size()));
    }
  }
  return lengths;
}

BinCuts CutsOf(std::span<const double> times) {
  const DistributionSummary summary = Summarize(times, 0);
  const double least = summary.moments.minimum;
  // Lowered by twice kCutRounding because CountInBins raises every cut by once that much: the net
  // cut stays below the shortest time, so the first bin holds no data.
  BinCuts cuts{least - 2 * std::abs(least) * kCutRounding};
  std::copy(summary.quantiles.begin(), summary.quantiles.end(), cuts.begin() + 1);
  return cuts;
}

BinCounts CountInBins(const std::vector<std::vector<double>>& sessions, const BinCuts& cuts) {
  BinCuts widened = cuts;
  for (double& cut : widened) cut += std::abs(cut) * kCutRounding;
  BinCounts counts{};
  for (const std::vector<double>& session : sessions) {
    for (const double time : session) {
      // The index is the number of widened cuts below the time, so a time above them all lands in
      // the extra last bin.
      ++counts[static_cast<std::size_t>(std::lower_bound(widened.begin(), widened.end(), time) -
                                        widened.begin())];
    }
  }
  return counts;
}

std::string_view FitObjectiveName(FitObjective objective) {
  return objective == FitObjective::Quantiles ? "quantiles" : "quantiles-and-dependence";
}

std::optional<FitObjective> FitObjectiveNamed(std::string_view name) {
  for (const FitObjective objective :
       {FitObjective::QuantilesAndDependence, FitObjective::Quantiles}) {
    if (FitObjectiveName(objective) == name) return objective;
  }
  return std::nullopt;
}

// The autocorrelations are built from scored_, so scored_ must stay declared before
// autocorrelations_ in the class.
FitTarget::FitTarget(const ObservedTimes& data, FitObjective objective)
    : objective_(objective),
      count_(data.Count()),
      data_(data),
      allScored_(data.AllScored()),
      scored_(data.ScoredPart(data.sessions)),
      autocorrelations_(scored_) {
  cuts_ = CutsOf(data.ScoredTimes());
  observed_ = CountInBins(scored_, cuts_);
}

void FitTarget::WeighDependence(std::vector<std::vector<std::vector<double>>> replicates) {
  if (!allScored_) {
    for (auto& replicate : replicates) replicate = data_.ScoredPart(replicate);
  }
  dependence_.emplace(scored_, replicates);
}

FitScore FitTarget::Score(const std::vector<std::vector<double>>& sessions) const {
  if (allScored_) return ScoreScored(sessions);
  return ScoreScored(data_.ScoredPart(sessions));
}

FitScore FitTarget::ScoreScored(const std::vector<std::vector<double>>& simulated) const {
  const BinCounts counts = CountInBins(simulated, cuts_);
  std::uint64_t total = 0;
  for (const std::uint64_t count : counts) total += count;
  FitScore score;
  for (std::size_t bin = 0; bin < counts.size(); ++bin) {
    // An empty observed bin adds nothing, and 0 times log(0) would be NaN; its simulated times
    // still count in the total.
    if (observed_[bin] == 0) continue;
    // O / E = O total / (n count): products of whole numbers, exact, so that
    // equal shares give exactly 0.
    const auto observed = static_cast<double>(observed_[bin]);
    // With 10 of 100 observed times in a bin and 0 of 1000 simulated, the term is 20 ln(10000 /
    // 50), about 106, instead of infinite.
    const double simulated = std::max(static_cast<double>(counts[bin]), 0.5);
    score.g2 += 2 * observed *
                std::log((observed * static_cast<double>(total)) /
                         (static_cast<double>(count_) * simulated));
  }
  const Autocorrelations model = AutocorrelationsOf(simulated, kComparedLags);
  score.lag1 = model.correlations.front();
  score.dependenceTerm = dependence_
                             ? dependence_->Term(simulated, static_cast<double>(count_) / total)
                             : autocorrelations_.Term(model);
  score.objective = score.g2 + (objective_ == FitObjective::Quantiles ? 0 : score.dependenceTerm);
  return score;
}

}  // namespace inhibition::study
