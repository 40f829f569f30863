#pragma once

// A histogram of reaction times as an SVG picture, with the stationary mean
// as a red vertical line and the sample mean marked, laid out with the
// window's Qt-free chart, axis and tick code.

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "chart/axis_ticks.h"
#include "chart/plot_mapping.h"

namespace inhibition::study {

inline constexpr int kHistogramWidth = 640;
inline constexpr int kHistogramHeight = 460;

struct HistogramPicture {
  PlotMapping mapping;  // reaction time to the right, count upwards
  double binStart = 0;  // the left edge of the first bin
  double binWidth = 1;
  std::vector<std::uint64_t> counts;  // reactions in each bin
  std::vector<AxisTick> timeTicks;
  std::vector<AxisTick> countTicks;
  double stationaryMean = 0;
  double sampleMean = 0;
};

// Bins the times (about 2 n^(1/3) bins, at most 100, between the least and
// the greatest; one when they are equal) and places them on a plot whose time
// axis also holds both means. Without times, one empty bin at the stationary
// mean.
HistogramPicture LayOutHistogram(std::span<const double> times, double stationaryMean,
                                 double sampleMean);

// The column of pixels in which the picture draws a vertical line at `time`.
int PixelColumn(const HistogramPicture& picture, double time);

// Writes the picture as a standalone SVG document of kHistogramWidth x
// kHistogramHeight pixels, under a title and a subtitle.
void WriteHistogramSvg(std::ostream& out, const HistogramPicture& picture, const std::string& title,
                       const std::string& subtitle);

}  // namespace inhibition::study
