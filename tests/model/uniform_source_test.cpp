#include "model/uniform_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "model/prepared_draws.h"

namespace inhibition {
namespace {

// The draws are those of std::mt19937 for the same seed, also after seeding
// again part-way through.
TEST(MersenneUniformSource, DrawsTheStandardSequence) {
  for (const std::uint32_t seed : {0u, 1u, 5489u, 12345u, 86399999u, 0xFFFFFFFFu}) {
    MersenneUniformSource source(seed);
    std::mt19937 standard(seed);
    for (int i = 0; i < 5000; ++i) {
      ASSERT_EQ(source.NextUniform(), UniformFromBits(static_cast<std::uint32_t>(standard())))
          << "seed " << seed << ", draw " << i;
    }
    source.Seed(seed + 7);
    standard.seed(seed + 7);
    for (int i = 0; i < 1500; ++i) {
      ASSERT_EQ(source.NextUniform(), UniformFromBits(static_cast<std::uint32_t>(standard())));
    }
  }
}

// Every loop that this processor runs makes the blocks of std::mt19937:
// many blocks of many seeds, word for word.
TEST(MersenneUniformSource, DrawsTheStandardSequenceWithEveryLoop) {
  for (const PreparationLoop loop :
       {PreparationLoop::Wide, PreparationLoop::Narrow, PreparationLoop::None}) {
    if (!PreparedDraws::Runs(loop)) continue;
    const ScopedPreparationLoop chosen(loop);
    for (std::uint32_t seed = 0; seed < 4000; seed += 37) {
      MersenneUniformSource source(seed * 2654435761u);
      std::mt19937 standard(seed * 2654435761u);
      for (int i = 0; i < 20 * 624; ++i) {
        ASSERT_EQ(source.NextUniform(), UniformFromBits(static_cast<std::uint32_t>(standard())))
            << "loop " << static_cast<int>(loop) << ", seed " << seed << ", draw " << i;
      }
    }
  }
}

// Generators seeded side by side draw what each seeded alone draws, with
// every loop, whether their group is full or not.
TEST(SeededStreams, SeedLikeEachGeneratorAlone) {
  for (const PreparationLoop loop :
       {PreparationLoop::Wide, PreparationLoop::Narrow, PreparationLoop::None}) {
    if (!PreparedDraws::Runs(loop)) continue;
    const ScopedPreparationLoop chosen(loop);
    for (const std::size_t count : {std::size_t{1}, std::size_t{5}, SeededStreams::kMostStreams}) {
      std::vector<std::uint32_t> seeds;
      for (std::size_t i = 0; i < count; ++i) seeds.push_back(0xFFFFFFFFu - 977u * i * i);
      SeededStreams streams;
      streams.Seed(seeds);
      MersenneUniformSource source;
      for (std::size_t stream = 0; stream < count; ++stream) {
        source.Seed(streams, stream);
        std::mt19937 standard(seeds[stream]);
        for (int i = 0; i < 2 * 624; ++i) {
          ASSERT_EQ(source.NextUniform(), UniformFromBits(static_cast<std::uint32_t>(standard())))
              << "loop " << static_cast<int>(loop) << ", " << count << " streams, stream " << stream
              << ", draw " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace inhibition
