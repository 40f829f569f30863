#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace inhibition {

class Chart;

// What a chart gives beyond its picture: the text that names a point under
// the pointer, and its data as CSV text. Empty functions: it gives nothing.
struct ChartReadout {
  // The series whose points hovering names.
  std::size_t namedSeries = 0;
  // A point's text, its numbers with the given decimal separator.
  std::string (*pointText)(double x, double y, std::string_view decimalSeparator) = nullptr;
  // The chart's data, numbers with "." in the shortest text that reads back
  // as the same double.
  std::string (*dataCsv)(const Chart& chart) = nullptr;
};

// The upper chart names a reaction time as "Reaction 7: 12.346" (the number
// text of the trace lines); its data is one row per reaction of the series:
//   reaction,reaction_time,stationary_mean
extern const ChartReadout kReactionTimeReadout;
// The lower chart names a point of the inhibition path as
// "t = 5.273, Y = 4.727"; its data is the path, then, once a reaction has
// been recorded, its reaction time:
//   x,y
//   0,5
//   ...
//
//   reaction_time,7.772588722239781
extern const ChartReadout kInhibitionReadout;

}  // namespace inhibition
