#pragma once

// The generators of a run's series and their seeds: the same draws for a
// series whatever the jobs and shards.

#include <cstdint>
#include <functional>
#include <memory>

#include "model/uniform_source.h"

namespace inhibition::study {

// The generator of a series, made in the thread that runs it.
using DrawsForSeries = std::function<std::unique_ptr<UniformSource>(std::uint32_t seriesIndex)>;

// The seed of each series' generator, by its index in the whole run.
using SeedsForSeries = std::function<std::uint32_t(std::uint32_t seriesIndex)>;

// The seed of a series' generator: the run's seed itself for the first
// series, so that it draws what the window draws after being seeded with it,
// and a different seed for every other series of the run.
std::uint32_t SeriesSeed(std::uint32_t runSeed, std::uint32_t seriesIndex);
// A bijection of 32-bit words that keeps 0 at 0 and spreads neighbouring
// words far apart: xor-shift by 16, multiply by `first`, xor-shift by
// `middleShift`, multiply by `second`, xor-shift by 16.
std::uint32_t MixedWord(std::uint32_t word, std::uint32_t first, int middleShift,
                        std::uint32_t second);
// The program's generator for each series, seeded by SeriesSeed.
DrawsForSeries SeededDraws(std::uint32_t runSeed);
// SeriesSeed for each series.
SeedsForSeries SeriesSeeds(std::uint32_t runSeed);

}  // namespace inhibition::study
