// The seeds of series and sweep points are published with results (the
// README's study reruns point 2 of seed 2024 as 1753847976): they must never
// change, or every published rerun would silently draw other numbers.

#include "study/engine/seeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "study/runs/sweep_runner.h"

namespace inhibition::study {
namespace {

struct PinnedSeed {
  std::uint32_t runSeed;
  std::uint32_t index;
  std::uint32_t series;  // SeriesSeed
  std::uint32_t point;   // PointSeed
};

constexpr PinnedSeed kPinned[] = {
    {0, 0, 0, 0},
    {0, 1, 1364076727, 1753845952},
    {0, 4294967295, 2180083513, 1734902346},
    {1, 2, 821347079, 3507691906},
    {42, 1, 1364076769, 1753845994},
    {42, 999, 1485568403, 1425369005},
    {2024, 1, 1364078751, 1753847976},
    {2024, 2, 821349102, 3507693929},
    {2024, 7, 415872684, 2492180942},
    {4294967295, 0, 4294967295, 4294967295},
    {4294967295, 1, 1364076726, 1753845951},
    {4294967295, 4294967295, 2180083512, 1734902345},
};

TEST(Seeds, StayAsPublished) {
  for (const PinnedSeed& pinned : kPinned) {
    SCOPED_TRACE(testing::Message() << "seed " << pinned.runSeed << ", index " << pinned.index);
    EXPECT_EQ(SeriesSeed(pinned.runSeed, pinned.index), pinned.series);
    EXPECT_EQ(PointSeed(pinned.runSeed, pinned.index), pinned.point);
  }
}

TEST(SeriesSeed, KeepsTheRunSeedForTheFirstSeriesAndDiffersForEveryOther) {
  EXPECT_EQ(SeriesSeed(123, 0), 123u);
  std::set<std::uint32_t> seeds;
  for (std::uint32_t series = 0; series < 100'000; ++series) seeds.insert(SeriesSeed(123, series));
  EXPECT_EQ(seeds.size(), 100'000u);
}

TEST(PointSeed, KeepsTheSweepSeedForTheFirstPointAndDiffersForEveryOther) {
  EXPECT_EQ(PointSeed(99, 0), 99u);
  std::set<std::uint32_t> seeds;
  for (std::uint32_t point = 0; point < 100'000; ++point) seeds.insert(PointSeed(99, point));
  EXPECT_EQ(seeds.size(), 100'000u);
}

}  // namespace
}  // namespace inhibition::study
