/*
 * Lays out a picture of a fit and writes it as SVG in two separate steps. LayOutFitPicture works
 * out the ranges, ticks, bins and scaled model counts from the observed and simulated times;
 * FitSvgWriter then reads that finished FitPicture and adds its marks to a canvas, the quantile
 * panel first and the histogram panel after it. Both panels place their data through the
 * PlotMapping stored in the picture, so bars, markers and axes of a panel agree.
 */
#include "study/fit_plot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/chart.h"
#include "model/round_trip_text.h"
#include "study/svg_canvas.h"

namespace inhibition::study {
namespace {

// The two areas leave 110 pixels between them, from 390 to 500, for the upper panel's time axis
// and the lower panel's legend, which starts 22 pixels above its area.
constexpr PixelRect kQuantileArea{70, 80, kFitPlotWidth - 24, 390};
constexpr PixelRect kHistogramArea{70, 500, kFitPlotWidth - 24, kFitPlotHeight - 60};
constexpr double kTickSpacing = 60;   // pixels between time labels, at least
constexpr double kCountSpacing = 30;  // pixels between vertical labels, at least
constexpr double kRangePadding = 0.05;
constexpr double kMarkerRadius = 4;

constexpr const char* kDataColour = "#3e5f86";
constexpr const char* kBarFill = "#9db7d5";
constexpr const char* kModelColour = "#ff0000";
// The two paints spell out again the colours of kDataColour and kModelColour. A colour changed in
// one place must be changed in the other, or the markers and the histogram no longer match.
constexpr const char* kDataPaint = R"(fill="#3e5f86")";
constexpr const char* kModelPaint = R"(fill="none" stroke-width="2" stroke="#ff0000")";

// The chart has empty texts and lists and carries just the two ranges, from which MapPlot makes
// the mapping.
PlotMapping Mapping(double lowX, double highX, double lowY, double highY, PixelRect area) {
  const Chart chart("", {"", lowX, highX, {}}, {"", lowY, highY, {}}, {});
  return MapPlot(chart, area);
}

// The model's times in each of the histogram's bins, scaled to `count` times.
std::vector<double> ModelCounts(const HistogramPicture& histogram,
                                std::span<const double> simulated, std::size_t count) {
  std::vector<double> counts(histogram.counts.size(), 0);
  const auto last = static_cast<double>(counts.size()) - 1;
  const double end = histogram.binStart + (last + 1) * histogram.binWidth;
  for (const double time : simulated) {
    // A time exactly at the end is kept: with five bins of width 10 from 0, the time 50 gives bin
    // 5, which the clamp below moves to the last bin, 4.
    if (time < histogram.binStart || time > end) continue;  // outside the data's range
    const double bin = std::floor((time - histogram.binStart) / histogram.binWidth);
    counts[static_cast<std::size_t>(std::clamp(bin, 0.0, last))] += 1;
  }
  // Divides by all simulated times, the skipped ones included, so a model that strays outside the
  // data's range shows lower counts. With 200 observed and 1000 simulated times, 50 of them
  // outside, each counted time weighs 0.2 and the counts add up to 190. `simulated` must not be
  // empty.
  const double scale = static_cast<double>(count) / static_cast<double>(simulated.size());
  for (double& value : counts) value *= scale;
  return counts;
}

class FitSvgWriter {
 public:
  FitSvgWriter(const FitPicture& picture, const std::string& title, const std::string& subtitle)
      : p_(picture), svg_(kFitPlotWidth, kFitPlotHeight, title, subtitle) {}

  std::string Document() {
    QuantilePanel();
    HistogramPanel();
    return svg_.Finished();
  }

 private:
  // `name` goes straight after "<circle", so it is either empty or an attribute with its own
  // leading space.
  void Marker(const char* name, MarkerCentre centre, const std::string& paint) {
    svg_.Append("<circle" + std::string(name) + R"( cx=")" + SvgPixel(centre.x) + R"(" cy=")" +
                SvgPixel(centre.y) + R"(" r=")" + SvgPixel(kMarkerRadius) + "\" " + paint + "/>\n");
  }

  // Legends above a panel's area: one at its left, one at its middle.
  void Legend(const PixelRect& area, const std::string& first, const std::string& second) {
    // The text starts 18 pixels in, clear of the 12 pixels that a marker or swatch takes up at the
    // same place.
    svg_.Text(area.left + 18, area.top - 14, "start", first, "");
    svg_.Text((area.left + area.right) / 2.0 + 18, area.top - 14, "start", second, "");
  }

  void QuantilePanel() {
    const PixelRect& area = p_.quantileMapping.area;
    svg_.Axes(p_.quantileMapping, p_.levelTicks, p_.quantileTimeTicks, "quantile level",
              "reaction time");
    Marker("", {area.left + 8.0, area.top - 18.0}, kDataPaint);
    Marker("", {(area.left + area.right) / 2.0 + 8, area.top - 18.0}, kModelPaint);
    Legend(area, "data quantiles", "fitted model quantiles");
    // The model's circle is drawn after the data's and has no fill, so a data marker that it
    // overlaps still shows through.
    for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
      Marker(R"( class="data-quantile")", QuantileMarker(p_, i, false), kDataPaint);
      Marker(R"( class="model-quantile")", QuantileMarker(p_, i, true), kModelPaint);
    }
  }

  void HistogramPanel() {
    const PlotMapping& mapping = p_.histogramMapping;
    const HistogramPicture& bins = p_.histogram;
    // SVG paints later elements over earlier ones: the bars come first so that the model's line
    // stays visible on top of them.
    svg_.Bars(mapping, bins.binStart, bins.binWidth, bins.counts, kBarFill, kDataColour);
    std::string points;
    for (std::size_t i = 0; i < p_.modelCounts.size(); ++i) {
      const std::string y = SvgPixel(mapping.y.ToPixel(p_.modelCounts[i]));
      // Two points at one height for each bin, at its left and right edge. The next bin starts at
      // the same x, so the line rises or falls vertically there: three bins give six points and a
      // stepped outline.
      for (const std::size_t edge : {i, i + 1}) {
        const double x = bins.binStart + static_cast<double>(edge) * bins.binWidth;
        points += SvgPixel(mapping.x.ToPixel(x)) + "," + y + " ";
      }
    }
    // Drops the space after the last point. This needs at least one bin, since pop_back on an
    // empty string is undefined.
    points.pop_back();
    svg_.Append(R"(<polyline class="model-distribution" fill="none" stroke=")" +
                std::string(kModelColour) + R"(" stroke-width="1.5" points=")" + points + "\"/>\n");
    svg_.Axes(mapping, p_.timeTicks, p_.countTicks, "reaction time", "reactions");
    const PixelRect& area = mapping.area;
    svg_.Append(R"(<rect x=")" + SvgPixel(area.left) + R"(" y=")" + SvgPixel(area.top - 22) +
                R"(" width="12" height="10" fill=")" + kBarFill + R"(" stroke=")" + kDataColour +
                "\"/>\n");
    const double middle = (area.left + area.right) / 2.0;
    svg_.Line(middle, area.top - 18, middle + 12, area.top - 18,
              std::string(R"(stroke=")") + kModelColour + R"(" stroke-width="2")");
    Legend(area, "data", "fitted model, scaled to the data's count");
  }

  // Held by reference: the picture must outlive the writer.
  const FitPicture& p_;
  SvgCanvas svg_;
};

}  // namespace

FitPicture LayOutFitPicture(std::span<const double> observed, std::span<const double> simulated) {
  const DistributionSummary data = Summarize(observed, 0);
  const DistributionSummary model = Summarize(simulated, 0);
  const double low = std::min(data.quantiles.front(), model.quantiles.front());
  const double high = std::max(data.quantiles.back(), model.quantiles.back());
  // Normally 5% of the span on either side: quantiles from 300 to 700 give an axis from 280 to
  // 720. The second term keeps the axis from shrinking to a single value when all quantiles
  // coincide at a nonzero time.
  const double padding = std::max(high - low, 1e-9 * std::abs(high)) * kRangePadding;
  const PixelRect& upper = kQuantileArea;

  // The bins follow from the observed times alone; the model's times are then counted in those
  // same bins, which makes the two heights comparable.
  HistogramPicture bins = LayOutHistogram(observed, data.moments.Mean(), data.moments.Mean());
  std::vector<double> modelCounts = ModelCounts(bins, simulated, observed.size());
  const double binsEnd = bins.binStart + static_cast<double>(bins.counts.size()) * bins.binWidth;
  const double timePadding = (binsEnd - bins.binStart) * kRangePadding;
  const double timeLow = bins.binStart - timePadding;
  const double timeHigh = binsEnd + timePadding;
  // Starts at 1 so that the vertical range cannot be empty, and takes in the model's counts so
  // that its line stays inside the panel. The factor below leaves headroom: a highest count of 200
  // gives an axis up to 210.
  double highCount = 1;
  for (std::size_t i = 0; i < bins.counts.size(); ++i) {
    highCount = std::max({highCount, static_cast<double>(bins.counts[i]), modelCounts[i]});
  }
  highCount *= 1.05;
  const PixelRect& lower = kHistogramArea;
  // The bins and model counts are moved into the picture here, so whatever depends on them has to
  // be computed before this point.
  return FitPicture{
      .quantileMapping = Mapping(0, 1, low - padding, high + padding, upper),
      .levelTicks = AxisTicks(0, 1, upper.right - upper.left, kTickSpacing),
      .quantileTimeTicks =
          AxisTicks(low - padding, high + padding, upper.bottom - upper.top, kCountSpacing),
      .observedQuantiles = data.quantiles,
      .modelQuantiles = model.quantiles,
      .histogramMapping = Mapping(timeLow, timeHigh, 0, highCount, lower),
      .histogram = std::move(bins),
      .timeTicks = AxisTicks(timeLow, timeHigh, lower.right - lower.left, kTickSpacing),
      .countTicks = AxisTicks(0, highCount, lower.bottom - lower.top, kCountSpacing),
      .modelCounts = std::move(modelCounts)};
}

// `index` must be below kQuantileLevels.size(). The offset moves just the horizontal position: at
// a level of 0.5 the data's marker would stand at 0.485 and the model's at 0.515, each at the
// height of its own quantile.
MarkerCentre QuantileMarker(const FitPicture& picture, std::size_t index, bool model) {
  const double level = kQuantileLevels[index] + (model ? kQuantileOffset : -kQuantileOffset);
  const double time = (model ? picture.modelQuantiles : picture.observedQuantiles)[index];
  return {picture.quantileMapping.x.ToPixel(level), picture.quantileMapping.y.ToPixel(time)};
}

void WriteFitPictureSvg(std::ostream& out, const FitPicture& picture, const std::string& title,
                        const std::string& subtitle) {
  out << FitSvgWriter(picture, title, subtitle).Document();
}

}  // namespace inhibition::study
