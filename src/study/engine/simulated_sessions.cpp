#include "study/engine/simulated_sessions.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <thread>

#include "model/prepared_draws.h"
#include "model/uniform_source.h"
#include "study/engine/double_engine.h"
#include "study/engine/seeds.h"
#include "study/engine/series_pipeline.h"
#include "study/engine/series_runner.h"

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
[[gnu::always_inline]] inline void MixedDrawsOn(std::uint64_t key, std::uint64_t first,
                                                std::span<double> block) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = UniformFromBits(static_cast<std::uint32_t>(Mixed(key + first + i) >> 32));
  }
}

[[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma,bmi2")]] void MixedDrawsWide(
    std::uint64_t key, std::uint64_t first, std::span<double> block) {
  MixedDrawsOn(key, first, block);
}

void MixedDrawsBaseline(std::uint64_t key, std::uint64_t first, std::span<double> block) {
  MixedDrawsOn(key, first, block);
}

// The thread's loop, as the generator chooses it: that of the preparation of
// draws (model/prepared_draws.h).
void MixedDraws(std::uint64_t key, std::uint64_t first, std::span<double> block) {
  if (PreparedDraws::CurrentLoop() == PreparationLoop::Wide) {
    return MixedDrawsWide(key, first, block);
  }
  MixedDrawsBaseline(key, first, block);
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
      times.insert(times.end(), chunk.times.begin(), chunk.times.end());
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

}  // namespace inhibition::study
