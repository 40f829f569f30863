/*
 * Sorts reaction times into bins of equal width and draws them as an SVG histogram with lines for
 * two means. LayOutHistogram settles the bins, axis ranges, mapping and ticks in a
 * HistogramPicture, and SvgWriter then only turns those values into pixels. PixelColumn places the
 * stationary mean's line both for the writer and for outside callers, so the two agree on its
 * column.
 */
#include "study/svg/histogram_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/chart.h"
#include "model/round_trip_text.h"
#include "study/common/data_text.h"
#include "study/svg/svg_canvas.h"

namespace inhibition::study {
namespace {

constexpr PixelRect kPlotArea{70, 70, kHistogramWidth - 24, kHistogramHeight - 60};
constexpr int kMostBins = 100;
constexpr double kTickSpacing = 60;     // pixels between time labels, at least
constexpr double kCountSpacing = 30;    // pixels between count labels, at least
constexpr double kRangePadding = 0.04;  // of the time range, on either side

constexpr const char* kBarFill = "#9db7d5";
constexpr const char* kBarEdge = "#3e5f86";
constexpr const char* kStationaryColour = "#ff0000";
constexpr const char* kSampleColour = "#0000c0";

// A sample figure with the digits a reader compares: six significant ones.
std::string Figure(double value) {
  // to_chars ignores the locale and writes no terminator, so the string ends at the pointer it
  // returns.
  char text[32];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr);
}

int BinCount(std::size_t times) {
  // For 500 times, 2 * 7.94 = 15.87 gives 16 bins; from 125000 times on, the limit of 100 applies.
  // The lower limit covers a count of zero.
  const double rice = std::ceil(2 * std::cbrt(static_cast<double>(times)));
  return std::clamp(static_cast<int>(rice), 1, kMostBins);
}

// The chart that the picture draws: the window's axis ranges and mapping.
PlotMapping Mapping(double lowTime, double highTime, double highCount) {
  const Chart chart("", {"", lowTime, highTime, {}}, {"", 0, highCount, {}}, {});
  return MapPlot(chart, kPlotArea);
}

// Keeps a reference to the picture, which must outlive the writer. Document() appends to the
// canvas, so it is for a single call.
class SvgWriter {
 public:
  SvgWriter(const HistogramPicture& picture, const std::string& title, const std::string& subtitle)
      : p_(picture), svg_(kHistogramWidth, kHistogramHeight, title, subtitle) {}

  std::string Document() {
    svg_.Bars(p_.mapping, p_.binStart, p_.binWidth, p_.counts, kBarFill, kBarEdge);
    svg_.Axes(p_.mapping, p_.timeTicks, p_.countTicks, "reaction time", "reactions");
    // After the bars, so that the lines lie over them.
    Means();
    return svg_.Finished();
  }

 private:
  double X(double time) const { return p_.mapping.x.ToPixel(time); }

  // The stationary mean as a red line one pixel column wide, the sample mean
  // as a dashed blue line, and a legend with both values above the plot.
  void Means() {
    const PixelRect& area = p_.mapping.area;
    const double sample = X(p_.sampleMean);
    svg_.Line(sample, area.top, sample, area.bottom,
              std::string(R"(stroke=")") + kSampleColour +
                  R"(" stroke-width="1.5" stroke-dasharray="5,3")");
    // The middle of the pixel column: a mean at 200.7 falls in column 200 and is drawn at 200.5,
    // so a line one pixel wide fills just that column.
    const double stationary = PixelColumn(p_, p_.stationaryMean) + 0.5;  // on top
    svg_.Line(stationary, area.top, stationary, area.bottom,
              std::string(R"(stroke=")") + kStationaryColour +
                  R"(" stroke-width="1" shape-rendering="crispEdges")");
    const double legend = area.top - 14;
    svg_.Line(area.left, legend - 4, area.left + 24, legend - 4,
              std::string(R"(stroke=")") + kStationaryColour + R"(" stroke-width="2")");
    svg_.Text(area.left + 30, legend, "start", "stationary mean " + RoundTrip(p_.stationaryMean),
              "");
    const double second = (area.left + area.right) / 2.0;
    svg_.Line(second, legend - 4, second + 24, legend - 4,
              std::string(R"(stroke=")") + kSampleColour +
                  R"(" stroke-width="1.5" stroke-dasharray="5,3")");
    svg_.Text(second + 30, legend, "start", "sample mean " + Figure(p_.sampleMean), "");
  }

  const HistogramPicture& p_;
  SvgCanvas svg_;
};

}  // namespace

HistogramPicture LayOutHistogram(std::span<const double> times, double stationaryMean,
                                 double sampleMean) {
  // Without times both iterators are the end, so they are read only after the test for empty.
  const auto [leastAt, greatestAt] = std::minmax_element(times.begin(), times.end());
  const double least = times.empty() ? stationaryMean : *leastAt;
  const double greatest = times.empty() ? stationaryMean : *greatestAt;
  // Equal times have no span to divide, so they get one bin of width 1 around their value: 300
  // gives a bin from 299.5 to 300.5. This also keeps binWidth above zero for the division below.
  const int bins = greatest > least ? BinCount(times.size()) : 1;
  const double binWidth = greatest > least ? (greatest - least) / bins : 1.0;
  const double binStart = greatest > least ? least : least - 0.5;
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(bins), 0);
  for (const double time : times) {
    const double bin = std::floor((time - binStart) / binWidth);
    // The greatest time lies on the last bin's right edge and is clamped into that bin. With times
    // from 100 to 300 in 10 bins of width 20, 300 gives (300 - 100) / 20 = 10 and is counted in
    // bin 9.
    ++counts[static_cast<std::size_t>(std::clamp(bin, 0.0, bins - 1.0))];
  }
  // The means may lie outside the bins, and the axis widens to hold them. As binWidth is positive,
  // `high` exceeds `low` and the range is never empty.
  const double low = std::min({binStart, stationaryMean, sampleMean});
  const double high = std::max({binStart + bins * binWidth, stationaryMean, sampleMean});
  const double padding = (high - low) * kRangePadding;
  // There is at least one bin, so the greatest count exists. The minimum of 1 gives the count axis
  // a height even when that bin is empty.
  const double highCount =
      std::max(1.0, 1.05 * static_cast<double>(*std::max_element(counts.begin(), counts.end())));
  const PlotMapping mapping = Mapping(low - padding, high + padding, highCount);
  const PixelRect& area = mapping.area;
  return HistogramPicture{
      .mapping = mapping,
      .binStart = binStart,
      .binWidth = binWidth,
      .counts = std::move(counts),
      .timeTicks = AxisTicks(low - padding, high + padding, area.right - area.left, kTickSpacing),
      .countTicks = AxisTicks(0, highCount, area.bottom - area.top, kCountSpacing),
      .stationaryMean = stationaryMean,
      .sampleMean = sampleMean};
}

int PixelColumn(const HistogramPicture& picture, double time) {
  // floor rounds towards the left on both sides of zero, where the conversion alone would round a
  // negative position to the right.
  return static_cast<int>(std::floor(picture.mapping.x.ToPixel(time)));
}

void WriteHistogramSvg(std::ostream& out, const HistogramPicture& picture, const std::string& title,
                       const std::string& subtitle) {
  out << SvgWriter(picture, title, subtitle).Document();
}

}  // namespace inhibition::study
