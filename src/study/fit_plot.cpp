#include "study/fit_plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "chart/chart.h"
#include "model/round_trip_text.h"

namespace inhibition::study {
namespace {

constexpr PixelRect kQuantileArea{70, 80, kFitPlotWidth - 24, 390};
constexpr PixelRect kHistogramArea{70, 500, kFitPlotWidth - 24, kFitPlotHeight - 60};
constexpr double kTickSpacing = 60;   // pixels between time labels, at least
constexpr double kCountSpacing = 30;  // pixels between vertical labels, at least
constexpr double kRangePadding = 0.05;
constexpr double kMarkerRadius = 4;

constexpr const char* kDataColour = "#3e5f86";
constexpr const char* kBarFill = "#9db7d5";
constexpr const char* kModelColour = "#ff0000";

// A coordinate with two decimals.
std::string Pixel(double value) {
  char text[32];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr);
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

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
    if (time < histogram.binStart || time > end) continue;  // outside the data's range
    const double bin = std::floor((time - histogram.binStart) / histogram.binWidth);
    counts[static_cast<std::size_t>(std::clamp(bin, 0.0, last))] += 1;
  }
  const double scale = static_cast<double>(count) / static_cast<double>(simulated.size());
  for (double& value : counts) value *= scale;
  return counts;
}

class FitSvgWriter {
 public:
  explicit FitSvgWriter(const FitPicture& picture) : p_(picture) {}

  std::string Document(const std::string& title, const std::string& subtitle) {
    svg_ += R"(<?xml version="1.0" encoding="UTF-8"?>)"
            "\n"
            R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" +
            std::to_string(kFitPlotWidth) + R"(" height=")" + std::to_string(kFitPlotHeight) +
            R"(" font-family="DejaVu Sans, sans-serif" font-size="11">)"
            "\n";
    svg_ += R"(<rect width="100%" height="100%" fill="#ffffff"/>)"
            "\n";
    Text(kFitPlotWidth / 2.0, 20, "middle", Escaped(title),
         R"( font-size="14" font-weight="bold")");
    Text(kFitPlotWidth / 2.0, 38, "middle", Escaped(subtitle), "");
    QuantilePanel();
    HistogramPanel();
    svg_ += "</svg>\n";
    return svg_;
  }

 private:
  void Text(double x, double y, const char* anchor, const std::string& text,
            const std::string& more) {
    svg_ += R"(<text x=")" + Pixel(x) + R"(" y=")" + Pixel(y) + R"(" text-anchor=")" + anchor +
            '"' + more + '>' + text + "</text>\n";
  }

  void Line(double x1, double y1, double x2, double y2, const std::string& style) {
    svg_ += R"(<line x1=")" + Pixel(x1) + R"(" y1=")" + Pixel(y1) + R"(" x2=")" + Pixel(x2) +
            R"(" y2=")" + Pixel(y2) + R"(" )" + style + "/>\n";
  }

  void Axes(const PlotMapping& mapping, const std::vector<AxisTick>& bottom,
            const std::vector<AxisTick>& left, const std::string& bottomTitle,
            const std::string& leftTitle) {
    const PixelRect& area = mapping.area;
    const std::string black = R"(stroke="#000000" stroke-width="1")";
    Line(area.left, area.bottom + 0.5, area.right, area.bottom + 0.5, black);
    Line(area.left - 0.5, area.top, area.left - 0.5, area.bottom, black);
    for (const AxisTick& tick : bottom) {
      const double x = mapping.x.ToPixel(tick.value);
      Line(x, area.bottom, x, area.bottom + 5, black);
      Text(x, area.bottom + 18, "middle", tick.label, "");
    }
    for (const AxisTick& tick : left) {
      const double y = mapping.y.ToPixel(tick.value);
      Line(area.left - 5, y, area.left, y, black);
      Text(area.left - 8, y + 4, "end", tick.label, "");
    }
    Text((area.left + area.right) / 2.0, area.bottom + 40, "middle", bottomTitle, "");
    const std::string middle = Pixel((area.top + area.bottom) / 2.0);
    svg_ += R"(<text x="18" y=")" + middle + R"(" text-anchor="middle" transform="rotate(-90 18 )" +
            middle + ")\">" + leftTitle + "</text>\n";
  }

  void Legend(double y) {
    const PixelRect& area = p_.quantileMapping.area;
    const double second = (area.left + area.right) / 2.0;
    svg_ += R"(<circle cx=")" + Pixel(area.left + 8) + R"(" cy=")" + Pixel(y - 4) + R"(" r=")" +
            Pixel(kMarkerRadius) + R"(" fill=")" + kDataColour + "\"/>\n";
    svg_ += R"(<circle cx=")" + Pixel(second + 8) + R"(" cy=")" + Pixel(y - 4) + R"(" r=")" +
            Pixel(kMarkerRadius) + R"(" fill="none" stroke-width="2" stroke=")" + kModelColour +
            "\"/>\n";
    Text(area.left + 18, y, "start", "data quantiles", "");
    Text(second + 18, y, "start", "fitted model quantiles", "");
  }

  void QuantilePanel() {
    Axes(p_.quantileMapping, p_.levelTicks, p_.quantileTimeTicks, "quantile level",
         "reaction time");
    Legend(p_.quantileMapping.area.top - 14);
    for (std::size_t i = 0; i < kQuantileLevels.size(); ++i) {
      const MarkerCentre data = QuantileMarker(p_, i, false);
      svg_ += R"(<circle class="data-quantile" cx=")" + Pixel(data.x) + R"(" cy=")" +
              Pixel(data.y) + R"(" r=")" + Pixel(kMarkerRadius) + R"(" fill=")" + kDataColour +
              "\"/>\n";
      const MarkerCentre model = QuantileMarker(p_, i, true);
      svg_ += R"(<circle class="model-quantile" cx=")" + Pixel(model.x) + R"(" cy=")" +
              Pixel(model.y) + R"(" r=")" + Pixel(kMarkerRadius) +
              R"(" fill="none" stroke-width="2" stroke=")" + kModelColour + "\"/>\n";
    }
  }

  void HistogramPanel() {
    const PlotMapping& mapping = p_.histogramMapping;
    const HistogramPicture& histogram = p_.histogram;
    const auto x = [&](std::size_t edge) {
      return mapping.x.ToPixel(histogram.binStart + static_cast<double>(edge) * histogram.binWidth);
    };
    for (std::size_t i = 0; i < histogram.counts.size(); ++i) {
      if (histogram.counts[i] == 0) continue;
      const double top = mapping.y.ToPixel(static_cast<double>(histogram.counts[i]));
      svg_ += R"(<rect x=")" + Pixel(x(i)) + R"(" y=")" + Pixel(top) + R"(" width=")" +
              Pixel(x(i + 1) - x(i)) + R"(" height=")" + Pixel(mapping.y.ToPixel(0) - top) +
              R"(" fill=")" + kBarFill + R"(" stroke=")" + kDataColour +
              R"(" stroke-width="0.5"/>)" + "\n";
    }
    std::string points;
    for (std::size_t i = 0; i < p_.modelCounts.size(); ++i) {
      const std::string y = Pixel(mapping.y.ToPixel(p_.modelCounts[i]));
      points += Pixel(x(i)) + "," + y + " " + Pixel(x(i + 1)) + "," + y + " ";
    }
    points.pop_back();
    svg_ += R"(<polyline class="model-distribution" fill="none" stroke=")" +
            std::string(kModelColour) + R"(" stroke-width="1.5" points=")" + points + "\"/>\n";
    Axes(mapping, p_.timeTicks, p_.countTicks, "reaction time", "reactions");
    const PixelRect& area = mapping.area;
    svg_ += R"(<rect x=")" + Pixel(area.left) + R"(" y=")" + Pixel(area.top - 22) +
            R"(" width="12" height="10" fill=")" + kBarFill + R"(" stroke=")" + kDataColour +
            "\"/>\n";
    Text(area.left + 18, area.top - 13, "start", "data", "");
    const double second = (area.left + area.right) / 2.0;
    Line(second, area.top - 17, second + 24, area.top - 17,
         std::string(R"(stroke=")") + kModelColour + R"(" stroke-width="2")");
    Text(second + 30, area.top - 13, "start", "fitted model, scaled to the data's count", "");
  }

  const FitPicture& p_;
  std::string svg_;
};

}  // namespace

FitPicture LayOutFitPicture(std::span<const double> observed, std::span<const double> simulated) {
  // Summarize reorders what it is given.
  std::vector<double> observedCopy(observed.begin(), observed.end());
  std::vector<double> simulatedCopy(simulated.begin(), simulated.end());
  const DistributionSummary data = Summarize(observedCopy, 0);
  const DistributionSummary model = Summarize(simulatedCopy, 0);
  const double low = std::min(data.quantiles.front(), model.quantiles.front());
  const double high = std::max(data.quantiles.back(), model.quantiles.back());
  const double padding = std::max(high - low, 1e-9 * std::abs(high)) * kRangePadding;
  const PixelRect& upper = kQuantileArea;

  HistogramPicture bins = LayOutHistogram(observed, data.moments.mean, data.moments.mean);
  std::vector<double> modelCounts = ModelCounts(bins, simulated, observed.size());
  const double binsEnd = bins.binStart + static_cast<double>(bins.counts.size()) * bins.binWidth;
  const double timePadding = (binsEnd - bins.binStart) * kRangePadding;
  const double timeLow = bins.binStart - timePadding;
  const double timeHigh = binsEnd + timePadding;
  double highCount = 1;
  for (std::size_t i = 0; i < bins.counts.size(); ++i) {
    highCount = std::max({highCount, static_cast<double>(bins.counts[i]), modelCounts[i]});
  }
  highCount *= 1.05;
  const PixelRect& lower = kHistogramArea;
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

MarkerCentre QuantileMarker(const FitPicture& picture, std::size_t index, bool model) {
  const double level = kQuantileLevels[index] + (model ? kQuantileOffset : -kQuantileOffset);
  const double time = (model ? picture.modelQuantiles : picture.observedQuantiles)[index];
  return {picture.quantileMapping.x.ToPixel(level), picture.quantileMapping.y.ToPixel(time)};
}

void WriteFitPictureSvg(std::ostream& out, const FitPicture& picture, const std::string& title,
                        const std::string& subtitle) {
  out << FitSvgWriter(picture).Document(title, subtitle);
}

}  // namespace inhibition::study
