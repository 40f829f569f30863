/*
 * Sorts times into the bins of a histogram and draws it as an SVG document. LayOutHistogram
 * settles the bins, axis ranges and ticks first; SvgWriter then only turns that picture into
 * elements, taking times and counts to pixels through the picture's mapping. Elements are painted
 * in the order they are written, so the background comes first and the mean lines last, over the
 * bars and axes.
 */
#include "study/histogram_svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/chart.h"
#include "model/round_trip_text.h"
#include "study/data_text.h"

namespace inhibition::study {
namespace {

// The margins hold what is drawn outside the axes: titles and legend above, count labels to the
// left, time labels below.
constexpr PixelRect kPlotArea{70, 70, kHistogramWidth - 24, kHistogramHeight - 60};
constexpr int kMostBins = 100;
constexpr double kTickSpacing = 60;     // pixels between time labels, at least
constexpr double kCountSpacing = 30;    // pixels between count labels, at least
constexpr double kRangePadding = 0.04;  // of the time range, on either side

constexpr const char* kBarFill = "#9db7d5";
constexpr const char* kBarEdge = "#3e5f86";
constexpr const char* kStationaryColour = "#ff0000";
constexpr const char* kSampleColour = "#0000c0";

// A coordinate with two decimals.
std::string Pixel(double value) {
  // to_chars takes no notice of the locale, so the decimal sign is a point, as SVG requires.
  char text[32];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr);
}

// Whether XML 1.0 takes the character that `sequence`, valid UTF-8, encodes.
bool IsXmlCharacter(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence.front());
  // Of the control characters below 0x20, XML 1.0 takes only tab, line feed and carriage return.
  if (sequence.size() == 1) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
  // U+FFFE and U+FFFF, EF BF BE and EF BF BF, are no characters.
  return !(sequence.size() == 3 && sequence.starts_with("\xEF\xBF") &&
           static_cast<unsigned char>(sequence[2]) >= 0xBE);
}

// A text as SVG character data: markup characters as entities, valid UTF-8
// that XML takes as it is, and every other byte as the four characters \xNN,
// so that any text gives a well-formed document.
std::string Escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    // A length of 0 marks a byte that starts no valid sequence. At least one byte is taken all the
    // same, so the loop always moves on.
    const std::string_view sequence = text.substr(0, std::max<std::size_t>(length, 1));
    if (length == 0 || !IsXmlCharacter(sequence)) {
      for (const char c : sequence) {
        // Unsigned, because a negative char would give a negative index into kHex. The byte 0x1B
        // becomes \x1B, its high half first.
        const auto byte = static_cast<unsigned char>(c);
        escaped += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      }
    } else if (sequence == "&") {
      escaped += "&amp;";
    } else if (sequence == "<") {
      escaped += "&lt;";
    } else if (sequence == ">") {
      escaped += "&gt;";
    } else if (sequence == "\"") {
      escaped += "&quot;";
    } else {
      escaped += sequence;
    }
    text.remove_prefix(sequence.size());
  }
  return escaped;
}

// A sample figure with the digits a reader compares: six significant ones.
std::string Figure(double value) {
  char text[32];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr);
}

int BinCount(std::size_t times) {
  // The Rice rule, twice the cube root of the count, rounded up: 100 times give 2 * 4.64 = 9.28,
  // so 10 bins. The limit of 100 bins takes hold above some 121,000 times, and no times at all
  // still give one bin.
  const double rice = std::ceil(2 * std::cbrt(static_cast<double>(times)));
  return std::clamp(static_cast<int>(rice), 1, kMostBins);
}

// The chart that the picture draws: the window's axis ranges and mapping.
PlotMapping Mapping(double lowTime, double highTime, double highCount) {
  // The chart has no points or titles; it exists only to hand its axis ranges to MapPlot. Counts
  // start at 0, so that bars stand on the axis.
  const Chart chart("", {"", lowTime, highTime, {}}, {"", 0, highCount, {}}, {});
  return MapPlot(chart, kPlotArea);
}

class SvgWriter {
 public:
  // Only a reference is kept, so the picture has to outlive the writer.
  explicit SvgWriter(const HistogramPicture& picture) : p_(picture) {}

  // The text is appended to svg_, which is not cleared, so a writer serves for one document.
  std::string Document(const std::string& title, const std::string& subtitle) {
    svg_ += R"(<?xml version="1.0" encoding="UTF-8"?>)"
            "\n"
            R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" +
            std::to_string(kHistogramWidth) + R"(" height=")" + std::to_string(kHistogramHeight) +
            R"(" font-family="DejaVu Sans, sans-serif" font-size="11">)"
            "\n";
    svg_ += R"(<rect width="100%" height="100%" fill="#ffffff"/>)"
            "\n";
    Text(kHistogramWidth / 2.0, 20, "middle", Escaped(title),
         R"( font-size="14" font-weight="bold")");
    Text(kHistogramWidth / 2.0, 38, "middle", Escaped(subtitle), "");
    Bars();
    Axes();
    Means();
    svg_ += "</svg>\n";
    return svg_;
  }

 private:
  double X(double time) const { return p_.mapping.x.ToPixel(time); }
  double Y(double count) const { return p_.mapping.y.ToPixel(count); }

  // The text goes in as markup, so free text must have passed through Escaped.
  void Text(double x, double y, const char* anchor, const std::string& text,
            const std::string& more) {
    svg_ += R"(<text x=")" + Pixel(x) + R"(" y=")" + Pixel(y) + R"(" text-anchor=")" + anchor +
            '"' + more + '>' + text + "</text>\n";
  }

  void Line(double x1, double y1, double x2, double y2, const std::string& style) {
    svg_ += R"(<line x1=")" + Pixel(x1) + R"(" y1=")" + Pixel(y1) + R"(" x2=")" + Pixel(x2) +
            R"(" y2=")" + Pixel(y2) + R"(" )" + style + "/>\n";
  }

  void Bars() {
    for (std::size_t i = 0; i < p_.counts.size(); ++i) {
      // A bar of no height would still show its outline as a line on the axis.
      if (p_.counts[i] == 0) continue;
      // Each edge is computed from the bin's index instead of adding up widths, so rounding does
      // not build up and a bar's right edge is exactly the left edge of the next.
      const double left = X(p_.binStart + static_cast<double>(i) * p_.binWidth);
      const double right = X(p_.binStart + static_cast<double>(i + 1) * p_.binWidth);
      const double top = Y(static_cast<double>(p_.counts[i]));
      // Pixels count downwards, so the bar's top has the smaller y and its height is Y(0) - top.
      svg_ += R"(<rect x=")" + Pixel(left) + R"(" y=")" + Pixel(top) + R"(" width=")" +
              Pixel(right - left) + R"(" height=")" + Pixel(Y(0) - top) + R"(" fill=")" + kBarFill +
              R"(" stroke=")" + kBarEdge + R"(" stroke-width="0.5"/>)" + "\n";
    }
  }

  void Axes() {
    const PixelRect& area = p_.mapping.area;
    const std::string black = R"(stroke="#000000" stroke-width="1")";
    // The half pixel puts the line within one row of pixels just outside the plot; on the boundary
    // itself it would be smeared over two. The vertical axis does the same to the left.
    Line(area.left, area.bottom + 0.5, area.right, area.bottom + 0.5, black);
    Line(area.left - 0.5, area.top, area.left - 0.5, area.bottom, black);
    for (const AxisTick& tick : p_.timeTicks) {
      Line(X(tick.value), area.bottom, X(tick.value), area.bottom + 5, black);
      Text(X(tick.value), area.bottom + 18, "middle", tick.label, "");
    }
    for (const AxisTick& tick : p_.countTicks) {
      Line(area.left - 5, Y(tick.value), area.left, Y(tick.value), black);
      // The y of a text is its baseline; 4 pixels lower, the label looks centred on its tick.
      Text(area.left - 8, Y(tick.value) + 4, "end", tick.label, "");
    }
    Text((area.left + area.right) / 2.0, area.bottom + 40, "middle", "reaction time", "");
    const std::string middle = Pixel((area.top + area.bottom) / 2.0);
    // The rotation is about the text's own anchor, so `middle` appears twice; about any other
    // point the label would swing away from the axis.
    svg_ += R"(<text x="18" y=")" + middle + R"(" text-anchor="middle" transform="rotate(-90 18 )" +
            middle + ")\">reactions</text>\n";
  }

  // The stationary mean as a red line one pixel column wide, the sample mean
  // as a dashed blue line, and a legend with both values above the plot.
  void Means() {
    const PixelRect& area = p_.mapping.area;
    const double sample = X(p_.sampleMean);
    Line(sample, area.top, sample, area.bottom,
         std::string(R"(stroke=")") + kSampleColour +
             R"(" stroke-width="1.5" stroke-dasharray="5,3")");
    // The middle of the pixel column: a mean at pixel 312.7 is drawn at 312.5 and fills column
    // 312.
    const double stationary = PixelColumn(p_, p_.stationaryMean) + 0.5;  // on top
    Line(stationary, area.top, stationary, area.bottom,
         std::string(R"(stroke=")") + kStationaryColour +
             R"(" stroke-width="1" shape-rendering="crispEdges")");
    const double legend = area.top - 14;
    Line(area.left, legend - 4, area.left + 24, legend - 4,
         std::string(R"(stroke=")") + kStationaryColour + R"(" stroke-width="2")");
    // The stationary mean is given in full, so that it reads back exactly, while the sample mean
    // is cut to six digits.
    Text(area.left + 30, legend, "start", "stationary mean " + RoundTrip(p_.stationaryMean), "");
    const double second = (area.left + area.right) / 2.0;
    Line(second, legend - 4, second + 24, legend - 4,
         std::string(R"(stroke=")") + kSampleColour +
             R"(" stroke-width="1.5" stroke-dasharray="5,3")");
    Text(second + 30, legend, "start", "sample mean " + Figure(p_.sampleMean), "");
  }

  const HistogramPicture& p_;
  std::string svg_;
};

}  // namespace

HistogramPicture LayOutHistogram(std::span<const double> times, double stationaryMean,
                                 double sampleMean) {
  // Without times both iterators are the end and must not be read, hence the tests below.
  const auto [leastAt, greatestAt] = std::minmax_element(times.begin(), times.end());
  const double least = times.empty() ? stationaryMean : *leastAt;
  const double greatest = times.empty() ? stationaryMean : *greatestAt;
  // With no spread there is one bin of width 1 around the value, which avoids a division by zero:
  // times that are all 3 get the bin from 2.5 to 3.5. Without times that bin lies around the
  // stationary mean and stays empty.
  const int bins = greatest > least ? BinCount(times.size()) : 1;
  const double binWidth = greatest > least ? (greatest - least) / bins : 1.0;
  const double binStart = greatest > least ? least : least - 0.5;
  std::vector<std::uint64_t> counts(static_cast<std::size_t>(bins), 0);
  for (const double time : times) {
    // A time on an inner edge belongs to the bin above it. The greatest time lies on the outer
    // edge and would fall one past the end, so it is clamped back: 15 times from 0 to 10 get 5
    // bins of width 2, and 10 gives 10 / 2 = 5, which becomes bin 4.
    const double bin = std::floor((time - binStart) / binWidth);
    ++counts[static_cast<std::size_t>(std::clamp(bin, 0.0, bins - 1.0))];
  }
  // The range takes in both means, which may lie outside the bins, so that their lines stay within
  // the plot.
  const double low = std::min({binStart, stationaryMean, sampleMean});
  const double high = std::max({binStart + bins * binWidth, stationaryMean, sampleMean});
  const double padding = (high - low) * kRangePadding;
  // Leaves 5% of room above the tallest bar, 42 for a count of 40. The least of 1 keeps the axis
  // from shrinking to nothing when every bin is empty.
  const double highCount =
      std::max(1.0, 1.05 * static_cast<double>(*std::max_element(counts.begin(), counts.end())));
  const PlotMapping mapping = Mapping(low - padding, high + padding, highCount);
  const PixelRect& area = mapping.area;
  // counts is moved from here, so highCount has to be worked out before.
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
  // floor rather than the bare cast, which would round a negative pixel towards zero: -0.5 belongs
  // to column -1, not 0.
  return static_cast<int>(std::floor(picture.mapping.x.ToPixel(time)));
}

void WriteHistogramSvg(std::ostream& out, const HistogramPicture& picture, const std::string& title,
                       const std::string& subtitle) {
  out << SvgWriter(picture).Document(title, subtitle);
}

}  // namespace inhibition::study
