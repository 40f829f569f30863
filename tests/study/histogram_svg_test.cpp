// The layout of histogram pictures on the window's axis code.

#include "study/svg/histogram_svg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace inhibition::study {
namespace {

// The counts follow from a first bin at 1 and a width of 2: 1, 2 and 2.5 fall in the first bin,
// the three 3s and the 4 in the second. The greatest time, 9, lies on the upper edge of the last
// bin and must still be counted there.
TEST(HistogramLayout, BinsEveryTimeAndShowsBothMeans) {
  const std::vector<double> times = {1, 2, 2.5, 3, 3, 3, 4, 9};
  const HistogramPicture picture = LayOutHistogram(times, 20, 3.4375);
  EXPECT_EQ(picture.counts.size(), 4u);  // 2 x 8^(1/3)
  EXPECT_EQ(std::accumulate(picture.counts.begin(), picture.counts.end(), std::uint64_t{0}),
            times.size());
  EXPECT_EQ(picture.binStart, 1);
  EXPECT_EQ(picture.binWidth, 2);
  EXPECT_THAT(picture.counts, ::testing::ElementsAre(3, 4, 0, 1));
  const PixelRect& area = picture.mapping.area;
  // The stationary mean, 20, is far beyond the greatest time, so the time axis has to stretch past
  // the bins to show it.
  const int stationary = PixelColumn(picture, 20);
  EXPECT_GT(stationary, PixelColumn(picture, 9));
  EXPECT_LT(stationary, area.right);
  EXPECT_GT(PixelColumn(picture, 1), area.left);
  EXPECT_FALSE(picture.timeTicks.empty());
  EXPECT_FALSE(picture.countTicks.empty());
  EXPECT_EQ(picture.countTicks.front().value, 0);
}

TEST(HistogramLayout, EqualTimesOrNoneStillMakeAPicture) {
  const std::vector<double> same = {5, 5, 5};
  // Equal times span no width, yet one bin must hold all three.
  EXPECT_EQ(LayOutHistogram(same, 5, 5).counts, std::vector<std::uint64_t>{3});
  const HistogramPicture none = LayOutHistogram({}, 10, 10);
  EXPECT_EQ(none.counts, std::vector<std::uint64_t>{0});
}

}  // namespace
}  // namespace inhibition::study
