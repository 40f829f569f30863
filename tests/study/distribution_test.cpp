/*
 * Compares summaries of reaction times with independent references: worked quantiles, a sorted
 * copy, sums in __float128 and the exact variance. The same times go through several paths, at
 * once, in chunks, one by one or in merged groups, and the paths must agree, down to the bits
 * where the sign of a zero matters. Random samples come from fixed seeds, so a failure can be
 * repeated. The last tests fix the text and CSV forms, with and without reactions.
 */
#include "study/stats/distribution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <sstream>

#include "study/formats/summary_text.h"
#include "support/exact_spread.h"

namespace inhibition::study {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;

// A small sample and its quantiles at 0.1, 0.3, 0.5, 0.7 and 0.9, as numpy's
// and R's default (type 7) give them.
struct KnownSample {
  // Becomes the last part of the test's name, so it must be unique in its suite and hold letters
  // and digits alone.
  std::string name;
  std::vector<double> values;
  std::array<double, 5> quantiles;
};

class Quantiles : public ::testing::TestWithParam<KnownSample> {};

TEST_P(Quantiles, InterpolateLinearlyBetweenOrderStatistics) {
  std::vector<double> values = GetParam().values;
  const DistributionSummary summary = Summarize(values, 10);
  const std::array<double, 5>& q = GetParam().quantiles;
  // DoubleEq allows 4 units in the last place, which the decimal literals need: for 1 to 4 the
  // quantile at 0.7 comes out as 3.0999999999999996, while the table says 3.1.
  EXPECT_THAT(summary.quantiles, ElementsAre(DoubleEq(q[0]), DoubleEq(q[1]), DoubleEq(q[2]),
                                             DoubleEq(q[3]), DoubleEq(q[4])));
}

// For Ties the sorted values are 1, 5, 5, 5, 9. Level 0.1 lies at position 4 * 0.1 = 0.4, giving 1
// + 0.4 * 4 = 2.6, and level 0.9 at position 3.6, giving 5 + 0.6 * 4 = 7.4.
INSTANTIATE_TEST_SUITE_P(
    Samples, Quantiles,
    ::testing::Values(
        KnownSample{"OneValue", {7}, {7, 7, 7, 7, 7}},
        KnownSample{"TwoValues", {10, 0}, {1, 3, 5, 7, 9}},
        KnownSample{"OddCount", {3, 1, 2}, {1.2, 1.6, 2, 2.4, 2.8}},
        KnownSample{"EvenCount", {4, 1, 3, 2}, {1.3, 1.9, 2.5, 3.1, 3.7}},
        KnownSample{"Ties", {5, 5, 9, 5, 1}, {2.6, 5, 5, 5, 7.4}},
        KnownSample{"AllEqual", {2.5, 2.5, 2.5, 2.5}, {2.5, 2.5, 2.5, 2.5, 2.5}},
        KnownSample{"OneToTenShuffled", {7, 3, 10, 1, 9, 2, 8, 4, 6, 5}, {1.9, 3.7, 5.5, 7.3, 9.1}},
        KnownSample{"Negative", {-4, -1, -3, -2}, {-3.7, -3.1, -2.5, -1.9, -1.3}}),
    [](const auto& info) { return info.param.name; });

// The type-7 quantile of a sorted copy of values.
double SortedQuantile(std::vector<double> values, double level) {
  // The vector is taken by value, so the caller's order stays as it was.
  std::sort(values.begin(), values.end());
  // The position among the sorted values, from 0. The sample must not be empty: size() - 1 is
  // unsigned and would wrap around.
  const double h = static_cast<double>(values.size() - 1) * level;
  const auto below = static_cast<std::size_t>(std::floor(h));
  // At the last value there is no neighbour above to interpolate with. A sample of one value ends
  // here, with h = 0.
  if (below + 1 == values.size()) return values[below];
  const long double fraction = h - static_cast<double>(below);
  // The difference is taken in long double because two neighbours may lie further apart than the
  // largest double, as -max and max do in a sample below. The result is narrowed to double at the
  // end.
  return static_cast<double>(
      values[below] + (static_cast<long double>(values[below + 1]) - values[below]) * fraction);
}

// Summarize finds the order statistics of large samples through histograms
// of their range: the same quantiles as a sorted copy gives, whatever the
// spread of the values and however many tie.
TEST(Quantiles, FoundTogetherAreThoseOfTheSortedSample) {
  struct Sample {
    const char* name;
    std::function<double(std::mt19937&)> draw;
  };
  // The samples strain the choice of histogram bins in different ways. An outlier of 1e300
  // stretches the range until the other values crowd together at one end, and the sample of a few
  // last places holds just four neighbouring doubles, 1 + 2^-52 to 1 + 4 * 2^-52.
  const Sample samples[] = {
      {"many ties", [](std::mt19937& g) { return static_cast<double>(g() % 16) / 4; }},
      {"continuous", [](std::mt19937& g) { return std::uniform_real_distribution(5.0, 40.0)(g); }},
      {"one far outlier in a thousand",
       [](std::mt19937& g) { return g() % 1000 == 0 ? 1e300 : static_cast<double>(g() % 1000); }},
      {"a range of a few units in the last place",
       [](std::mt19937& g) { return std::nextafter(1.0, 2.0) + (g() % 4) * 0x1p-52; }},
      {"from the least double to the greatest", [](std::mt19937& g) {
         // Greatest minus least is about twice the largest double here, so a range computed in
         // doubles becomes infinite.
         return g() % 2 == 0 ? -std::numeric_limits<double>::max()
                             : std::numeric_limits<double>::max() / (1 + g() % 3);
       }}};
  // One generator serves all samples and counts in turn: adding or moving a case changes the draws
  // of those after it.
  std::mt19937 generator(7);
  for (const Sample& sample : samples) {
    // With 1001 values the levels fall on whole positions, 100, 300, 500, 700 and 900, where
    // nothing is interpolated. With 5000 they fall between two values, as at 4999 * 0.1 = 499.9.
    for (const std::size_t count : {2u, 3u, 1001u, 5000u, 100003u}) {
      std::vector<double> times(count);
      for (double& time : times) time = sample.draw(generator);
      const DistributionSummary summary = Summarize(times, 10);
      for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
        // Equality is exact here, so SortedQuantile must round just as the summary does. It sorts
        // a copy of its own, so the order in which Summarize leaves the times does not matter.
        EXPECT_EQ(summary.quantiles[i], SortedQuantile(times, kQuantileLevels[i]))
            << sample.name << ", " << count << " values, level " << kQuantileLevels[i];
      }
    }
  }
}

// The values value(0), value(1), ... value(count - 1), drawn in turn by one
// generator seeded with `seed`.
std::vector<double> Drawn(std::size_t count,
                          const std::function<double(std::size_t, std::mt19937&)>& value,
                          unsigned seed) {
  // A new generator for each call: the same arguments give the same values. The index lets a
  // sample put a special value at a fixed place.
  std::mt19937 generator(seed);
  std::vector<double> values;
  for (std::size_t i = 0; i < count; ++i) values.push_back(value(i, generator));
  return values;
}

// Times that come in chunks to a QuantileHistogram, whose range the first
// few thousand decide: samples whose later times fall inside that range,
// and samples whose quantiles lie outside it or that leave it without a
// range, where the times outside are selected from as QuantilesOf selects.
struct ChunkedSample {
  std::string name;
  std::size_t count;
  std::size_t chunk;  // times a chunk
  std::function<double(std::size_t index, std::mt19937& generator)> value;
};

class QuantilesCounted : public ::testing::TestWithParam<ChunkedSample> {};

TEST_P(QuantilesCounted, AreThoseSelectedFromAllTimesAtOnce) {
  const ChunkedSample& sample = GetParam();
  const std::vector<double> times = Drawn(sample.count, sample.value, 11);
  QuantileHistogram histogram;
  // Forgotten by Clear(), as the first point's times are before the next's.
  histogram.CountNew(std::span(times).first(sample.count / 2));
  histogram.Clear();
  for (std::size_t given = 0; given < times.size();) {
    // The last chunk is cut to what is left: 50,000 times in chunks of 300 make 166 full chunks
    // and one of 200.
    given = std::min(given + sample.chunk, times.size());
    // Each call passes all times so far, not the new chunk alone; the histogram has to tell which
    // of them it has not yet counted.
    histogram.CountNew(std::span(times).first(given));
  }
  const auto [least, greatest] = std::minmax_element(times.begin(), times.end());
  const auto counted = histogram.QuantilesOf(times, *least, *greatest);
  const auto selected = QuantilesOf(times, *least, *greatest);
  for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
    // Bits are compared because == takes 0.0 and -0.0 for equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(counted[i]), std::bit_cast<std::uint64_t>(selected[i]))
        << "level " << kQuantileLevels[i] << ": " << counted[i] << " against " << selected[i];
    // A reference that shares no code with the two results above, so an error common to both still
    // shows.
    EXPECT_EQ(counted[i], SortedQuantile(times, kQuantileLevels[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, QuantilesCounted,
    ::testing::Values(
        ChunkedSample{
            "InsideTheFirstRange", 50'000, 300,
            [](std::size_t, std::mt19937& g) { return 5 + std::exponential_distribution(0.2)(g); }},
        ChunkedSample{"ManyTies", 50'000, 1'024,
                      [](std::size_t, std::mt19937& g) { return static_cast<double>(g() % 40); }},
        ChunkedSample{"FirstChunksAllShort", 40'000, 300,
                      [](std::size_t i, std::mt19937& g) {
                        // The first 6,000 times lie from 1 to 2, the rest from 10 to 100. Level
                        // 0.1, at position 3999.9, falls among the early times, and the levels
                        // from 0.3 on, at 11999.7 and above, among those outside the first range.
                        return i < 6'000 ? 1 + (g() % 1000) * 1e-3 : 10 + (g() % 90'000) * 1e-3;
                      }},
        ChunkedSample{"FirstChunksAllLong", 40'000, 300,
                      [](std::size_t i, std::mt19937& g) {
                        // The reverse: the 34,000 later times are below the early ones, so the
                        // levels up to 0.7 fall outside the first range and 0.9, at position
                        // 35999.1, inside it.
                        return i < 6'000 ? 50 + (g() % 1000) * 1e-3 : 5 + (g() % 20'000) * 1e-3;
                      }},
        ChunkedSample{"FarOutlierFirst", 30'000, 300,
                      [](std::size_t i, std::mt19937& g) {
                        // The outlier arrives in the first chunk, so it is among the times that
                        // decide the range.
                        return i == 3 ? 1e300 : 5 + (g() % 100'000) * 1e-4;
                      }},
        ChunkedSample{"FirstTimesAllEqual", 30'000, 500,
                      [](std::size_t i, std::mt19937& g) {
                        // The first 8,000 times are equal, which gives a range of no width; later
                        // times lie on both sides of it.
                        return i < 8'000 ? 7.0 : 5 + (g() % 100'000) * 1e-4;
                      }},
        ChunkedSample{"RangeBeyondTheLargestDouble", 20'000, 300,
                      [](std::size_t i, std::mt19937& g) {
                        // Both extremes come in the first chunk, and their difference overflows to
                        // infinity.
                        return i == 0   ? -std::numeric_limits<double>::max()
                               : i == 1 ? std::numeric_limits<double>::max()
                                        : static_cast<double>(g() % 1000);
                      }},
        ChunkedSample{"OneChunk", 20'000, 20'000,
                      [](std::size_t, std::mt19937& g) {
                        return std::uniform_real_distribution(-3.0, 3.0)(g);
                      }},
        ChunkedSample{"FewerThanAHistogramNeeds", 3'000, 300,
                      [](std::size_t, std::mt19937& g) {
                        return std::uniform_real_distribution(5.0, 40.0)(g);
                      }}),
    [](const auto& info) { return info.param.name; });

TEST(DistributionSummary, MomentsAreThoseOfTheTimesAddedInOrder) {
  std::vector<double> times = {7.5, 12.25, 9, 30.5, 5.125, 11, 8.75};
  ReactionTimeSummary added;
  // The times are added before Summarize gets the vector, so they are added in the order written
  // above.
  for (const double time : times) added.Add(time, 10);
  const DistributionSummary summary = Summarize(times, 10);
  EXPECT_EQ(summary.moments.count, 7u);
  EXPECT_EQ(summary.moments.Mean(), added.Mean());
  EXPECT_EQ(summary.moments.StandardDeviation(), added.StandardDeviation());
  EXPECT_EQ(summary.moments.minimum, 5.125);
  EXPECT_EQ(summary.moments.maximum, 30.5);
  // The median: the fourth of the seven times in sorted order, 5.125, 7.5, 8.75, 9 and so on.
  EXPECT_EQ(summary.quantiles[2], 9);
}

// Samples whose totals the vector lanes find: runs of all lengths, zeros of
// both signs where the least or greatest is 0 (the first of them counts, as
// one by one), and magnitudes from 2^400 on, which change the scale.
struct TotalsSample {
  std::string name;
  std::size_t count;
  std::function<double(std::size_t index, std::mt19937& generator)> value;
};

class TotalsInRuns : public ::testing::TestWithParam<TotalsSample> {};

TEST_P(TotalsInRuns, AreThoseOfTheTimesAddedOneByOne) {
  const TotalsSample& sample = GetParam();
  const std::vector<double> times = Drawn(sample.count, sample.value, 7);
  ReactionTimeSummary oneByOne;
  for (const double time : times) oneByOne.Add(time, 10);
  // Runs of 1, 2, ... 64 times in turn, as chunks come.
  ReactionTimeSummary totals;
  // Lengths go from 1 to 64 and start again at 1, a cycle of 2,080 times, so runs begin at
  // changing offsets and leave remainders of many sizes. The last run is cut to what is left.
  for (std::size_t first = 0, run = 0; first < times.size(); ++run) {
    const std::size_t length = std::min(run % 64 + 1, times.size() - first);
    totals.AddTotals(std::span(times).subspan(first, length));
    first += length;
  }
  const ReactionTimeSummary whole = ReactionTimeSummary::Of(times, 10);
  // The second summary starts from the totals gathered in runs and gets the times as well, to be
  // completed to the same result as the first.
  for (const ReactionTimeSummary& summary : {whole, ReactionTimeSummary::Of(totals, times, 10)}) {
    EXPECT_EQ(summary.count, oneByOne.count);
    EXPECT_EQ(summary.Mean(), oneByOne.Mean());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.minimum),
              std::bit_cast<std::uint64_t>(oneByOne.minimum));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(summary.maximum),
              std::bit_cast<std::uint64_t>(oneByOne.maximum));
    // The deviation is compared with that of the whole, not with oneByOne, whose running sums may
    // round differently.
    EXPECT_EQ(summary.StandardDeviation(), whole.StandardDeviation());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, TotalsInRuns,
    ::testing::Values(
        TotalsSample{"ReactionTimes", 10'007,
                     [](std::size_t, std::mt19937& g) { return 5 + (g() % 100000) * 1e-3; }},
        TotalsSample{"LeastZeroNegativeFirst", 1'000,
                     [](std::size_t i, std::mt19937& g) {
                       // Indices 7 and 8 fall into the same run, the fourth, which covers 6 to 9,
                       // so zeros of both signs meet within one call. Further zeros, from index
                       // 105 on, come in later runs and must not replace the first.
                       return i == 7 ? -0.0 : i % 97 == 8 ? 0.0 : 1 + (g() % 100);
                     }},
        TotalsSample{"LeastZeroPositiveFirst", 1'000,
                     [](std::size_t i, std::mt19937& g) {
                       return i == 7 ? 0.0 : i % 97 == 8 ? -0.0 : 1 + (g() % 100);
                     }},
        TotalsSample{"GreatestZeroNegativeFirst", 1'000,
                     [](std::size_t i, std::mt19937& g) {
                       return i == 7 ? -0.0 : i % 61 == 8 ? 0.0 : -1.0 - (g() % 100);
                     }},
        TotalsSample{"HugeInALaterRun", 5'000,
                     [](std::size_t i, std::mt19937& g) {
                       // Ordinary times fill the first runs, so totals already gathered have to be
                       // carried over when the scale changes. The square of 1e300 would overflow a
                       // double.
                       return i == 2'222 ? 0x1p400 : i > 4'000 ? 1e300 : 5 + (g() % 1000);
                     }},
        TotalsSample{"HugeNegative", 3'000,
                     [](std::size_t i, std::mt19937& g) {
                       // The huge time is the least one here, so the scale must follow the
                       // magnitude and not the greatest value.
                       return i == 1'500 ? -0x1p401 : 5 + (g() % 1000);
                     }}),
    [](const auto& info) { return info.param.name; });

// Samples whose mean the summary must give rounded once from the exact sum,
// as reaction times come: many, of a few magnitudes, some huge.
struct MeanSample {
  std::string name;
  std::size_t count;
  double scale;       // of the exponential part
  double huge;        // every 1000th value, when not 0
  std::size_t group;  // rows merged in groups of this many, as the runs do; 0: added one by one
};

class ExactMean : public ::testing::TestWithParam<MeanSample> {};

TEST_P(ExactMean, IsTheExactSumDividedOnce) {
  const MeanSample& sample = GetParam();
  // Seeded by the count, so the two samples of a million hold the same values and differ just in
  // how they are added.
  std::mt19937_64 generator(sample.count);
  // The distribution takes a rate, so 1 / scale gives a tail whose mean is the scale.
  std::exponential_distribution<double> tail(1 / sample.scale);
  std::vector<double> values;
  for (std::size_t i = 0; i < sample.count; ++i) {
    values.push_back(sample.huge != 0 && i % 1000 == 0 ? sample.huge : 5 + tail(generator));
  }
  // A sum in 113 bits, 60 more than a double's: its rounding errors are far
  // below the double mean's last place.
  __float128 exact = 0;
  for (const double value : values) exact += value;
  const double expected = static_cast<double>(exact / static_cast<__float128>(values.size()));
  ReactionTimeSummary summary;
  ReactionTimeSummary group;
  for (std::size_t i = 0; i < values.size(); ++i) {
    (sample.group == 0 ? summary : group).Add(values[i], 10);
    if (sample.group != 0 && (i + 1) % sample.group == 0) {
      // A million times in groups of 1,024 make 976 merges here; the 576 times left over are
      // merged after the loop.
      summary.Merge(group);
      // Without the reset the next merge would count this group again.
      group = {};
    }
  }
  // With group 0 nothing was added to the group, and merging an empty summary must leave the
  // result unchanged.
  summary.Merge(group);
  EXPECT_EQ(summary.Mean(), expected);
  EXPECT_EQ(ReactionTimeSummary::Of(values, 10).Mean(), expected);
}

INSTANTIATE_TEST_SUITE_P(Samples, ExactMean,
                         ::testing::Values(MeanSample{"MillionAddedOneByOne", 1'000'000, 5, 0, 0},
                                           MeanSample{"MillionInGroups", 1'000'000, 5, 0, 1024},
                                           MeanSample{"HundredThousandWideSpread", 100'000, 1e6, 0,
                                                      1024},
                                           MeanSample{"HugeValuesScaled", 100'000, 5, 1e300, 1024}),
                         [](const auto& info) { return info.param.name; });

// Samples whose standard deviation the summary must give correctly rounded:
// a spread small beside the mean loses digits in Welford's running sums.
struct SpreadSample {
  std::string name;
  std::size_t count;
  double offset;  // added to every value
  double width;   // of the uniform part
  double huge;    // every 1000th value, when not 0
};

class ExactSpread : public ::testing::TestWithParam<SpreadSample> {};

TEST_P(ExactSpread, IsTheRootOfTheExactVarianceRoundedOnce) {
  const SpreadSample& sample = GetParam();
  std::mt19937_64 generator(sample.count);
  // A width of 0 is allowed and draws 0 each time, which makes the values of Constant all 7.5 and
  // their variance 0.
  std::uniform_real_distribution<double> part(0, sample.width);
  std::vector<double> values;
  for (std::size_t i = 0; i < sample.count; ++i) {
    values.push_back(sample.huge != 0 && i % 1000 == 0 ? sample.huge
                                                       : sample.offset + part(generator));
  }
  EXPECT_TRUE(testing::IsRoundedRoot(Summarize(values, 10).moments.StandardDeviation(),
                                     testing::ExactVariance(values)));
}

// Near 1e12 doubles are about 1.2e-4 apart and squares reach 1e24, while the variance of a width
// of 500 is about 20,833: a difference of sums of squares would lose it. In the last sample the
// squared deviations, near 1e-420, would vanish in doubles, and the squares of 1e300 would
// overflow.
INSTANTIATE_TEST_SUITE_P(
    Samples, ExactSpread,
    ::testing::Values(SpreadSample{"LargeMeanBesideSmallSpread", 100'000, 1e12, 500, 0},
                      SpreadSample{"ReactionTimes", 200'000, 5, 20, 0},
                      SpreadSample{"MeanNearTheToolsRows", 3'000, 123456.789, 1e-3, 0},
                      SpreadSample{"Constant", 1'000, 7.5, 0, 0},
                      SpreadSample{"HugeValuesScaled", 100'000, 5, 20, 1e300},
                      SpreadSample{"TinySpreadOfTinyTimes", 10'000, 1e-200, 1e-210, 0}),
    [](const auto& info) { return info.param.name; });

// Quantile 0.7 of 1 to 4 is 3.0999999999999996, not 3.1: 3 * 0.7 is
// 2.0999999999999996 in doubles, as numpy computes it too.
TEST(DistributionSummary, WritesLinesAndCsvFieldsThatReadBack) {
  std::vector<double> times = {1, 2, 3, 4};
  // In doubles 0.1 + 0.2 is 0.30000000000000004, so a writer that rounds to fewer than 17 digits
  // fails.
  const DistributionSummary summary = Summarize(times, 0.1 + 0.2);
  std::ostringstream lines;
  WriteSummaryLines(lines, summary);
  // The deviation divides by the count less one: the squared deviations of 1 to 4 add up to 5, and
  // the root of 5 / 3 is 1.29099...
  EXPECT_EQ(lines.str(),
            "reactions: 4\nmean reaction time: 2.5\nstandard deviation: 1.2909944487358056\n"
            "minimum: 1\nquantile 0.1: 1.3\nquantile 0.3: 1.9\nquantile 0.5: 2.5\n"
            "quantile 0.7: 3.0999999999999996\nquantile 0.9: 3.7\nmaximum: 4\n"
            "stationary mean: 0.30000000000000004\n");
  std::string fields;
  AppendSummaryFields(fields, summary);
  EXPECT_EQ(fields,
            "4,2.5,1.2909944487358056,1,1.3,1.9,2.5,3.0999999999999996,3.7,4,0.30000000000000004");
}

TEST(DistributionSummary, WithoutReactionsOnlyTheCountIsGiven) {
  const DistributionSummary summary = Summarize(std::span<double>(), 10);
  std::ostringstream lines;
  WriteSummaryLines(lines, summary);
  EXPECT_EQ(lines.str(), "reactions: 0\n");
  std::string fields;
  AppendSummaryFields(fields, summary);
  // The commas stay although the values are left out, the stationary mean too, so the row keeps
  // the columns of the others.
  EXPECT_EQ(fields, "0,,,,,,,,,,");
}

}  // namespace
}  // namespace inhibition::study
