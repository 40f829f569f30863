#pragma once

// A picture of a fit as an SVG document: under a caption with the data's
// names, the estimate, the objective's parts and the status, three panels:
// the data's and the fitted model's quantiles side by side; the data's
// histogram with the fitted distribution over it; and the data's and the
// model's autocorrelations within sessions at the compared lags. Laid out
// with the window's Qt-free chart, axis and tick code, and binned as the
// histograms of series are.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "chart/axis_ticks.h"
#include "chart/plot_mapping.h"
#include "study/fit/fit_row.h"
#include "study/stats/autocorrelation.h"
#include "study/stats/distribution.h"
#include "study/svg/histogram_svg.h"

namespace inhibition::study {

inline constexpr int kFitPlotWidth = 640;
inline constexpr int kFitPlotHeight = 1156;
// How far the data's and the model's markers of a quantile stand apart, in
// quantile levels, the data's to the left.
inline constexpr double kQuantileOffset = 0.015;
// The same for an autocorrelation, in lags.
inline constexpr double kLagOffset = 0.15;
// The histogram bins the data's times that lie no further beyond their
// kTailShare and 1 - kTailShare quantiles than kTailStretch times the span
// between those quantiles, and its time axis runs over those bins: a few
// lapses or anticipations far from the rest would otherwise squeeze the
// data's mass into a few bins. A line under it tells what lies outside its
// bins, of the data's times and of the model's.
inline constexpr double kTailShare = 0.005;
inline constexpr double kTailStretch = 0.5;

struct FitPicture {
  // The upper panel: quantile level to the right, reaction time upwards.
  PlotMapping quantileMapping;
  std::vector<AxisTick> levelTicks;
  std::vector<AxisTick> quantileTimeTicks;
  std::array<double, kQuantileLevels.size()> observedQuantiles{};
  std::array<double, kQuantileLevels.size()> modelQuantiles{};
  // The middle panel: the data's bins, and the model's times in them scaled
  // to the data's count.
  PlotMapping histogramMapping;
  HistogramPicture histogram;  // its mapping and ticks are not used
  std::vector<AxisTick> timeTicks;
  std::vector<AxisTick> countTicks;
  std::vector<double> modelCounts;
  // Outside the bins: how many of the data's times, what share of the model's.
  std::uint64_t dataOutside = 0;
  double modelShareOutside = 0;
  // The lower panel: lag to the right, autocorrelation upwards.
  PlotMapping lagMapping;
  std::vector<AxisTick> lagTicks;
  std::vector<AxisTick> correlationTicks;
  Autocorrelations observedLags;  // at lags 1 to kComparedLags
  Autocorrelations modelLags;
};

// Lays out the observed and the simulated times, session by session (the
// scored ones; neither without times), and their autocorrelations within
// sessions as a fit compares them.
FitPicture LayOutFitPicture(const std::vector<std::vector<double>>& observed,
                            const std::vector<std::vector<double>>& simulated);

// The pixel centre of a marker of the data, or of the model.
struct MarkerCentre {
  double x = 0;
  double y = 0;
};
// Of quantile `index`.
MarkerCentre QuantileMarker(const FitPicture& picture, std::size_t index, bool model);
// Of the autocorrelation at `lag`, from 1; drawn only where it has pairs.
MarkerCentre LagMarker(const FitPicture& picture, std::size_t lag, bool model);

// The texts above the panels.
struct FitCaption {
  std::string title;
  std::vector<std::string> lines = {};  // under the title, at most three
};

// "Fit to N reaction times of" the data's names (as many as fit, then how
// many more), and lines with the free parameters' estimates, the objective
// and its parts, the status and the parameters at a bound.
FitCaption CaptionOf(const FitRun& run, const std::vector<std::string>& dataNames);

// Writes the picture as a standalone SVG document of kFitPlotWidth x
// kFitPlotHeight pixels, under its caption.
void WriteFitPictureSvg(std::ostream& out, const FitPicture& picture, const FitCaption& caption);

}  // namespace inhibition::study
