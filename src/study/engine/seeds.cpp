/*
 * Derives every series' seed from the run's seed and the series index alone, so no generator
 * depends on which thread makes it or when.
 */
#include "study/engine/seeds.h"

namespace inhibition::study {

std::uint32_t MixedWord(std::uint32_t word, std::uint32_t first, int middleShift,
                        std::uint32_t second) {
  word ^= word >> 16;
  word *= first;
  word ^= word >> middleShift;
  word *= second;
  word ^= word >> 16;
  return word;
}

std::uint32_t SeriesSeed(std::uint32_t runSeed, std::uint32_t seriesIndex) {
  // The finaliser of MurmurHash3.
  return runSeed + MixedWord(seriesIndex, 0x85ebca6bu, 13, 0xc2b2ae35u);
}

DrawsForSeries SeededDraws(std::uint32_t runSeed) {
  return [runSeed](std::uint32_t seriesIndex) {
    return std::make_unique<MersenneUniformSource>(SeriesSeed(runSeed, seriesIndex));
  };
}

SeedsForSeries SeriesSeeds(std::uint32_t runSeed) {
  return [runSeed](std::uint32_t seriesIndex) { return SeriesSeed(runSeed, seriesIndex); };
}

}  // namespace inhibition::study
