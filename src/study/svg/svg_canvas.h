#pragma once

// An SVG document of a plot, written as text: a white page with a title and
// a subtitle, lines, texts, and axes with the ticks of the window's chart
// code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/axis_ticks.h"
#include "chart/plot_mapping.h"

namespace inhibition::study {

// A coordinate with two decimals.
std::string SvgPixel(double value);
// A text as SVG character data: markup characters as entities, valid UTF-8
// that XML takes as it is, and every other byte as the four characters \xNN,
// so that any text gives a well-formed document.
std::string SvgEscaped(std::string_view text);

class SvgCanvas {
 public:
  // Opens a document of width x height pixels with the title and subtitle
  // centred above.
  SvgCanvas(int width, int height, const std::string& title, const std::string& subtitle);

  // `more` follows the anchor among the attributes.
  void Text(double x, double y, const char* anchor, const std::string& text,
            const std::string& more);
  void Line(double x1, double y1, double x2, double y2, const std::string& style);
  // The bottom and left axis of the mapping's area, their ticks and their titles.
  void Axes(const PlotMapping& mapping, const std::vector<AxisTick>& bottomTicks,
            const std::vector<AxisTick>& leftTicks, const std::string& bottomTitle,
            const std::string& leftTitle);
  // The bars of a histogram whose bin i spans binStart + i binWidth to
  // binStart + (i + 1) binWidth; empty bins draw nothing.
  void Bars(const PlotMapping& mapping, double binStart, double binWidth,
            const std::vector<std::uint64_t>& counts, const char* fill, const char* edge);
  // Appends an element's text as it is.
  void Append(const std::string& element) { svg_ += element; }
  // The document, closed.
  std::string Finished() { return svg_ + "</svg>\n"; }

 private:
  std::string svg_;
};

}  // namespace inhibition::study
