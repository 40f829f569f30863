#pragma once

// A picture of a fit as an SVG document: above, the data's and the fitted
// model's quantiles side by side; below, the data's histogram with the
// fitted distribution over it. Laid out with the window's Qt-free chart,
// axis and tick code, and binned as the histograms of series are.

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "chart/axis_ticks.h"
#include "chart/plot_mapping.h"
#include "study/distribution.h"
#include "study/histogram_svg.h"

namespace inhibition::study {

inline constexpr int kFitPlotWidth = 640;
inline constexpr int kFitPlotHeight = 860;
// How far the data's and the model's markers of a quantile stand apart, in
// quantile levels, the data's to the left.
inline constexpr double kQuantileOffset = 0.015;

struct FitPicture {
  // The upper panel: quantile level to the right, reaction time upwards.
  PlotMapping quantileMapping;
  std::vector<AxisTick> levelTicks;
  std::vector<AxisTick> quantileTimeTicks;
  std::array<double, kQuantileLevels.size()> observedQuantiles{};
  std::array<double, kQuantileLevels.size()> modelQuantiles{};
  // The lower panel: the data's bins, and the model's times in them scaled
  // to the data's count.
  PlotMapping histogramMapping;
  HistogramPicture histogram;  // its mapping and ticks are not used
  std::vector<AxisTick> timeTicks;
  std::vector<AxisTick> countTicks;
  std::vector<double> modelCounts;
};

// Lays out the observed and the simulated times (neither empty).
FitPicture LayOutFitPicture(std::span<const double> observed, std::span<const double> simulated);

// The pixel centre of the marker of quantile `index` of the data, or of the model.
struct MarkerCentre {
  double x = 0;
  double y = 0;
};
MarkerCentre QuantileMarker(const FitPicture& picture, std::size_t index, bool model);

// Writes the picture as a standalone SVG document of kFitPlotWidth x
// kFitPlotHeight pixels, under a title and a subtitle.
void WriteFitPictureSvg(std::ostream& out, const FitPicture& picture, const std::string& title,
                        const std::string& subtitle);

}  // namespace inhibition::study
