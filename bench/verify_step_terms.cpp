// Runs at least a billion passes on the fast and on the reference path of
// the W and D steps, over the parameter sets of the differential test, and
// compares every stored value and every error. Prints, per set and in all,
// the passes run, the mismatches (must be 0) and how often the fast path
// fell back to powl or logl. The draws are prepared by the given loop
// (wide, narrow or none), by default by the one this processor chooses; a
// loop the processor does not run ends the program with status 77.
//
//   build/bench/verify_step_terms [passes] [threads] [loop]   (default 1e9, 2)

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "model/prepared_draws.h"
#include "support/term_path_comparison.h"

namespace {

using inhibition::PreparationLoop;
using inhibition::testing::ComparedParameterSets;
using inhibition::testing::CompareSet;
using inhibition::testing::ComparisonTally;

// Small enough that a run of 10^7 passes spreads over both threads.
constexpr std::uint64_t kChunkPasses = 100'000;

constexpr int kSkipped = 77;

std::optional<PreparationLoop> LoopNamed(std::string_view name) {
  if (name == "wide") return PreparationLoop::Wide;
  if (name == "narrow") return PreparationLoop::Narrow;
  if (name == "none") return PreparationLoop::None;
  return std::nullopt;
}

double Percent(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

void Print(const char* name, const ComparisonTally& t) {
  std::printf(
      "%-24s %14llu %10llu %8llu %10llu %9.4f%% %9.4f%%\n", name,
      static_cast<unsigned long long>(t.passes), static_cast<unsigned long long>(t.reactions),
      static_cast<unsigned long long>(t.errors), static_cast<unsigned long long>(t.mismatches),
      Percent(t.powerFallbacks, t.passes), Percent(t.logarithmFallbacks, t.passes));
  for (const std::string& where : t.firstMismatches)
    std::printf("    mismatch at set/seed %s\n", where.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t passes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000'000;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
  const std::optional<PreparationLoop> loop =
      argc > 3 ? LoopNamed(argv[3]) : inhibition::PreparedDraws::CurrentLoop();
  if (!loop) {
    std::fprintf(stderr, "the loop is wide, narrow or none, not %s\n", argv[3]);
    return 2;
  }
  if (!inhibition::PreparedDraws::Runs(*loop)) {
    std::printf("this processor does not run the %s loop\n", argv[3]);
    return kSkipped;
  }
  const auto& sets = ComparedParameterSets();
  const std::uint64_t chunksPerSet = (passes / sets.size() + kChunkPasses - 1) / kChunkPasses;
  std::vector<ComparisonTally> tallies(sets.size());
  std::mutex tallyLock;
  std::atomic<std::uint64_t> nextChunk{0};
  const auto start = std::chrono::steady_clock::now();

  auto work = [&] {
    const inhibition::ScopedPreparationLoop chosen(*loop);
    for (std::uint64_t chunk; (chunk = nextChunk++) < chunksPerSet * sets.size();) {
      const std::size_t set = chunk % sets.size();
      const auto firstSeed = static_cast<std::uint32_t>(1 + (chunk / sets.size()) * kChunkPasses);
      const ComparisonTally tally = CompareSet(sets[set], firstSeed, kChunkPasses);
      const std::lock_guard lock(tallyLock);
      tallies[set].Add(tally);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-24s %14s %10s %8s %10s %10s %10s\n", "set", "passes", "reactions", "errors",
              "mismatches", "W fallback", "D fallback");
  ComparisonTally total;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    Print(sets[i].name, tallies[i]);
    total.Add(tallies[i]);
  }
  Print("all", total);
  std::printf("%.0f s on %u threads\n", seconds, threads);
  return total.mismatches == 0 ? 0 : 1;
}
