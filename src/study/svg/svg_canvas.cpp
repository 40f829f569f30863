/*
 * Builds an SVG document by appending elements to the string svg_. The constructor writes the
 * opening tag, a white background and the two heading lines; the drawing methods then add
 * elements, each painted over the earlier ones, so the order of calls decides what is on top. Bars
 * and Axes take data values and convert them through the mapping, while Line and Text take pixels.
 * Text goes in as markup, so names and other free text must pass through SvgEscaped first.
 */
#include "study/svg/svg_canvas.h"

#include <charconv>

#include "study/common/data_text.h"

namespace inhibition::study {
namespace {

// Whether XML 1.0 takes the character that `sequence`, valid UTF-8, encodes.
bool IsXmlCharacter(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence.front());
  if (sequence.size() == 1) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r';
  // U+FFFE and U+FFFF, EF BF BE and EF BF BF, are no characters.
  return !(sequence.size() == 3 && sequence.starts_with("\xEF\xBF") &&
           static_cast<unsigned char>(sequence[2]) >= 0xBE);
}

}  // namespace

// Two decimals, with a point whatever the locale, as SVG requires: 12.3456 becomes "12.35".
std::string SvgPixel(double value) {
  char text[32];
  return std::string(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr);
}

std::string SvgEscaped(std::string_view text) {
  return RespeltSequences(text, "0123456789ABCDEF",
                          [](std::string_view sequence) -> std::optional<std::string_view> {
                            // XML cannot hold such a character even as a reference, so the empty
                            // result leaves its spelling to RespeltSequences.
                            if (!IsXmlCharacter(sequence)) return std::nullopt;
                            if (sequence == "&") return "&amp;";
                            if (sequence == "<") return "&lt;";
                            if (sequence == ">") return "&gt;";
                            if (sequence == "\"") return "&quot;";
                            return sequence;
                          });
}

SvgCanvas::SvgCanvas(int width, int height, const std::string& title, const std::string& subtitle) {
  svg_ += R"(<?xml version="1.0" encoding="UTF-8"?>)"
          "\n"
          R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" +
          std::to_string(width) + R"(" height=")" + std::to_string(height) +
          R"(" font-family="DejaVu Sans, sans-serif" font-size="11">)"
          "\n";
  svg_ += R"(<rect width="100%" height="100%" fill="#ffffff"/>)"
          "\n";
  Text(width / 2.0, 20, "middle", SvgEscaped(title), R"( font-size="14" font-weight="bold")");
  // Row 38 is also kSubtitleRow in fit_plot.cpp, from which the further caption lines are spaced,
  // so both have to change together.
  Text(width / 2.0, 38, "middle", SvgEscaped(subtitle), "");
}

// `text` is inserted as it stands. `more` follows the last attribute directly, so it must be empty
// or begin with a space.
void SvgCanvas::Text(double x, double y, const char* anchor, const std::string& text,
                     const std::string& more) {
  svg_ += R"(<text x=")" + SvgPixel(x) + R"(" y=")" + SvgPixel(y) + R"(" text-anchor=")" + anchor +
          '"' + more + '>' + text + "</text>\n";
}

void SvgCanvas::Line(double x1, double y1, double x2, double y2, const std::string& style) {
  svg_ += R"(<line x1=")" + SvgPixel(x1) + R"(" y1=")" + SvgPixel(y1) + R"(" x2=")" + SvgPixel(x2) +
          R"(" y2=")" + SvgPixel(y2) + R"(" )" + style + "/>\n";
}

void SvgCanvas::Bars(const PlotMapping& mapping, double binStart, double binWidth,
                     const std::vector<std::uint64_t>& counts, const char* fill, const char* edge) {
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // An empty bin would otherwise leave a flat outline on the axis.
    if (counts[i] == 0) continue;
    const double left = mapping.x.ToPixel(binStart + static_cast<double>(i) * binWidth);
    // Computed from the next bin's index rather than from `left` plus a width, so neighbouring
    // bars share exactly the same edge.
    const double right = mapping.x.ToPixel(binStart + static_cast<double>(i + 1) * binWidth);
    const double top = mapping.y.ToPixel(static_cast<double>(counts[i]));
    svg_ += R"(<rect x=")" + SvgPixel(left) + R"(" y=")" + SvgPixel(top) + R"(" width=")" +
            SvgPixel(right - left) + R"(" height=")" + SvgPixel(mapping.y.ToPixel(0) - top) +
            R"(" fill=")" + fill + R"(" stroke=")" + edge + R"(" stroke-width="0.5"/>)" + "\n";
  }
}

void SvgCanvas::Axes(const PlotMapping& mapping, const std::vector<AxisTick>& bottomTicks,
                     const std::vector<AxisTick>& leftTicks, const std::string& bottomTitle,
                     const std::string& leftTitle) {
  const PixelRect& area = mapping.area;
  const std::string black = R"(stroke="#000000" stroke-width="1")";
  // The half pixels centre each line on a whole row or column just outside the area, where it is
  // sharp and covers none of the plot.
  Line(area.left, area.bottom + 0.5, area.right, area.bottom + 0.5, black);
  Line(area.left - 0.5, area.top, area.left - 0.5, area.bottom, black);
  for (const AxisTick& tick : bottomTicks) {
    const double x = mapping.x.ToPixel(tick.value);
    Line(x, area.bottom, x, area.bottom + 5, black);
    Text(x, area.bottom + 18, "middle", tick.label, "");
  }
  for (const AxisTick& tick : leftTicks) {
    const double y = mapping.y.ToPixel(tick.value);
    Line(area.left - 5, y, area.left, y, black);
    // The baseline is 4 pixels below the tick, which centres the digits on it.
    Text(area.left - 8, y + 4, "end", tick.label, "");
  }
  Text((area.left + area.right) / 2.0, area.bottom + 40, "middle", bottomTitle, "");
  const std::string middle = SvgPixel((area.top + area.bottom) / 2.0);
  // The text turns about its own anchor, (18, middle), so it stays centred on the axis and reads
  // upwards.
  svg_ += R"(<text x="18" y=")" + middle + R"(" text-anchor="middle" transform="rotate(-90 18 )" +
          middle + ")\">" + leftTitle + "</text>\n";
}

}  // namespace inhibition::study
