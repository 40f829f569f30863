#include "model/uniform_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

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

}  // namespace
}  // namespace inhibition
