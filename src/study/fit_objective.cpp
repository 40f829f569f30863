#include "study/fit_objective.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "study/double_engine.h"
#include "study/series_runner.h"

namespace inhibition::study {
namespace {

// How long the simulation waits for a series before it looks again. The
// pipeline wakes its writer for batches of output, not for every series
// that ends; a fit waits for each of its short runs, so it looks often.
constexpr std::chrono::milliseconds kSeriesPatience{1};

std::uint64_t Mixed(std::uint64_t word) {
  word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9u;
  word = (word ^ (word >> 27)) * 0x94d049bb133111ebu;
  return word ^ (word >> 31);
}

// Draws k / 2^32 for the high 32 bits of Mixed(key + first + i), a block at
// a time: a fit makes a block for every reaction, so where the processor
// multiplies 64-bit words in its vector unit, the loop runs there.
[[gnu::target_clones("default", "arch=x86-64-v4")]] void MixedDraws(std::uint64_t key,
                                                                    std::uint64_t first,
                                                                    std::span<double> block) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = UniformFromBits(static_cast<std::uint32_t>(Mixed(key + first + i) >> 32));
  }
}

// The draws of one reaction of a fit's simulation: a counter-based
// generator, the SplitMix64 finaliser of a key made from the seed, the series
// and the reaction, plus the draw's number, its high 32 bits as k / 2^32.
// Every reaction thus has draws of its own: when a change of the parameters
// gives a reaction one pass more, the reactions after it still draw what
// they drew, and the objective changes little with the parameters instead of
// drawing the rest of the series afresh.
class ReactionDraws : public BlockUniformSource {
 public:
  // The draws of the passes that the double engine prepares at once: the
  // engine takes them in one copy. The extended engine prepares what a block
  // holds, so it gets a few passes' draws at a time.
  static constexpr std::size_t kDoubleBlock = 2 * kPassesPerReactionBlock;
  static constexpr std::size_t kExtendedBlock = 8;

  ReactionDraws(std::uint32_t seed, std::uint32_t series, std::int64_t reaction,
                std::size_t drawsPerBlock)
      : BlockUniformSource(std::span(draws_).first(drawsPerBlock)),
        key_(Mixed((std::uint64_t{seed} << 32 | series) ^
                   Mixed(static_cast<std::uint64_t>(reaction)))) {}

 private:
  void MakeDraws(std::span<double> block) override {
    MixedDraws(key_, count_ + 1, block);
    count_ += block.size();
  }

  std::array<double, std::max(kDoubleBlock, kExtendedBlock)> draws_{};
  std::uint64_t key_;
  std::uint64_t count_ = 0;
};

std::function<std::unique_ptr<UniformSource>(std::uint32_t, std::int64_t)> PerReaction(
    std::uint32_t seed, Precision precision) {
  const std::size_t block =
      precision == Precision::Double ? ReactionDraws::kDoubleBlock : ReactionDraws::kExtendedBlock;
  return [seed, block](std::uint32_t series, std::int64_t reaction) {
    return std::make_unique<ReactionDraws>(seed, series, reaction, block);
  };
}

// Takes the chunks of one series as they come; false when a stop was
// requested before it finished.
bool GatherSeries(SeriesPipeline& pipeline, std::uint32_t series, SimulatedTimes& simulated,
                  const std::function<bool()>& stopRequested) {
  std::vector<double>& times = simulated.sessions.emplace_back();
  for (;;) {
    SeriesPipeline::Taken taken = pipeline.Take(series, kSeriesPatience);
    for (const SeriesChunk& chunk : taken.chunks) {
      for (const RowFigures& row : chunk.figures) times.push_back(row.reactionTime);
    }
    pipeline.Recycle(std::move(taken.chunks));
    if (taken.finished) {
      simulated.failure = std::move(taken.failure);
      return true;
    }
    if (stopRequested && stopRequested()) return false;
  }
}

}  // namespace

SimulatedTimes SimulateSessions(const ParameterTexts& texts, std::span<const std::int64_t> lengths,
                                const SimulationSettings& settings,
                                const std::function<bool()>& stopRequested) {
  const auto seriesCount = static_cast<std::uint32_t>(lengths.size());
  const std::uint32_t seed = settings.seed;
  const SeriesPlan plan{
      .texts = [&texts](std::uint32_t) { return texts; },
      .draws = SeededDraws(seed),
      .reactionsOf = [lengths](std::uint32_t series) { return lengths[series]; },
      .reactionDraws = settings.seriesDraws ? nullptr : PerReaction(seed, settings.precision),
      .maxPasses = settings.maxPasses,
      .withRows = false,
      .precision = settings.precision};
  SeriesPipeline pipeline(seriesCount, kHeldBackLimit);
  const unsigned jobs = std::clamp(settings.jobs, 1u, std::max(seriesCount, 1u));
  const std::vector<std::jthread> workers =
      StartSeriesWorkers(plan, settings.decimalSeparator, jobs, pipeline);
  const StopOnExit stopOnExit{pipeline};
  SimulatedTimes simulated;
  simulated.sessions.reserve(lengths.size());
  for (std::uint32_t series = 0; series < seriesCount && !simulated.failure; ++series) {
    if (!GatherSeries(pipeline, series, simulated, stopRequested)) {
      simulated.stopped = true;
      break;
    }
  }
  return simulated;
}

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
    if (observed_[bin] == 0) continue;
    // O / E = O total / (n count): products of whole numbers, exact, so that
    // equal shares give exactly 0.
    const auto observed = static_cast<double>(observed_[bin]);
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
